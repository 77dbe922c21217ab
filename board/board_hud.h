#pragma once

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
};
