#pragma once

#include "frame/msg.h"
#include "toolkit/ui_button.h"
#include "ui/wnd_base.h"

// The continue offer when moves or seconds run out: five more moves or thirty more seconds, free
// the first time for each kind of level in the life of the installation, else for a rewarded
// advert. It closes by itself after ten seconds; the level record's callback hears whether the
// player goes on.
class DadadContinueWnd final : public WndBase {
 public:
  static constexpr int Countdown = 10000;  // milliseconds

  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "_ContinueWnd"; }
  bool OnOpen() override;
  bool OnClose() override;
  void OnUpdate(int tick) override;
  void SetValue(CallBackBool cb) { Cbv_ = std::move(cb); }

  bool Continue_ = false;
  int Tick_ = 0;  // milliseconds left

 private:
  toolkit::UiObject* LookAdsBtn_ = nullptr;
  toolkit::UiObject* ContinueBtn_ = nullptr;
  toolkit::Controller* Ctrl_ = nullptr;
  toolkit::UiObject* DescLab_ = nullptr;
  toolkit::UiProgressBar* Bar_ = nullptr;
  CallBackBool Cbv_;
  bool Watching_ = false;  // a rewarded advert is playing
};
