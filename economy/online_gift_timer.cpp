#include "economy/online_gift_timer.h"

#include <cmath>

#include "board/board_effects.h"
#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/lang_text.h"

struct OnlineGiftTimer::State {
  bool Started_ = false;
  int NextTime_ = 0;  // running time in whole seconds at which the gift is free
  const toolkit::UiObject* LastButton_ = nullptr;
  int LastTextTime_ = -1;
};

OnlineGiftTimer::State& OnlineGiftTimer::Run() {
  State& s = engine::PerRun<State>();
  if (!s.Started_) {
    s.Started_ = true;
    s.NextTime_ = Now() + Wait;
  }
  return s;
}

int OnlineGiftTimer::Now() {
  return static_cast<int>(std::floor(engine::Engine::Inst().time()));
}

int OnlineGiftTimer::TimeLeft() {
  return Run().NextTime_ - Now();
}

void OnlineGiftTimer::Restart() {
  Run().NextTime_ = Now() + Wait;
}

void OnlineGiftTimer::UpdateButton(toolkit::UiObject* button, toolkit::Controller* controller) {
  State& s = Run();
  const int now = Now();
  if (button == s.LastButton_ && s.LastTextTime_ >= 0 && now - s.LastTextTime_ < 1) return;
  s.LastButton_ = button;
  s.LastTextTime_ = now;
  const int left = TimeLeft();
  if (left <= 0) {
    if (button) button->SetText(LangText::Localize("领取"));
    if (controller) controller->SetSelectedIndex(1);
  } else {
    if (button) button->SetText(DadadUtil::FormatTime(left));
    if (controller) controller->SetSelectedIndex(0);
  }
}
