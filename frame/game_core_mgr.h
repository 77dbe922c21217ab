#pragma once

#include "frame/mgr.h"
#include "frame/msg_handler.h"

enum class GameCoreStatus { NONE = 0, PLAYER = 1, STOP = 2, OVER = 3 };

// The base of managers that own a screen with a running state. Every one of them answers Pause and
// Play, so one Pause stops every playing core manager.
class GameCoreMgr : public MsgHandlerBase, public IMgr {
 public:
  // Above 0: the pause window this manager asks for when it is paused while playing.
  virtual int Tag_() const { return 0; }
  virtual IMsgResult* Close(IMsg* msg);
  void InitMgr() override;
  virtual void OnUpdate(int /*tick*/) {}
  virtual IMsgResult* OnPlay(IMsg* msg);
  virtual IMsgResult* OnPause(IMsg* msg);
  virtual IMsgResult* Restart(IMsg* msg);
  virtual IMsgResult* Start(IMsg* msg);

  GameCoreStatus GetStatus() const { return Status_; }

  // True exactly when the last status set by any core manager of the bound run was PLAYER.
  static bool& IsPlaying();

 protected:
  void SetStatus(GameCoreStatus status);

 private:
  GameCoreStatus Status_ = GameCoreStatus::NONE;
};
