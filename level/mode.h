#pragma once

#include <vector>

#include "board/board_hud.h"
#include "toolkit/ui_button.h"
#include "toolkit/ui_component.h"

class DadadBase;

// The level HUD above the board ("_Mode"): the goal row, the moves or time left with a warning
// colour, the score with its bar toward the third star, the three star marks, and the one-second
// clock of time levels.
class Mode final : public BoardHud {
 public:
  Mode(DadadBase* dadad, toolkit::UiComponent* wnd);

  void Refresh() override;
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

 private:
  void SetInfo(int index, toolkit::UiComponent* item);
  static void SetText(toolkit::UiComponent* item, int have, int need);

  DadadBase* Dadad_;
  toolkit::UiComponent* Wnd_;
  toolkit::UiComponent* Hud_;
  toolkit::UiObject* Tex01_;
  toolkit::UiObject* Tex02_;
  toolkit::UiObject* ScoreTex_;
  toolkit::UiProgressBar* Bar_;
  toolkit::UiProgressBar* RedBar_;
  toolkit::UiProgressBar* ScoreBar_;
  toolkit::Controller* ColorCtrl_;
  toolkit::UiComponent* Collects_;
  toolkit::UiComponent* StarsRoot_;
  std::vector<toolkit::UiComponent*> Stars_;
  std::vector<int> Keys_;
  int ItemNums_ = 1;
  int Tick_ = 0;
  int OldScore_ = 0;
};
