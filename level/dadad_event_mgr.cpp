#include "level/dadad_event_mgr.h"

#include "board/dadad_base.h"
#include "board/guide_ctrl.h"
#include "frame/msg_sender.h"
#include "level/dadad_ui.h"
#include "level/how_to_dadad.h"

void DadadEventMgr::InitMgr() {
  InitSubMgr();
  GameCoreMgr::InitMgr();
}

DadadCenter* DadadEventMgr::Board() const {
  return SpotWnd_ && SpotWnd_->IsOpen() ? SpotWnd_->board() : nullptr;
}

namespace {

// Creates the window on first use, then opens it (or brings it to the front when it is open).
template <class W>
W& OpenWnd(std::unique_ptr<W>& wnd) {
  if (!wnd) wnd = std::make_unique<W>();
  wnd->Open();
  return *wnd;
}

}  // namespace

void DadadEventMgr::InitResultWnds() {
  Listen(MsgID::OpenDadadPropsWnd, [this](IMsg* m) -> IMsgResult* {
    const int type = MsgAs<MsgInt>(m).Value_;
    OpenWnd(PropsWnd_).SetValue(type);
    return nullptr;
  });
  Listen(MsgID::OpenDadadOverWnd, [this](IMsg*) -> IMsgResult* {
    OpenWnd(OverWnd_);
    return nullptr;
  });
  Listen(MsgID::OpenDadadFailWnd, [this](IMsg*) -> IMsgResult* {
    OpenWnd(FailWnd_);
    return nullptr;
  });
  Listen(MsgID::OpenDadadQuit, [this](IMsg* m) -> IMsgResult* {
    auto& msg = MsgAs<MsgCallBackBoolStr>(m);
    OpenWnd(QuitWnd_).SetValue(std::move(msg.Cb_), msg.Desc_);
    return nullptr;
  });
  Listen(MsgID::OpenDadadContinueWnd, [this](IMsg* m) -> IMsgResult* {
    CallBackBool cb = std::move(MsgAs<MsgCallBackBool>(m).Cb_);
    OpenWnd(ContinueWnd_).SetValue(std::move(cb));
    return nullptr;
  });
  Listen(MsgID::DadadOpend, [this](IMsg*) { return MsgRstBool::Create(PropsWnd_ && PropsWnd_->IsOpen()); });
}

void DadadEventMgr::InitSubMgr() {
  InitResultWnds();
  Listen(MsgID::OpenDadadWnd, [this](IMsg* m) { return Start(m); });
  Listen(MsgID::DadadRestart, [this](IMsg* m) { return Restart(m); });
  Listen(MsgID::DadadClose, [this](IMsg* m) { return Close(m); });
  Listen(MsgID::DadadPOI, [this](IMsg* m) -> IMsgResult* {
    const int cell = MsgAs<MsgInt>(m).Value_;
    if (DadadCenter* board = Board()) board->Poi(cell);
    return nullptr;
  });
  // A level is under way while it is played or paused and its game window is still open (the
  // menu opened over it closes it).
  Listen(MsgID::DadadExit, [this](IMsg*) {
    const bool running = GetStatus() == GameCoreStatus::PLAYER || GetStatus() == GameCoreStatus::STOP;
    return MsgRstBool::Create(running && SpotWnd_ && SpotWnd_->IsOpen());
  });
  Listen(MsgID::DadadSix, [this](IMsg* m) -> IMsgResult* {
    // The how-to-play board, when its window is up, takes the spark instead.
    const engine::Vec2 at = MsgAs<MsgVec>(m).Vec_;
    if (HowToPlayShowing()) {
      if (HowToDadad* demo = HowToPlay_->board()) demo->SixPlay(at);
    } else if (DadadCenter* board = Board()) {
      board->SixPlay(at);
    }
    return nullptr;
  });
  Listen(MsgID::DadadGood, [this](IMsg* m) -> IMsgResult* {
    const int page = MsgAs<MsgInt>(m).Value_;
    if (DadadCenter* board = Board()) board->ShowGood(page);
    return nullptr;
  });
  Listen(MsgID::DadadWin, [this](IMsg*) -> IMsgResult* {
    if (DadadCenter* board = Board()) board->LevelWon();
    return nullptr;
  });
  Listen(MsgID::DadadRefreshProps, [this](IMsg*) -> IMsgResult* {
    if (SpotWnd_ && SpotWnd_->IsOpen()) SpotWnd_->RefreshProps();
    return nullptr;
  });
  Listen(MsgID::DadadHowtoplay, [this](IMsg* m) -> IMsgResult* {
    if (!HowToPlay_) HowToPlay_ = std::make_unique<HowToPlayWnd>();
    CallBackBool closed = MsgAs<MsgCallBackBool>(m).Cb_;
    HowToPlay_->SetValue(closed);
    HowToPlay_->Open();
    // A window that cannot be built (its package logged why) does not hold the level back.
    if (!HowToPlay_->IsOpen()) {
      HowToPlay_->SetValue(nullptr);
      if (closed) closed(true);
    }
    return nullptr;
  });
  Listen(MsgID::DadadGuideRefresh, [this](IMsg*) -> IMsgResult* {
    if (HowToPlayShowing()) return nullptr;  // the demonstration's board settled
    if (SpotWnd_ && SpotWnd_->IsOpen() && SpotWnd_->guide()) SpotWnd_->guide()->Refresh();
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
  if (!SpotWnd_) SpotWnd_ = std::make_unique<DadadMainWnd>(this);
  SpotWnd_->Open();
  if (SpotWnd_->IsOpen() && SpotWnd_->Unreadable()) return LeaveUnreadable(msg);
  return GameCoreMgr::Start(msg);
}

IMsgResult* DadadEventMgr::Restart(IMsg* msg) {
  if (SpotWnd_ && SpotWnd_->IsOpen() && !SpotWnd_->Refresh()) return LeaveUnreadable(msg);
  return GameCoreMgr::Restart(msg);
}

IMsgResult* DadadEventMgr::LeaveUnreadable(IMsg* msg) {
  // Nothing of the level was played: no life goes, no play is counted and the progress stays as
  // it was. The player is back on the menu, where the map offers every level reached.
  MsgSender::SendNil(MsgID::OpenMenuWnd);
  return Close(msg);
}

IMsgResult* DadadEventMgr::Close(IMsg* msg) {
  if (SpotWnd_) SpotWnd_->Close();
  return GameCoreMgr::Close(msg);
}
