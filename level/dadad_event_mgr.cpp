#include "level/dadad_event_mgr.h"

#include "board/boom.h"
#include "board/dadad_base.h"
#include "board/no_move.h"
#include "board/six.h"
#include "board/win.h"
#include "level/dadad_ui.h"

void DadadEventMgr::InitMgr() {
  InitSubMgr();
  GameCoreMgr::InitMgr();
}

DadadCenter* DadadEventMgr::Board() const {
  return SpotWnd_ && SpotWnd_->IsOpen() ? SpotWnd_->board() : nullptr;
}

void DadadEventMgr::InitSubMgr() {
  Listen(MsgID::OpenDadadWnd, [this](IMsg* m) { return Start(m); });
  Listen(MsgID::DadadRestart, [this](IMsg* m) { return Restart(m); });
  Listen(MsgID::DadadClose, [this](IMsg* m) { return Close(m); });
  Listen(MsgID::DadadPOI, [this](IMsg* m) -> IMsgResult* {
    const int cell = MsgAs<MsgInt>(m).Value_;
    if (DadadCenter* board = Board()) board->Poi(cell);
    return nullptr;
  });
  Listen(MsgID::DadadExit, [this](IMsg*) {
    return MsgRstBool::Create(GetStatus() == GameCoreStatus::PLAYER || GetStatus() == GameCoreStatus::STOP);
  });
  Listen(MsgID::DadadSix, [this](IMsg* m) -> IMsgResult* {
    // The how-to-play board, when its window is up, takes the spark instead.
    if (DadadCenter* board = Board()) board->SixMgr_->SixPlay(MsgAs<MsgVec>(m).Vec_);
    return nullptr;
  });
  Listen(MsgID::DadadGood, [this](IMsg* m) -> IMsgResult* {
    const int page = MsgAs<MsgInt>(m).Value_;
    if (DadadCenter* board = Board(); board && board->GoodMgr_) board->GoodMgr_->ShowGood(page);
    return nullptr;
  });
  Listen(MsgID::DadadWin, [this](IMsg*) -> IMsgResult* {
    if (DadadCenter* board = Board()) board->Winer_->Winer();
    return nullptr;
  });
  Listen(MsgID::DadadRefreshProps, [this](IMsg*) -> IMsgResult* {
    if (SpotWnd_ && SpotWnd_->IsOpen()) SpotWnd_->RefreshProps();
    return nullptr;
  });
  Listen(MsgID::DadadAdd, [this](IMsg* m) -> IMsgResult* {
    const int amount = MsgAs<MsgInt>(m).Value_;
    if (SpotWnd_ && SpotWnd_->IsOpen() && SpotWnd_->toolBar()) SpotWnd_->toolBar()->PlayAdd(amount);
    return nullptr;
  });
  Listen(MsgID::DadadTouch, [this](IMsg*) -> IMsgResult* {
    if (SpotWnd_ && SpotWnd_->IsOpen() && SpotWnd_->hint()) SpotWnd_->hint()->OnTouch();
    return nullptr;
  });
}

IMsgResult* DadadEventMgr::Start(IMsg* msg) {
  if (!SpotWnd_) SpotWnd_ = std::make_unique<DadadMainWnd>();
  SpotWnd_->Open();
  return GameCoreMgr::Start(msg);
}

IMsgResult* DadadEventMgr::Restart(IMsg* msg) {
  if (SpotWnd_ && SpotWnd_->IsOpen()) SpotWnd_->Refresh();
  return GameCoreMgr::Restart(msg);
}

IMsgResult* DadadEventMgr::Close(IMsg* msg) {
  if (SpotWnd_) SpotWnd_->Close();
  return GameCoreMgr::Close(msg);
}
