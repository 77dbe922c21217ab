#pragma once

#include <string>

#include "economy/reward_wnd.h"

// 100 coins for one rewarded advert; the other windows send the player here when coins run short.
class FreeCoinsWnd final : public RewardWnd {
 public:
  static constexpr int Coins = 100;

  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "FreeCoinsWnd"; }
  bool OnOpen() override;
  bool OnClose() override;

 private:
  void OnLookAds();

  toolkit::UiButton* LookAdsBtn_ = nullptr;
  toolkit::UiObject* DescLab_ = nullptr;
  bool Paying_ = false;
};
