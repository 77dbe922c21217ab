#pragma once

#include "frame/mgr.h"
#include "frame/msg_handler.h"

// Sharing: OnShare hands the share text to the phone's clipboard and counts the share task,
// whether or not the phone took the text.
class ShareMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;
};
