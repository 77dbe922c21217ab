#pragma once

#include <string>

#include "economy/reward_wnd.h"

// The piggy bank: 20 to 55 coins a finished level, up to 800; from 600 on, three rewarded adverts
// (spread over as many starts of the app as the player likes) pay out the whole bank.
class PigWnd final : public RewardWnd {
 public:
  static constexpr int OpenAt = 600;
  static constexpr int Adverts = 3;

  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "_PigWnd"; }
  bool OnOpen() override;
  bool OnClose() override;

  static int WatchCount_();
  static void WatchCount_(int n);

 private:
  void Refresh();
  void OnLookAds();

  toolkit::UiComponent* Pig_ = nullptr;
  toolkit::UiObject* ClaimBtn_ = nullptr;  // a label that says how the bank opens
  toolkit::UiButton* LookAdsBtn_ = nullptr;
  toolkit::UiProgressBar* Bar_ = nullptr;
  Vec2 ImagePos_;
  bool Paying_ = false;
};
