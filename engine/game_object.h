#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

// Behaviour attached to a game object. The engine calls Awake once when the component is added,
// Update once per frame, and the focus, pause and quit notifications as the platform reports them.
class Component {
 public:
  virtual ~Component() = default;

  virtual void Awake() {}
  virtual void Update() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // A named message sent to the object (the platform's asynchronous answers arrive this way).
  virtual void OnMessage(std::string_view /*method*/, std::string_view /*arg*/) {}

  GameObject& gameObject() const { return *owner_; }

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
};

// A named object of the scene holding components. Components live as long as their object.
class GameObject {
 public:
  explicit GameObject(std::string name) : name_(std::move(name)) {}
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }

  // Creates the component, attaches it and calls its Awake before returning it.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    raw->owner_ = this;
    components_.push_back(std::move(component));
    raw->Awake();
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }

  // Each call walks the components in the order they were added; a component added during the
  // walk is reached by the same walk.
  void Update();
  void NotifyFocus(bool hasFocus);
  void NotifyPause(bool paused);
  void NotifyQuit();
  void SendMessage(std::string_view method, std::string_view arg);

 private:
  std::string name_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
