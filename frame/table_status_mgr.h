#pragma once

#include "frame/mgr.h"
#include "frame/msg_handler.h"

// Answers whether the tables are ready. Tables load lazily at first use, so they are ready as soon
// as the first manager stage is initialised.
class TableStatusMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;

 private:
  bool Ready_ = false;
};
