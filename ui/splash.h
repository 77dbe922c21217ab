#pragma once

#include <memory>

#include "frame/mgr.h"
#include "frame/msg_handler.h"
#include "ui/wnd_base.h"

// The window that ends start-up: once its "show" animation is over and the tables are ready it
// builds the second manager stage, counts the launch and opens the first screen.
class SplashWnd final : public WndBase {
 public:
  std::string PkgName_() const override { return "SplashWnd"; }
  std::string WndName_() const override { return "SplashWnd"; }
  bool OnShow() override;
  void OnUpdate(int tick) override;
  bool OnClose() override;
  // Builds the second manager stage, counts the launch and opens the first screen (once a run).
  void StartGame();

  bool ShowDone_ = false;

 private:
  bool started_ = false;  // the start-up step runs once per run
};

class SplashMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;

 private:
  std::unique_ptr<SplashWnd> SplashWnd_;
};
