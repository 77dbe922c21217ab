#include "ui/splash.h"

#include "frame/isdk_utils.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "toolkit/ui_package.h"

void SplashMgr::InitMgr() {
  Listen(MsgID::OpenSplash, [this](IMsg*) {
    if (!SplashWnd_) SplashWnd_ = std::make_unique<SplashWnd>();
    SplashWnd_->Open();
    // Without its window the splash cannot wait for its animation: start-up goes on at once.
    if (!SplashWnd_->IsOpen()) SplashWnd_->StartGame();
    return MsgRstInt::Zero();
  });
}

bool SplashWnd::OnShow() {
  if (ISDKUtils::inst()) ISDKUtils::inst()->SetAbOpen(true);  // the launch counts for app-open adverts
  if (toolkit::Transition* show = View_->GetTransition("show")) {
    show->Play([this] { ShowDone_ = true; });
  } else {
    ShowDone_ = true;  // nothing to wait for
  }
  return true;
}

void SplashWnd::OnUpdate(int) {
  if (started_ || !ShowDone_) return;
  IMsgResult* ready = MsgSender::SendNil(MsgID::GetTableStatus);
  if (!ready || !ready->ToBool()) return;
  StartGame();
  Close();
}

void SplashWnd::StartGame() {
  if (started_) return;
  started_ = true;
  MsgSender::SendNil(MsgID::InitMgrCtrl);
  MsgSender::SendNil(MsgID::AutoOpenWnd);
  // The very first start goes straight into a level; later starts open the menu.
  if (PlayerPrefsMgr::GetInt("_ONCE_LOAD", 0) != 0) {
    MsgSender::SendNil(MsgID::OpenMenuWnd);
  } else {
    MsgSender::SendNil(MsgID::OpenDadadWnd);
    PlayerPrefsMgr::SetInt("_ONCE_LOAD", 1);
  }
}

bool SplashWnd::OnClose() {
  WndBase::OnClose();
  toolkit::UiPackage::RemovePackage("UI/SplashWnd");
  return true;
}
