#pragma once

#include "frame/msg.h"
#include "ui/wnd_base.h"

// The lives window: five lives for coins, one for a rewarded advert, or thirty minutes of unlimited
// lives for another advert. The lives count as they are paid for, then fly to the window's heart
// button.
class DadadHeartWnd final : public WndBase {
 public:
  static constexpr int Cost_ = 900;  // coins for five lives

  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "_HeartWnd"; }
  bool OnOpen() override;
  bool OnClose() override;
  void OnUpdate(int tick) override;
  // The callback of this opening, called with true when the window closes; null for none.
  void SetValue(CallBackBool cb) { Cbv_ = std::move(cb); }
  // n lives (n below 6) or an unlimited period (n above 5) are stored at once, then fly from `start`
  // to the heart button; the window closes when the last lands.
  void Add(Vec2 start, int n);

 private:
  void RefreshDesc();
  // The coin offer and the single life's advert are off while the lives are full or unlimited.
  void RefreshOffers();

  toolkit::UiComponent* Obj_ = nullptr;
  toolkit::UiObject* FreeBtn_ = nullptr;
  toolkit::UiObject* UseAdsBtn_ = nullptr;
  toolkit::UiObject* LookAdsBtn_ = nullptr;
  toolkit::UiObject* DescLab_ = nullptr;
  Vec2 Start_;  // where the reward flights start
  CallBackBool Cbv_;
  int Tick_ = 0;  // milliseconds gathered towards the next redraw of the wait
};
