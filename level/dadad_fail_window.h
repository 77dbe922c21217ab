#pragma once

#include "level/close_status.h"
#include "ui/wnd_base.h"

// The fail window: opening it costs a life; retry plays the level again, home returns to the menu.
class DadadFailWindow final : public WndBase {
 public:
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "_DadadFailWnd"; }
  bool OnOpen() override;
  bool OnClose() override;
  virtual void OnHome();
  virtual void OnRestart();

  CloseStatus STATUS_ = CloseStatus::HOME;

 private:
  toolkit::UiObject* HomeBtn_ = nullptr;
  toolkit::UiObject* PlayBtn_ = nullptr;
};
