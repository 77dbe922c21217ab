#pragma once

#include "ui/wnd_base.h"

// The settings: sound and music switches, the privacy page, the language, an e-mail to support,
// rating the game and leaving it. Closing it gives the advert manager its chance of an
// interstitial.
class SettingWnd final : public WndBase {
 public:
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "Settings"; }
  bool OnOpen() override;
  bool OnClose() override;
  void ChangeLge() override;
};
