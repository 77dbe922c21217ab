/*
 * Wires the two ways out of a level-end window: a click only records the choice and closes the
 * window, and the choice is acted on when the closing window calls Leave, which sends the restart
 * or home messages.
 */
#include "level/level_end_wnd.h"

#include "frame/msg_sender.h"

using namespace toolkit;

void LevelEndWnd::BindHomeAndPlay() {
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
}

void LevelEndWnd::Leave(bool restartAsksAdvert) {
  if (STATUS_ == CloseStatus::RESTART) {
    // The callback ignores its bool, so the restart goes ahead whatever the interstitial reports.
    if (restartAsksAdvert)
      MsgSender::ShowInterstitial([this](bool) { OnRestart(); });
    else
      OnRestart();
  } else if (STATUS_ == CloseStatus::HOME) {
    MsgSender::ShowInterstitial([this](bool) { OnHome(); });
  }
}

void LevelEndWnd::OnRestart() {
  MsgSender::SendNil(MsgID::DadadRestart);
}

void LevelEndWnd::OnHome() {
  MsgSender::SendNil(MsgID::OpenMenuWnd);
  MsgSender::SendNil(MsgID::DadadClose);
}
