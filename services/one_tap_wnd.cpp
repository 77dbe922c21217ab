/*
 * Wires the question's button and fills the texts from its localisation keys. Question_ is held by
 * reference, so the question must outlive the window.
 */
#include "services/one_tap_wnd.h"

#include "frame/msg_sender.h"
#include "ui/mtext.h"

using namespace toolkit;

bool OneTapWnd::OnOpen() {
  View_->RequireChild(Question_.button)->onClick().Add([this](EventContext&) {
    if (!AcceptsInput()) return;
    BlockInput();  // one answer
    MsgSender::PlayClipSound("通用-点击（界面）");
    MsgSender::SendNil(Question_.send);
    Close();
  });
  UnblockInput();
  return WndBase::OnOpen();
}

void OneTapWnd::ChangeLge() {
  SetTitle(Question_.title);
  SetMText(View_->RequireChild("_DescLab"), Question_.desc);
  // The button is labelled with the title's key.
  SetMText(View_->RequireChild(Question_.button), Question_.title);
}
