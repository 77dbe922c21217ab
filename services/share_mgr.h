#pragma once

#include <memory>

#include "frame/mgr.h"
#include "frame/msg_handler.h"
#include "services/one_tap_wnd.h"

// Sharing: OnShare hands the share text to the phone's clipboard and counts the share task;
// OnYoutube opens the maker's video channel and counts its task. Each counts whether or not the
// phone did what was asked. OpenShareFriend asks the player to share.
class ShareMgr final : public MsgHandlerBase, public IMgr {
 public:
  ShareMgr();
  ~ShareMgr() override;
  void InitMgr() override;

 private:
  std::unique_ptr<OneTapWnd> Wnd_;  // the share question, made at its first opening
};
