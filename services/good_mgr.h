#pragma once

#include <memory>

#include "frame/mgr.h"
#include "frame/msg_handler.h"
#include "services/one_tap_wnd.h"

// Rating: opens the app's store page and remembers, across runs ("_OpenedStore"), that the
// player went there. The rating window opens when asked with 1, or once the player has played
// six minutes in this run without ever having gone to the store page.
class GoodMgr final : public MsgHandlerBase, public IMgr, public IUpdatable {
 public:
  static constexpr int AskAfterMs = 360000;

  GoodMgr();
  ~GoodMgr() override;
  void InitMgr() override;
  // Counts this run's play time while the store page was never opened.
  void OnUpdate(int tick) override;

  bool OpenedStore_ = false;  // the player opened the store page from the game
  int64_t PlayMs_ = 0;        // this run's play time while OpenedStore_ is false (not stored)

 private:
  std::unique_ptr<OneTapWnd> Wnd_;  // made at the first opening, kept for the run
};
