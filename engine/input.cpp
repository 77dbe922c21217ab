/*
 * Tracks which touches are down and then tells the listener, which therefore sees the updated
 * count.
 */
#include "engine/input.h"

namespace engine {

void Input::Touch(TouchPhase phase, int id, float x, float y) {
  if (phase == TouchPhase::Began) {
    down_.insert(id);
    beganPending_ = true;
  } else if (phase == TouchPhase::Ended) {
    down_.erase(id);
  }
  if (listener_) listener_({phase, id, x, y});
}

}  // namespace engine
