#pragma once

#include <string_view>

#include "frame/mgr.h"
#include "frame/msg_handler.h"

// Turns UmengLog and the level messages into analytics events. Answers nothing.
class AnalyticsMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;

 private:
  static void Forward(std::string_view name, std::string_view label);
  IMsgResult* OnLog(IMsg* msg);
  IMsgResult* OnLvEnter(IMsg* msg);
  IMsgResult* OnLvSuccess(IMsg* msg);
  IMsgResult* OnLvFail(IMsg* msg);
};
