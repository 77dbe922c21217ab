#pragma once

#include <array>

#include "level/close_status.h"
#include "toolkit/ui_button.h"
#include "ui/wnd_base.h"

// The win window: the stars and the score of the level just won, the best score, and the chests
// filled. "Next" plays the following level, home returns to the menu.
class DadadOverWindow final : public WndBase {
 public:
  static constexpr int FirstInterstitialLevel = 8;  // "next" asks for an interstitial from here

  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "_DadadOverWnd"; }
  bool OnOpen() override;
  bool OnClose() override;
  void ChangeLge() override;
  virtual void InitUI();
  virtual void OnHome();
  virtual void OnRestart();

  CloseStatus STATUS_ = CloseStatus::HOME;

 private:
  void LightStar(int index, int stars);

  toolkit::UiObject* HomeBtn_ = nullptr;
  toolkit::UiObject* PlayBtn_ = nullptr;
  toolkit::UiObject* BestScore_ = nullptr;
  toolkit::UiProgressBar* ScoreBar_ = nullptr;
  std::array<toolkit::UiComponent*, 3> Stars_{};  // _Star1_ to _Star3_
  int Level_ = 0;                                 // the level this window shows
};
