/*
 * Opens one reused pause window on request and answers One for every tag.
 */
#include "meta/pause_mgr.h"

void PauseMgr::InitMgr() {
  Listen(MsgID::OpenPauseWnd, [this](IMsg* m) {
    if (MsgAs<MsgInt>(m).Value_ == 1) {
      if (!PauseWnd_) PauseWnd_ = std::make_unique<PauseWnd>();
      PauseWnd_->Open();
    }
    return MsgRstInt::One();
  });
}
