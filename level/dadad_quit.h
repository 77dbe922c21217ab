#pragma once

#include <memory>
#include <vector>

#include "frame/msg.h"
#include "level/mode_add.h"
#include "ui/wnd_base.h"

// Asks before a paused level is left or restarted, at the cost of a life, and shows how far its
// goals are. The caller hears the answer when the window closes: true to quit, false to go on.
class DadadQuit final : public WndBase {
 public:
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "DadadExitWnd"; }
  bool OnOpen() override;
  bool OnClose() override;
  // text: the title, "重玩本局！" (restart) or "退出游戏！" (leave).
  void SetValue(CallBackBool cb, std::string_view text);

  bool Quit_ = false;

 private:
  void FillGoals();

  toolkit::UiObject* DescLab_ = nullptr;
  std::unique_ptr<ModeAdd3> ModeAdd_;  // the goal row, on this window's view
  toolkit::UiObject* QuitBtn_ = nullptr;
  toolkit::UiObject* ContinueBtn_ = nullptr;
  CallBackBool Cbv_;
  int ItemNums_ = 1;
  std::vector<int> Keys_;
};
