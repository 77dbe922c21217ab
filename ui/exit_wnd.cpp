/*
 * Wires the two answers of the exit question and sets its texts; both answers block the input
 * first, so only one of them counts.
 */
#include "ui/exit_wnd.h"

#include "engine/engine.h"
#include "frame/msg_sender.h"
#include "ui/mtext.h"

using namespace toolkit;

bool ExitWnd::OnOpen() {
  if (UiObject* ok = View_->GetChild("OKBtn"))
    ok->onClick().Add([this](EventContext&) {
      if (!AcceptsInput()) return;
      BlockInput();  // one answer: a second tap asks nothing more
      MsgSender::ShowInterstitial([](bool) {
        // The advert's result is ignored, so the app quits either way. The callback may come after
        // the engine is gone, hence the test.
        if (engine::Engine::Exists()) engine::Engine::Inst().quitRequested = true;
      });
    });
  if (UiObject* no = View_->GetChild("NOBtn"))
    no->onClick().Add([this](EventContext&) {
      if (!AcceptsInput()) return;
      BlockInput();
      Close();
    });
  // The last answer left the input blocked, and the same window object is opened again.
  UnblockInput();
  return WndBase::OnOpen();
}

void ExitWnd::ChangeLge() {
  SetTitle("退出");
  if (UiObject* desc = View_->GetChild("_DescLab")) SetMText(desc, "您要退出游戏吗？");
  if (UiObject* ok = View_->GetChild("OKBtn")) SetMText(ok, "退出[大]");
  if (UiObject* no = View_->GetChild("NOBtn")) SetMText(no, "取消");
}
