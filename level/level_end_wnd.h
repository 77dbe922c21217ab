#pragma once

#include "level/close_status.h"
#include "ui/wnd_base.h"

// What the win and the fail window share: a home button and a play button. Each records how the
// window is left (STATUS_) and closes it; once it has closed, home returns to the menu and closes
// the level, play restarts (the level again after a loss, the next one after a win, which made it
// current as it was won).
class LevelEndWnd : public WndBase {
 public:
  std::string PkgName_() const override { return "Dadad"; }
  virtual void OnHome();
  virtual void OnRestart();

  CloseStatus STATUS_ = CloseStatus::HOME;

 protected:
  // Finds the two buttons in the view just built and wires them; STATUS_ is HOME until one is
  // pressed. Call first in OnOpen.
  void BindHomeAndPlay();
  // Acts on STATUS_ as the window closes (call from OnClose while it is open): home, or the
  // restart, after the interstitial's turn; a restart without `restartAsksAdvert` at once.
  void Leave(bool restartAsksAdvert);

 private:
  toolkit::UiObject* HomeBtn_ = nullptr;
  toolkit::UiObject* PlayBtn_ = nullptr;
};
