#pragma once

#include <string>

#include "board/dadad_types.h"
#include "ui/wnd_base.h"

// The tool offer: one tool for coins or for a rewarded advert. The tool counts as it is paid for,
// then flies to the coin button; the window stays open for another purchase. While it is open the
// level's clock holds.
class DadadProps final : public WndBase {
 public:
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "PropsWnd"; }
  bool OnOpen() override;
  bool OnClose() override;
  // The tool on offer, a TOOL_TYPE value; any other value leaves the offer as it was.
  void SetValue(int type);
  void BuyProps();
  void LookAds();
  // n icons of the tool fly to the coin button (they only show).
  void PlayLoopTools(int n);
  // One more of the tool on offer, stored.
  void CallBack();

  int Coins_ = 100;   // the price
  std::string Name_;  // the tool's icon, an item of the package
  TOOL_TYPE Type_ = TOOL_TYPE::CHUIZI;

 private:
  // One more of the tool in stock, written to the store at once, and the tool bar shows it.
  static void Grant(TOOL_TYPE type);

  toolkit::Controller* Ctrl_ = nullptr;
  toolkit::UiObject* DescLab_ = nullptr;
  toolkit::UiObject* UseCoins_ = nullptr;
  toolkit::UiObject* LookAdsBtn_ = nullptr;
  toolkit::Vec2 Vec2_;  // where the tool's flight starts
};
