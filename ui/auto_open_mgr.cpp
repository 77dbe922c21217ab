/*
 * Keeps the launch count and the first-load step in the player's preferences, and answers the
 * messages for the task badge and the exit window. The count of the bound run is 0 until
 * AutoOpenWnd arrives, so CanAutoOpen is false before that.
 */
#include "ui/auto_open_mgr.h"

#include "engine/run_state.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "frame/task_type.h"

namespace {
struct LaunchCount {
  int count = 0;
};
}  // namespace

int& AutoOpenMgr::LaunchCount_() {
  return engine::PerRun<LaunchCount>().count;
}

void AutoOpenMgr::InitMgr() {
  Listen(MsgID::AutoOpenWnd, [](IMsg*) {
    // The value from before the increment is kept: the first message gives 0, and the fourth gives
    // 3, the first to pass CanAutoOpen.
    const int n = PlayerPrefsMgr::GetCount("AutoFirst", 0);
    LaunchCount_() = n;
    PlayerPrefsMgr::SetInt("AutoFirst", n + 1);
    MsgSender::SendNil(MsgID::CanReview);
    return MsgRstInt::One();
  });
  if (PlayerPrefsMgr::GetInt("FirstLoad", 0) == 0) {
    PlayerPrefsMgr::SetInt("FirstLoad", 1);
    MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::UnLock, 2, true);
  }
}

bool AutoOpenMgr::CanAutoOpen() {
  return LaunchCount_() > 2;
}

void MainWndMgr::InitMgr() {
  // Nothing in the game opens the main-window object that shows the task badge, so TaskRed has
  // nothing to change.
  Listen(MsgID::TaskRed, [](IMsg*) { return MsgRstInt::One(); });
  Listen(MsgID::OpenExitWnd, [this](IMsg*) {
    if (!ExitWnd_) ExitWnd_ = std::make_unique<ExitWnd>();
    ExitWnd_->Open();
    return MsgRstInt::One();
  });
}
