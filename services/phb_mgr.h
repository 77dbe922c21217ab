#pragma once

#include <memory>

#include "frame/mgr.h"
#include "frame/msg_handler.h"
#include "services/phb_loader.h"

class WndBase;

// The leaderboards: keeps each board's three tabs loaded (PhbBoards), opens the leaderboard
// window and passes level scores on to the game-services component.
//   OpenPhb (64): opens the leaderboard window (made once; unhandled in a build without it).
//   GetPhbInfo (66), MsgPhbCb (board id, tab 0-2, listener): the listener of that tab's loader,
//     called at once and after every load while it answers true; the tab reloads on the next tick.
//   ReportScore (68), MsgStringLong (board id, score): reported when signed in; answers MsgRstInt 1.
// Ticks: outside a level (DadadExit answers false) every tab loads when due, at once and then once
// a minute; during a level nothing loads, and the first tick after it reloads every tab.
class PhbMgr final : public MsgHandlerBase, public IMgr, public IUpdatable {
 public:
  PhbMgr();
  ~PhbMgr() override;
  void InitMgr() override;
  void OnUpdate(int tick) override;

  // The boards of the run's manager, or null before it exists.
  static PhbBoards* Boards();

 private:
  IMsgResult* OnOpenPhb(IMsg* msg);
  IMsgResult* OnGetPhbInfo(IMsg* msg);
  IMsgResult* OnReportScore(IMsg* msg);
  // A new leaderboard window, or null in a build without one.
  static std::unique_ptr<WndBase> MakeWnd();

  std::unique_ptr<PhbBoards> Boards_;
  std::unique_ptr<WndBase> Wnd_;
  bool InLevel_ = false;  // the last tick found a level playing
};
