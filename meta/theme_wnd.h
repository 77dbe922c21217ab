#pragma once

#include <string>

#include "toolkit/ui_list.h"
#include "ui/menu_tab_bar.h"
#include "ui/wnd_base.h"

// The themes page of the main menu: six themes, each current, to choose, to unlock by one rewarded
// advert or to buy with coins. Its tab bar is the menu's.
class ThemeWnd final : public WndBase {
 public:
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "_ThemeWnd"; }
  uint8_t GetAdsPos() override { return 0; }
  bool OnOpen() override;
  bool OnClose() override;
  void ChangeLge() override;
  void OnCoinBtn() override;

  // Whether theme `id` may be chosen: free, or unlocked ("Theme_" + id).
  static bool Unlocked(int id);

 private:
  void RebuildList();
  void RenderItem(int index, toolkit::UiObject* item);
  void Choose(int id);
  void OnLookAds(int id);
  void OnUseCoin(int id);

  toolkit::UiList* List_ = nullptr;
  MenuTabBar Tabs_;
  int OpenSeq_ = 0;  // counts openings: an advert that ends after the window closed draws nothing
};
