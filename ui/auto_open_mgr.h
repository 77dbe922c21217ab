#pragma once

#include <memory>

#include "frame/mgr.h"
#include "frame/msg_handler.h"
#include "ui/exit_wnd.h"

// Counts launches ("AutoFirst") and sends the first-load task step once ("FirstLoad").
class AutoOpenMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;
  // More than two launches before this one. (The coin manager's daily test joins with it.)
  static bool CanAutoOpen();
  static int& LaunchCount_();  // the launches counted before this one, in the bound run
};

// The task badge and the exit window.
class MainWndMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;
  ExitWnd* Exit() const { return ExitWnd_.get(); }

 private:
  std::unique_ptr<ExitWnd> ExitWnd_;  // made at the first question, kept for the run
};
