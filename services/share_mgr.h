#pragma once

#include "frame/mgr.h"
#include "frame/msg_handler.h"

// Sharing: OnShare hands the share text to the phone's clipboard and counts the share task;
// OnYoutube opens the maker's video channel and counts its task. Each counts whether or not the
// phone did what was asked.
class ShareMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;
};
