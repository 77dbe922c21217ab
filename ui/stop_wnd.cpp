/*
 * Opens the idle window on request and reports the whole seconds between its opening and the call
 * to close it. An interstitial is requested when the close completes.
 */
#include "ui/stop_wnd.h"

#include <cmath>

#include "engine/engine.h"
#include "frame/msg_sender.h"

void StopMgr::InitMgr() {
  Listen(MsgID::OpenStopWnd, [this](IMsg*) -> IMsgResult* {
    if (!StopWnd_) StopWnd_ = std::make_unique<StopWnd>();
    StopWnd_->Open();
    return nullptr;
  });
}

bool StopWnd::OnOpen() {
  OpenTime_ = engine::Engine::Inst().time();
  SetTitle("继续[大]");
  if (toolkit::UiObject* close = View_->GetChild("_CloseBtn"))
    close->onClick().Add([this](toolkit::EventContext&) { Close(); });
  return WndBase::OnOpen();
}

void StopWnd::Close() {
  // A window that is not open has no stay to report, so nothing is logged.
  if (!IsOpen()) return;
  // Taken before the exit animation starts, and the cast drops the fraction: 12.9 seconds is
  // reported as 12.
  const int away = static_cast<int>(engine::Engine::Inst().time() - OpenTime_);
  MsgSender::SendStr2(MsgID::UmengLog, "OpenStopTime", "离线时间:" + std::to_string(away));
  WndBase::Close();
}

bool StopWnd::OnClose() {
  MsgSender::ShowInterstitial([](bool) {});
  return WndBase::OnClose();
}
