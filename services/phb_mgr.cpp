#include "services/phb_mgr.h"

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/msg_sender.h"
#include "frame/settings.h"
#include "frame/user_sdk.h"
#include "services/phb_wnd.h"
#include "ui/wnd_base.h"

PhbMgr::PhbMgr() = default;

PhbMgr::~PhbMgr() {
  if (engine::FindInstanceOf<PhbMgr>() == this) engine::InstanceOf<PhbMgr>() = nullptr;
}

void PhbMgr::InitMgr() {
  engine::InstanceOf<PhbMgr>() = this;
  Boards_ = std::make_unique<PhbBoards>(std::vector<std::string>{Settings::Get().leaderboardId});
  // A build without the leaderboard window leaves OpenPhb unhandled, so that the menu's
  // leaderboard tab stays grayed rather than closing the menu onto nothing.
  Wnd_ = MakeWnd();
  if (Wnd_) Listen(MsgID::OpenPhb, &PhbMgr::OnOpenPhb);
  Listen(MsgID::GetPhbInfo, &PhbMgr::OnGetPhbInfo);
  Listen(MsgID::ReportScore, &PhbMgr::OnReportScore);
}

PhbBoards* PhbMgr::Boards() {
  PhbMgr* mgr = engine::FindInstanceOf<PhbMgr>();
  return mgr ? mgr->Boards_.get() : nullptr;
}

void PhbMgr::OnUpdate(int tick) {
  IMsgResult* playing = MsgSender::SendNil(MsgID::DadadExit);
  if (playing && playing->ToBool()) {
    // Nothing loads while a level is played; what is shown is a level old once it ends.
    if (!InLevel_) Boards_->MakeDue();
    InLevel_ = true;
    return;
  }
  InLevel_ = false;
  Boards_->Tick(tick);
}

std::unique_ptr<WndBase> PhbMgr::MakeWnd() {
  return std::make_unique<PhbWnd>();
}

IMsgResult* PhbMgr::OnOpenPhb(IMsg*) {
  if (!Wnd_) Wnd_ = MakeWnd();
  if (Wnd_) Wnd_->Open();
  return nullptr;
}

IMsgResult* PhbMgr::OnGetPhbInfo(IMsg* msg) {
  auto& m = MsgAs<MsgPhbCb>(msg);
  PhbBoard* board = Boards_->Find(m.Str_);
  PhbLoader* loader = board ? board->Loader(m.Value_) : nullptr;
  if (!loader) {
    engine::Engine::Inst().log().Error("排行榜不存在：" + m.Str_ + " " + std::to_string(m.Value_));
    return nullptr;
  }
  loader->SetListener(std::move(m.Cb_));
  return nullptr;
}

IMsgResult* PhbMgr::OnReportScore(IMsg* msg) {
  auto& m = MsgAs<MsgStringLong>(msg);
  if (UserSDK* sdk = UserSdkMgr::Sdk()) sdk->ReportScore(m.Value_, m.Str_);
  return MsgRstInt::One();
}
