/*
 * Keeps one ThemeWnd, made on first demand, and answers One after opening it.
 */
#include "meta/theme_mgr.h"

void ThemeMgr::InitMgr() {
  Listen(MsgID::OpenTheme, [this](IMsg*) {
    if (!Wnd_) Wnd_ = std::make_unique<ThemeWnd>();
    Wnd_->Open();
    return MsgRstInt::One();
  });
}
