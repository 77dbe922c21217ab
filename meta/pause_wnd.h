#pragma once

#include "level/close_status.h"
#include "ui/wnd_base.h"

// The window of a paused level: the sound, music and vibration switches, and the ways out of the
// pause: resume, restart, home. Restarting or going home costs a life (asked first unless lives
// are unlimited) and gives the advert manager its chance of an interstitial. The level stays
// paused while the window is open; only resuming (or what the chosen way sends) moves it on.
class PauseWnd final : public WndBase {
 public:
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "_PauseWnd"; }
  uint8_t GetAdsPos() override { return 6; }
  bool OnOpen() override;
  bool OnClose() override;
  void ChangeLge() override;
  // The bottom panel's close button and the back key resume the level, like "_Continue".
  void OnCloseBtn(toolkit::EventContext& e) override;
  bool OnBackKey() override;

  CloseStatus CloseStatus_ = CloseStatus::None;  // how the window is being left; None after each close

 private:
  // Records the way out and closes; a second press during the close changes nothing.
  void Leave(CloseStatus how);
};
