#pragma once

#include "engine/vec2.h"

// What the board asks of the level HUD (the HUD belongs to the level flow and plugs in here).
class BoardHud {
 public:
  virtual ~BoardHud() = default;
  virtual void Refresh() = 0;                      // a level has been laid out
  virtual void OnUpdate(int tick) = 0;             // the one-second clock
  virtual void UpdateStep() = 0;                   // moves or time changed
  virtual void UpdateScore() = 0;                  // the score settled
  virtual void Collect(int cell, int colour) = 0;  // a goal piece reached its goal
  virtual void ChangeLge() = 0;
  // A move was paid for: the moves text and the bomb counters show what is left at once, the
  // winning move too.
  virtual void MoveMade() = 0;
  // The bomb counters of a bomb level show the moves left.
  virtual void RefreshMode() = 0;
  // The moves text shows `moves` (the level-end bonus counts it down).
  virtual void ShowSteps(int moves) = 0;
  // Where the level-end bonus's sparks start: the star marks, in global coordinates.
  virtual engine::Vec2 StarsPos() const = 0;
};
