#include "level/dadad_fail_window.h"

#include "frame/msg_sender.h"
#include "ui/mtext.h"

bool DadadFailWindow::OnOpen() {
  BindHomeAndPlay();
  SetMText(View_->RequireChild("_Tex1"), "请再试一次！");
  SetTitle("失败");
  MsgSender::SendInt(MsgID::DadadAddPig, 10);
  MsgSender::SendInt(MsgID::DadadUseHeart, 1);  // the life goes at opening, also before a retry
  return WndBase::OnOpen();
}

bool DadadFailWindow::OnClose() {
  if (IsOpen()) Leave(true);
  return WndBase::OnClose();
}
