#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "board/board_hud.h"
#include "level/mode_add.h"
#include "toolkit/ui_button.h"
#include "toolkit/ui_component.h"

class DadadView;
class LvData;
struct MoveState;

// The level HUD above the board ("_Mode"): the goal row, the moves or time left with a warning
// colour, the score with its bar toward the third star, the three star marks, the goal intro
// ("_Target") before play, and the one-second clock of time levels.
class Mode final : public BoardHud {
 public:
  // `board` shows the dots the HUD reads and flies from; `move` is the board's move in progress,
  // which holds the level's running out while it settles.
  Mode(DadadView& board, const MoveState& move, toolkit::UiComponent* wnd);
  ~Mode() override;

  void Refresh() override;
  // Runs the goal intro; `callback` runs when the panel has left.
  void Start(std::function<void()> callback);
  void OnUpdate(int tick) override;
  void UpdateStep() override;
  void UpdateScore() override;
  void Collect(int cell, int colour) override;
  void ChangeLge() override;
  void MoveMade() override;
  void RefreshMode() override;
  void ShowSteps(int moves) override;
  engine::Vec2 StarsPos() const override;
  void RefershCollects();

  ModeAdd* TopCtrl() const { return TopCtrl_.get(); }
  ModeAdd2* MidCtrl() const { return MidCtrl_.get(); }
  int ItemNums() const { return ItemNums_; }

 private:
  // Whether the seconds of the level count now: the game window is the window in front and the
  // app has the focus.
  bool ClockRuns() const;
  // The star marks along the bar at their thresholds.
  void PlaceStars(const LvData& lv);
  // Every star whose threshold `score` has reached is lit; those it passed since `old` light up.
  void LightStars(int old, int score);

  DadadView& Board_;
  const MoveState& Move_;
  toolkit::UiComponent* Wnd_;
  toolkit::UiComponent* Hud_;
  toolkit::UiObject* Tex01_;
  toolkit::UiObject* Tex02_;
  toolkit::UiObject* ScoreTex_;
  toolkit::UiProgressBar* Bar_;
  toolkit::UiProgressBar* RedBar_;
  toolkit::UiProgressBar* ScoreBar_;
  toolkit::Controller* ColorCtrl_;
  toolkit::UiComponent* Target_;
  std::unique_ptr<ModeAdd> TopCtrl_;
  std::unique_ptr<ModeAdd2> MidCtrl_;
  toolkit::UiComponent* StarsRoot_;
  std::vector<toolkit::UiComponent*> Stars_;
  std::vector<int> Keys_;
  int ItemNums_ = 1;
  int Tick_ = 0;
  bool Touched_ = false;  // the first touch of the level was seen by the clock
  int OldScore_ = 0;
  std::shared_ptr<int> Alive_ = std::make_shared<int>(0);  // gone with the HUD, for its flights
};
