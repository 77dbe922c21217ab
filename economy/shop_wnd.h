#pragma once

#include "ui/menu_tab_bar.h"
#include "ui/wnd_base.h"

// The shop page of the main menu. Its earned item pays coins for a rewarded advert; its tab bar
// is the menu's, and choosing another tab leaves the shop for that page. Opened over a level (by
// the coin button of the game window or of a window above it), the shop is a detour: its levels
// tab and the back key close it, and the level is in front again as it was left.
class ShopWnd final : public WndBase {
 public:
  static constexpr int kAdvertCoins = 100;

  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "ShopWnd"; }
  uint8_t GetAdsPos() override { return 0; }
  bool OnOpen() override;
  bool OnClose() override;
  void ChangeLge() override;
  bool OnBackKey() override;
  // Closing the shop goes back to the level it was opened over, if that level is still open.
  bool LevelBelow() const;
  // The coin button of the shop stays on the shop page.
  void OnCoinBtn() override;

  bool FreeTaken_ = false;  // the advert coins were taken during this visit

 private:
  void InitAdsItem();
  void OnAdsItem();

  toolkit::UiComponent* Shop_ = nullptr;
  toolkit::UiObject* FreeNumLab_ = nullptr;
  MenuTabBar Tabs_;
  bool OverLevel_ = false;  // opened while a level is played or paused: closing returns to it
};
