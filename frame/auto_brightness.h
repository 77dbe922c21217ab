#pragma once

#include "engine/game_object.h"

// Dims the screen after four minutes without a touch, slows the frames and opens the stop window;
// the next touch gives the brightness and the frame rate back. Added to "main" at start.
class AutoBrightness final : public engine::Component {
 public:
  static constexpr float IdleLimit_ = 240;  // seconds

  void Update() override;

  float IdleTime_ = 0;  // seconds of game time since the last touch
  bool Dimmed_ = false;
};
