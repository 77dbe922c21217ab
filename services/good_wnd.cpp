/*
 * Shows the rating question and turns one tap on its button into a SendGood message.
 */
#include "services/good_wnd.h"

#include "frame/msg_sender.h"
#include "ui/mtext.h"

using namespace toolkit;

bool GoodWnd::OnOpen() {
  View_->RequireChild("_GoodBtn")->onClick().Add([this](EventContext&) {
    if (!AcceptsInput()) return;
    BlockInput();  // one answer
    MsgSender::PlayClipSound("通用-点击（界面）");
    MsgSender::SendNil(MsgID::SendGood);
    Close();
  });
  // Lifts the block a tap left behind, in case the same window is opened again.
  UnblockInput();
  return WndBase::OnOpen();
}

void GoodWnd::ChangeLge() {
  SetTitle("点赞");
  SetMText(View_->RequireChild("_DescLab"), "喜欢这个游戏吗？请给我们评分吧！");
  SetMText(View_->RequireChild("_GoodBtn"), "点赞");
}
