#pragma once

#include <memory>

#include "frame/mgr.h"
#include "frame/msg_handler.h"
#include "meta/pause_wnd.h"

// Opens the pause window when a paused level asks for it (OpenPauseWnd with the level's tag 1).
// Other tags belong to no screen of this game and open nothing.
class PauseMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;
  PauseWnd* Wnd() const { return PauseWnd_.get(); }

 private:
  std::unique_ptr<PauseWnd> PauseWnd_;  // made at the first pause, kept for the run
};
