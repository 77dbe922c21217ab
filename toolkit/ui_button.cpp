/*
 * Labels, buttons and progress bars that show their state through children found by name ("title",
 * "icon", "bar") and, for buttons, a controller called "button". A missing child is skipped while
 * the state is still stored. Button events pass through SetState and SetSelected, and progress
 * changes, tweened or direct, end in Update.
 */
#include "toolkit/ui_button.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

std::shared_ptr<UiLabel> UiLabel::Create() {
  return std::make_shared<UiLabel>();
}

void UiLabel::SetText(std::string_view title) {
  title_.assign(title);
  if (UiObject* t = GetChild("title")) t->SetText(title_);
}

void UiLabel::SetIcon(std::string_view url) {
  icon_ = std::string(url);
  if (UiObject* i = GetChild("icon")) i->SetIcon(icon_);
}

std::optional<Color> UiLabel::color() const {
  UiObject* t = GetChild("title");
  return t ? t->color() : std::nullopt;
}

void UiLabel::SetColor(Color c) {
  if (UiObject* t = GetChild("title")) t->SetColor(c);
}

std::shared_ptr<UiButton> UiButton::Create() {
  auto b = std::make_shared<UiButton>();
  b->Setup();
  return b;
}

UiButton::UiButton() {
  opaque = true;
}

void UiButton::Setup() {
  // A second wiring would add the listeners again, and one click on a check button would toggle it
  // twice.
  if (wired_) return;
  wired_ = true;
  restScale_ = scale();
  onTouchBegin().Add([this](EventContext&) { SetState(true); });
  onTouchEnd().Add([this](EventContext&) { SetState(false); });
  // A click flips a check button but only ever selects a radio button, so clicking the selected
  // one changes nothing.
  onClick().Add([this](EventContext&) {
    if (mode == ButtonMode::Check)
      SetSelected(!selected_);
    else if (mode == ButtonMode::Radio)
      SetSelected(true);
  });
  SetState(false);
}

void UiButton::SetState(bool down) {
  const bool wasDown = down_;
  down_ = down;
  if (Controller* c = GetController("button")) {
    const char* page = selected_ ? (down ? "selectedDown" : "selectedUp") : (down ? "down" : "up");
    // A controller without the selected pages falls back to plain "down" or "up".
    if (c->PageIndex(page) < 0) page = down ? "down" : "up";
    c->SetSelectedPage(page);
  } else if (down != wasDown && downScale != 1) {
    // Reached only when the pressed state changes; otherwise a repeated press at downScale 0.9
    // would shrink to 0.81. The rest scale is read at each press, so a scale set between presses
    // is kept.
    if (down) {
      restScale_ = scale();
      SetScale(restScale_.x * downScale, restScale_.y * downScale);
    } else {
      SetScale(restScale_.x, restScale_.y);
    }
  }
}

void UiButton::SetSelected(bool selected) {
  // Also keeps Changed from firing when nothing changed.
  if (selected == selected_) return;
  selected_ = selected;
  // Siblings are deselected first, so their Changed events come before this button's.
  if (selected && mode == ButtonMode::Radio && parent())
    for (const auto& sibling : parent()->children())
      if (auto* b = dynamic_cast<UiButton*>(sibling.get()); b && b != this && b->mode == ButtonMode::Radio)
        b->SetSelected(false);
  // The pressed state is passed unchanged, so this switches the page but never the scale.
  SetState(down_);
  if (HasListener(EventType::Changed)) {
    EventContext ctx;
    ctx.type = EventType::Changed;
    ctx.sender = ctx.initiator = this;
    on(EventType::Changed).Call(ctx);
  }
}

std::shared_ptr<UiProgressBar> UiProgressBar::Create() {
  return std::make_shared<UiProgressBar>();
}

void UiProgressBar::Setup() {
  // Call while the bar still has its full width, since Update scales from this measure.
  if (UiObject* bar = GetChild("bar")) barFull_ = bar->width();
  Update();
}

void UiProgressBar::SetMin(double v) {
  min_ = v;
  Update();
}

void UiProgressBar::SetMax(double v) {
  max_ = v;
  Update();
}

void UiProgressBar::SetValue(double v) {
  // A tween still running would overwrite the new value on its next update.
  TweenManager::Kill(this);
  value_ = v;
  Update();
}

// Starts from the value shown now, replacing any running tween. The caller can chain on the
// result, but another OnUpdate would replace the one that moves the bar.
Tweener& UiProgressBar::TweenValue(double to, float duration) {
  TweenManager::Kill(this);
  return TweenManager::To(static_cast<float>(value_), static_cast<float>(to), duration)
      .SetTarget(this)
      .SetEase(Ease::Linear)
      .OnUpdate([this](const Tweener& t) {
        value_ = t.value();
        Update();
      });
}

void UiProgressBar::Update() {
  const double span = max_ - min_;
  // With 0 to 200 and a value of 50 the ratio is 0.25, so a bar 120 wide becomes 30 and the title
  // reads "25%". An empty or reversed range gives 0.
  const double ratio = span > 0 ? std::clamp((value_ - min_) / span, 0.0, 1.0) : 0.0;
  if (UiObject* bar = GetChild("bar"); bar && barFull_ >= 0) {
    bar->SetSize(static_cast<float>(barFull_ * ratio), bar->height());
    bar->SetVisible(ratio > 0);
  }
  if (UiObject* title = GetChild("title")) {
    switch (titleType) {
      case ProgressTitle::Percent:
        title->SetText(std::to_string(static_cast<int>(std::round(ratio * 100))) + "%");
        break;
      case ProgressTitle::Value:
        // The value is not clamped here, so the text can pass the maximum while the bar stays
        // full.
        title->SetText(std::to_string(static_cast<long long>(std::round(value_))));
        break;
      case ProgressTitle::ValueAndMax:
        title->SetText(std::to_string(static_cast<long long>(std::round(value_))) + "/" +
                       std::to_string(static_cast<long long>(std::round(max_))));
        break;
    }
  }
}

}  // namespace toolkit
