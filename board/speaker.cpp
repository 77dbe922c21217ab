#include "board/speaker.h"

#include <algorithm>

#include "toolkit/tween.h"

using namespace toolkit;

Speaker::Speaker(UiComponent* wnd) {
  Wnd_ = wnd->GetChildAs<UiComponent>("_Speaker");
  if (!Wnd_) return;  // a window without the meter shows none
  for (size_t k = 0; k < Bars_.size(); ++k) {
    Bars_[k] = Wnd_->RequireChildAs<UiProgressBar>("_Bar" + std::to_string(k));
    Bars_[k]->SetMax(100);
    Ctrls_[k] = Bars_[k]->GetController("_Color");
  }
  Reset();
}

void Speaker::To(size_t bar, double value, float seconds) {
  if (Bars_[bar]) Bars_[bar]->TweenValue(std::min(value, 100.0), seconds);
}

void Speaker::SetBar(int index, int color) {
  if (!Wnd_) return;
  if (OldColor_ == 0)
    for (Controller* c : Ctrls_)
      if (c) c->SetSelectedIndex(color);
  if (index <= 3) {
    if (OldIndex_ >= 4) {
      To(1, 0, 0.15f);
      To(3, 0, 0.15f);
    }
    To(0, index * 100 / 3, 0.15f);
    To(2, index * 100 / 3, 0.15f);
  } else {
    To(1, (index * 100 - 300) / 3, 0.15f);
    To(3, (index * 100 - 300) / 3, 0.15f);
  }
  OldIndex_ = index;
  OldColor_ = color;
}

void Speaker::Clear() {
  if (!Wnd_) return;
  if (OldIndex_ > 3) {
    To(3, 0, 0.2f);
    Bars_[1]->TweenValue(0, 0.2f).OnComplete([this] {
      To(0, 0, 0.2f);
      To(2, 0, 0.2f);
    });
  } else {
    To(0, 0, 0.2f);
    To(2, 0, 0.2f);
  }
  OldIndex_ = OldColor_ = 0;
}

void Speaker::Reset() {
  if (!Wnd_) return;
  for (UiProgressBar* bar : Bars_) bar->SetValue(0);
  OldIndex_ = OldColor_ = 0;
}

void Speaker::Place(float left, float top, float width, float height) {
  if (!Wnd_) return;
  // The bars stand upright (the package turns them a quarter left, so that they fill upwards), one
  // pair hugging each side of the board, the lower bar of a pair below the upper one.
  constexpr float kGap = 5, kBetween = 10, kInset = 24;
  Wnd_->SetXY(left, top);
  Wnd_->SetSize(width, height);
  const float thick = Bars_[0]->height();
  const float length = std::max(20.0f, (height - 2 * kInset - kBetween) / 2);
  for (size_t k = 0; k < Bars_.size(); ++k) {
    UiProgressBar* bar = Bars_[k];
    const bool right = k >= 2, upper = k % 2 == 1;
    const float x = right ? width + kGap : -kGap - thick;
    const float bottom = upper ? height - kInset - length - kBetween : height - kInset;
    bar->SetXY(x, bottom);
    bar->SetSize(length, thick);
    // The frame takes the whole length, the fill its inside.
    if (UiObject* frame = bar->GetChild("bg")) frame->SetSize(length, frame->height());
    if (UiObject* fill = bar->GetChild("bar")) fill->SetSize(length - 2 * fill->x(), fill->height());
    const double value = bar->value();
    bar->Setup();
    bar->SetValue(value);
  }
}
