#pragma once

#include <functional>
#include <set>

namespace engine {

enum class TouchPhase { Began, Moved, Ended };
enum class Key { Back };

// A touch in screen pixels.
struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  int id = 0;
  float x = 0, y = 0;
};

// Touches and keys from the platform. Touches reach the listener as the host delivers them (at the
// start of a frame); a key pressed now is down during the next frame.
class Input {
 public:
  using TouchListener = std::function<void(const TouchEvent&)>;
  void SetTouchListener(TouchListener listener) { listener_ = std::move(listener); }

  void Touch(TouchPhase phase, int id, float x, float y);
  int touchCount() const { return static_cast<int>(down_.size()); }
  // A touch began since the previous frame (it may have ended already: a quick tap).
  bool touchBeganThisFrame() const { return beganThisFrame_; }

  void PressKey(Key key) { pending_.insert(key); }
  bool GetKeyDown(Key key) const { return downThisFrame_.count(key) > 0; }

  // The engine calls these around each frame.
  void BeginFrame() {
    downThisFrame_.swap(pending_);
    pending_.clear();
    beganThisFrame_ = beganPending_;
    beganPending_ = false;
  }
  void EndFrame() { downThisFrame_.clear(); }

 private:
  TouchListener listener_;
  std::set<int> down_;
  std::set<Key> pending_, downThisFrame_;
  bool beganPending_ = false, beganThisFrame_ = false;
};

}  // namespace engine
