/*
 * Moves a manager between its states as messages and direct calls arrive, and mirrors the result
 * into a playing flag shared by the run. Status changes go through SetStatus, which keeps the two
 * in step. Pause and Play are heard only after InitMgr.
 */
#include "frame/game_core_mgr.h"

#include "engine/run_state.h"
#include "frame/msg_sender.h"
#include "frame/task_type.h"

namespace {
struct PlayingFlag {
  bool playing = false;
};
}  // namespace

bool& GameCoreMgr::IsPlaying() {
  return engine::PerRun<PlayingFlag>().playing;
}

void GameCoreMgr::SetStatus(GameCoreStatus status) {
  Status_ = status;
  IsPlaying() = status == GameCoreStatus::PLAYER;
}

void GameCoreMgr::InitMgr() {
  Listen(MsgID::Pause, [this](IMsg* m) { return OnPause(m); });
  Listen(MsgID::Play, [this](IMsg* m) { return OnPlay(m); });
}

IMsgResult* GameCoreMgr::OnPause(IMsg*) {
  if (Status_ == GameCoreStatus::PLAYER) {
    // Set before the window is requested, so a repeated Pause finds STOP and requests no second
    // one.
    SetStatus(GameCoreStatus::STOP);
    if (Tag_() > 0) MsgSender::SendInt(MsgID::OpenPauseWnd, Tag_());
  }
  return MsgRstInt::One();
}

IMsgResult* GameCoreMgr::OnPlay(IMsg*) {
  // Only a paused manager resumes; Play does not revive one that is OVER.
  if (Status_ == GameCoreStatus::STOP) SetStatus(GameCoreStatus::PLAYER);
  return MsgRstInt::One();
}

IMsgResult* GameCoreMgr::Start(IMsg*) {
  SetStatus(GameCoreStatus::PLAYER);
  return MsgRstInt::One();
}

IMsgResult* GameCoreMgr::Restart(IMsg*) {
  MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::Daily_PlayGame, 1, true);
  SetStatus(GameCoreStatus::PLAYER);
  return MsgRstInt::One();
}

IMsgResult* GameCoreMgr::Close(IMsg*) {
  SetStatus(GameCoreStatus::OVER);
  return MsgRstInt::One();
}
