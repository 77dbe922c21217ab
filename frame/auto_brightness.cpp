/*
 * Counts idle time every frame, dims once past the limit, and undoes it on a touch. The touch
 * check runs second, so a touch in the dimming frame restores the screen at once.
 */
#include "frame/auto_brightness.h"

#include "engine/engine.h"
#include "frame/isdk_utils.h"
#include "frame/msg_bus.h"
#include "frame/msg_sender.h"

void AutoBrightness::Update() {
  engine::Engine& e = engine::Engine::Inst();
  IdleTime_ += static_cast<float>(e.deltaTime());
  // Dimmed_ keeps the message from being sent again while the screen stays dark.
  if (IdleTime_ > IdleLimit_ && !Dimmed_) {
    Dimmed_ = true;
    IdleTime_ = 0;
    if (ISDKUtils* bridge = ISDKUtils::inst()) bridge->SetApplicationBrightnessTo(0.01f);
    e.targetFrameRate = 0;
    if (MsgBus::Inst()) {
      MsgSender::UmengLog("Brightness", "触发降低屏幕亮度");
      MsgSender::SendNil(MsgID::OpenStopWnd);
    }
  }
  if (e.input().touchCount() > 0 || e.input().touchBeganThisFrame()) {
    e.targetFrameRate = e.info().screenRefreshRate;
    if (Dimmed_) {
      Dimmed_ = false;
      if (ISDKUtils* bridge = ISDKUtils::inst()) bridge->SetApplicationBrightnessTo(-1);
    }
    IdleTime_ = 0;
  }
}
