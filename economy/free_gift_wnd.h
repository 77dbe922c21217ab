#pragma once

#include <array>
#include <functional>
#include <string>

#include "economy/reward_wnd.h"

// Three wrapped gifts of 50 to 100 coins: the player picks one (which one pays is drawn, not
// picked) and may double it with a rewarded advert.
class FreeGiftWnd final : public RewardWnd {
 public:
  static constexpr std::array<int, 11> Table_{50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100};

  std::string PkgName_() const override { return "Falling"; }
  std::string WndName_() const override { return "FreeGiftWnd"; }
  bool OnOpen() override;
  void ChangeLge() override;
  void Close() override;
  void OnCloseBtn(toolkit::EventContext& e) override;
  bool OnClose() override;

  std::array<int, 3> Amounts_{30, 40, 45};  // the offer of this opening
  int Chosen_ = 0;                          // the gift that pays
  bool Double_ = false;                     // the advert was watched
  std::function<void()> CloseCb_;

 private:
  void DrawOffer();
  void BlockAll();
  void UnblockAll();
  void OpeningShow();
  void OnChoose(int index);
  void OnLookAds();

  toolkit::UiComponent* GiftGroup_ = nullptr;
  toolkit::Transition* BeginMove_ = nullptr;
  toolkit::Transition* Rotate_ = nullptr;
  toolkit::UiObject* Point_ = nullptr;
  std::array<toolkit::UiComponent*, 3> Gifts_{};
  toolkit::UiObject* DescLab_ = nullptr;
  toolkit::UiObject* DescLab1_ = nullptr;
  toolkit::UiObject* DescLab2_ = nullptr;
  toolkit::UiButton* LookAdsBtn_ = nullptr;
  bool Chose_ = false;
  bool Closing_ = false;
};
