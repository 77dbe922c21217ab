#include "level/dadad_fail_window.h"

#include "frame/msg_sender.h"
#include "ui/mtext.h"

using namespace toolkit;

bool DadadFailWindow::OnOpen() {
  STATUS_ = CloseStatus::HOME;
  HomeBtn_ = View_->RequireChild("_Home");
  PlayBtn_ = View_->RequireChild("_PlayBtn");
  HomeBtn_->onClick().Add([this](EventContext&) {
    STATUS_ = CloseStatus::HOME;
    Close();
  });
  PlayBtn_->onClick().Add([this](EventContext&) {
    STATUS_ = CloseStatus::RESTART;
    Close();
  });
  SetMText(View_->RequireChild("_Tex1"), "请再试一次！");
  SetTitle("失败");
  MsgSender::SendInt(MsgID::DadadAddPig, 10);
  MsgSender::SendInt(MsgID::DadadUseHeart, 1);  // the life goes at opening, also before a retry
  return WndBase::OnOpen();
}

bool DadadFailWindow::OnClose() {
  if (IsOpen() && (STATUS_ == CloseStatus::HOME || STATUS_ == CloseStatus::RESTART)) {
    const CloseStatus status = STATUS_;
    MsgSender::ShowInterstitial([this, status](bool) {
      if (status == CloseStatus::HOME)
        OnHome();
      else
        OnRestart();
    });
  }
  return WndBase::OnClose();
}

void DadadFailWindow::OnRestart() {
  MsgSender::SendNil(MsgID::DadadRestart);
}

void DadadFailWindow::OnHome() {
  MsgSender::SendNil(MsgID::OpenMenuWnd);
  MsgSender::SendNil(MsgID::DadadClose);
}
