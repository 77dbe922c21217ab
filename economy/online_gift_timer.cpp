/*
 * Keeps the gift's wait as a deadline on the engine's running time, so nothing has to tick: the
 * time left is the deadline minus the current whole second. Every access to the state goes through
 * Run, whose first call sets the deadline. The menu polls UpdateButton, which draws either the
 * countdown or the ready text.
 */
#include "economy/online_gift_timer.h"

#include <algorithm>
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

namespace {
constexpr const char* kDigitUrls[10] = {"ui://Dadad/lv_num0", "ui://Dadad/lv_num1", "ui://Dadad/lv_num2",
                                        "ui://Dadad/lv_num3", "ui://Dadad/lv_num4", "ui://Dadad/lv_num5",
                                        "ui://Dadad/lv_num6", "ui://Dadad/lv_num7", "ui://Dadad/lv_num8",
                                        "ui://Dadad/lv_num9"};
constexpr const char* kSlots[4] = {"_T0", "_T1", "_T2", "_T3"};

// "mm:ss" into the four digit images; false when the button has none.
bool DrawDigits(toolkit::UiComponent* button, int seconds) {
  if (!button || !button->GetChild(kSlots[0])) return false;
  // 75 seconds gives 1 and 15, drawn as 0, 1, 1, 5; the cap of 99 keeps the minutes to two digits.
  const int minutes = std::min(seconds / 60, 99), rest = seconds % 60;
  const int digits[4] = {minutes / 10, minutes % 10, rest / 10, rest % 10};
  for (int i = 0; i < 4; ++i)
    if (toolkit::UiObject* d = button->GetChild(kSlots[i])) d->SetIcon(kDigitUrls[digits[i]]);
  return true;
}
}  // namespace

void OnlineGiftTimer::UpdateButton(toolkit::UiComponent* button, toolkit::Controller* controller) {
  State& s = Run();
  const int now = Now();
  // The menu polls every 500 ms, so about every other call stops here, while a different button is
  // drawn at once. A LastTextTime_ of -1 means nothing has been drawn yet.
  if (button == s.LastButton_ && s.LastTextTime_ >= 0 && now - s.LastTextTime_ < 1) return;
  s.LastButton_ = button;
  s.LastTextTime_ = now;
  const int left = TimeLeft();
  if (left <= 0) {
    if (button) button->SetText(LangText::Localize("领取"));
    if (controller) controller->SetSelectedIndex(1);
  } else {
    // DrawDigits is also false for a null button, hence the second test before SetText.
    if (!DrawDigits(button, left) && button) button->SetText(DadadUtil::FormatTime(left));
    if (controller) controller->SetSelectedIndex(0);
  }
}
