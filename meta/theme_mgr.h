#pragma once

#include <memory>

#include "frame/mgr.h"
#include "frame/msg_handler.h"
#include "meta/theme_wnd.h"

// Themes: opens the theme window (OpenTheme), where the player chooses and unlocks the themes.
class ThemeMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;
  ThemeWnd* Wnd() const { return Wnd_.get(); }

 private:
  std::unique_ptr<ThemeWnd> Wnd_;  // made at the first opening, kept for the run
};
