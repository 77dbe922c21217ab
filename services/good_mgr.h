#pragma once

#include "frame/mgr.h"
#include "frame/msg_handler.h"

// Rating: opens the app's store page and remembers, across runs ("_OpenedStore"), that the
// player went there.
class GoodMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;

  bool OpenedStore_ = false;  // the player opened the store page from the game
};
