#pragma once

#include <string>

#include "economy/level_map.h"
#include "toolkit/ui_list.h"
#include "ui/menu_tab_bar.h"
#include "ui/wnd_base.h"

// The home screen: the level map scrolled to the current level, the play button, the four reward
// buttons with their meters, the cross-promotion button and the tab bar of the home pages.
class MenuWnd final : public WndBase {
 public:
  static constexpr int RefreshMs = 500;

  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "_MenuWnd"; }
  uint8_t GetAdsPos() override { return 0; }
  bool OnOpen() override;
  bool OnClose() override;
  void OnUpdate(int tick) override;
  void ChangeLge() override;
  void OnCoinBtn() override;
  // The cross-promotion button after the more-games list changed.
  void RefreshMoreGame(bool force);

  toolkit::UiList* List_ = nullptr;
  LevelMap::Progress Progress_;
  MenuTabBar Tabs_;

 private:
  void OnLevel(toolkit::EventContext& e);
  void OnTab(int page);
  void Meters();
  void CheckNewDay();

  toolkit::UiComponent* LvPanel_ = nullptr;
  toolkit::UiObject* MoreGameBtn_ = nullptr;
  toolkit::UiComponent* PigBtn_ = nullptr;
  toolkit::UiComponent* GiftBtn_ = nullptr;
  toolkit::UiComponent* LvBoxBtn_ = nullptr;
  toolkit::UiComponent* StarBoxBtn_ = nullptr;
  toolkit::UiProgressBar* LvBoxBar_ = nullptr;
  toolkit::UiProgressBar* PigBar_ = nullptr;
  toolkit::UiProgressBar* StarBoxBar_ = nullptr;
  bool MoreForce_ = true;
  int Tick_ = 0;
  int Date_ = 0;          // the local date of the last refresh: a new day opens the sign-in
  bool Leaving_ = false;  // a tab was chosen: the menu closes in 0.3 s
};
