#include "toolkit/ui_text_field.h"

#include "engine/engine.h"
#include "toolkit/text_edit.h"
#include "toolkit/ui_component.h"

namespace toolkit {

namespace {

UiTextField*& FocusedField() {
  static UiTextField* focused = nullptr;
  return focused;
}

void SetWantsText(bool wants) {
  if (engine::Engine::Exists()) engine::Engine::Inst().input().wantsText = wants;
}

// The dimmed look of a placeholder: the text's colour at half its opacity.
Color Dimmed(Color c) {
  c.a = static_cast<uint8_t>(c.a / 2);
  return c;
}

}  // namespace

UiTextField::~UiTextField() {
  Unbind();
}

void UiTextField::Bind(UiObject* box, UiText* shown, std::size_t limit) {
  Unbind();
  limit_ = limit;
  if (!shown) return;
  shown_ = shown->weak_from_this();
  if (auto c = shown->color()) color_ = *c;
  shown->SetMarkup(false);  // what the player types is shown as typed
  UiObject* tap = box ? box : shown;
  box_ = tap->weak_from_this();
  tapListener_ = tap->onClick().Add([this](EventContext&) { Focus(); });
  Redraw();
}

void UiTextField::Unbind() {
  Blur();
  // The box may outlive the field: its tap must not reach a field that is gone.
  if (auto box = box_.lock(); box && tapListener_ >= 0) box->onClick().Remove(tapListener_);
  tapListener_ = -1;
  box_.reset();
  shown_.reset();
}

void UiTextField::Focus() {
  if (shown_.expired()) return;
  FocusedField() = this;
  SetWantsText(true);
  Redraw();
}

void UiTextField::Blur() {
  if (FocusedField() != this) return;
  FocusedField() = nullptr;
  SetWantsText(false);
  Redraw();
}

void UiTextField::SetText(std::string_view text) {
  text_.clear();
  text::AppendLimited(text_, text, limit_);
  Redraw();
  if (onChanged) onChanged();
}

void UiTextField::SetPlaceholder(std::string text) {
  placeholder_ = std::move(text);
  Redraw();
}

UiTextField* UiTextField::Focused() {
  return FocusedField();
}

void UiTextField::Deliver(const engine::TextEvent& event) {
  UiTextField* field = FocusedField();
  if (!field) return;
  if (event.backspace)
    field->Erase();
  else
    field->Type(event.text);
}

void UiTextField::TouchedDown(const UiObject* hit) {
  UiTextField* field = FocusedField();
  if (!field) return;
  const auto box = field->box_.lock();
  for (const UiObject* o = hit; o; o = o->parent())
    if (o == box.get()) return;
  field->Blur();
}

void UiTextField::Type(std::string_view typed) {
  const std::string before = text_;
  text::AppendLimited(text_, typed, limit_);
  if (text_ == before) return;
  Redraw();
  if (onChanged) onChanged();
}

void UiTextField::Erase() {
  if (!text::RemoveLastCharacter(text_)) return;
  Redraw();
  if (onChanged) onChanged();
}

void UiTextField::Redraw() {
  auto shown = shown_.lock();
  if (!shown || shown->isDisposed()) return;
  if (text_.empty() && !focused()) {
    shown->SetText(placeholder_);
    shown->SetColor(Dimmed(color_));
    return;
  }
  shown->SetColor(color_);
  // The caret stands after the last character typed: at the right of left-to-right text, at the
  // left of right-to-left text (the layout places it after the text in its own direction).
  shown->SetText(focused() ? text_ + "|" : text_);
}

}  // namespace toolkit
