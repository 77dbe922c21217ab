#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/input.h"
#include "toolkit/ui_text.h"

namespace toolkit {

// A one-line text field the player types into: a tap on its box gives it the focus, and the text
// typed on the platform's keyboard (the engine's text events) goes to the field that has it. The
// field keeps at most `limit` code points, types no control or bidi-control characters and takes
// the backspace one user-perceived character at a time. It draws through a text object of a
// package: the text with a caret while it has the focus, the placeholder (dimmed) while it is
// empty and has not.
class UiTextField {
 public:
  UiTextField() = default;
  ~UiTextField();
  UiTextField(const UiTextField&) = delete;
  UiTextField& operator=(const UiTextField&) = delete;

  // Shows the field in `shown`; a tap on `box` (or on `shown` when `box` is null) focuses it.
  void Bind(UiObject* box, UiText* shown, std::size_t limit);
  // Forgets the objects and drops the focus.
  void Unbind();
  void Focus();
  void Blur();
  bool focused() const { return Focused() == this; }

  const std::string& text() const { return text_; }
  // Replaces the text with `text`, cleaned and cut as typing would.
  void SetText(std::string_view text);
  void SetPlaceholder(std::string text);
  std::size_t limit() const { return limit_; }

  // Runs after every change of the text.
  std::function<void()> onChanged;

  // The field that has the focus, or null.
  static UiTextField* Focused();
  // A text event of the engine reaches the focused field (the UI's stage passes them on).
  static void Deliver(const engine::TextEvent& event);
  // A touch went down on `hit`: one outside the focused field's box takes the focus away (the
  // keyboard goes), as on a phone.
  static void TouchedDown(const UiObject* hit);

 private:
  void Type(std::string_view typed);
  void Erase();
  void Redraw();

  std::weak_ptr<UiObject> box_;
  int tapListener_ = -1;  // the box's click listener that focuses the field
  std::weak_ptr<UiObject> shown_;
  std::string text_;
  std::string placeholder_;
  std::size_t limit_ = 0;
  Color color_{255, 255, 255, 255};
};

}  // namespace toolkit
