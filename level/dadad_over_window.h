#pragma once

#include <array>

#include "level/level_end_wnd.h"
#include "toolkit/ui_button.h"

// The win window: the stars and the score of the level just won, the best score, and the chests
// filled. "Next" plays the following level, home returns to the menu.
class DadadOverWindow final : public LevelEndWnd {
 public:
  static constexpr int FirstInterstitialLevel = 8;  // "next" asks for an interstitial from here

  std::string WndName_() const override { return "_DadadOverWnd"; }
  bool OnOpen() override;
  bool OnClose() override;
  void ChangeLge() override;
  virtual void InitUI();

 private:
  void LightStar(int index, int stars);

  toolkit::UiObject* BestScore_ = nullptr;
  toolkit::UiProgressBar* ScoreBar_ = nullptr;
  std::array<toolkit::UiComponent*, 3> Stars_{};  // _Star1_ to _Star3_
  int Level_ = 0;                                 // the level this window shows
};
