/*
 * Passes each engine event on to the object's components. The loops go by index and read the size
 * anew at each step, because a handler may call AddComponent, which can reallocate the vector and
 * invalidate iterators.
 */
#include "engine/game_object.h"

namespace engine {

void GameObject::Update() {
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->Update();
}

void GameObject::NotifyFocus(bool hasFocus) {
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnApplicationFocus(hasFocus);
}

void GameObject::NotifyPause(bool paused) {
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnApplicationPause(paused);
}

void GameObject::NotifyQuit() {
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnApplicationQuit();
}

void GameObject::SendMessage(std::string_view method, std::string_view arg) {
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnMessage(method, arg);
}

}  // namespace engine
