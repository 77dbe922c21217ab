#pragma once

#include <memory>

#include "frame/mgr.h"
#include "frame/msg_handler.h"
#include "ui/wnd_base.h"

// The window shown when the phone was left idle: it reports how long it stayed open.
class StopWnd final : public WndBase {
 public:
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "StopWnd"; }
  uint8_t GetAdsPos() override { return 6; }
  bool OnOpen() override;
  void Close() override;
  bool OnClose() override;

  double OpenTime_ = 0;  // game time in seconds when opened
};

class StopMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;

 private:
  std::unique_ptr<StopWnd> StopWnd_;
};
