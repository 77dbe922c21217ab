#pragma once

#include "toolkit/ui_component.h"

namespace toolkit {

// A component with a title and an icon: its child "title" shows the title and its child "icon"
// the icon.
class UiLabel : public UiComponent {
 public:
  static std::shared_ptr<UiLabel> Create();
  std::string_view typeName() const override { return "label"; }

  std::string text() const override { return title_; }
  void SetText(std::string_view title) override;
  std::string icon() const override { return icon_; }
  void SetIcon(std::string_view url) override;
  std::optional<Color> color() const override;
  void SetColor(Color c) override;

 protected:
  std::string title_;
  std::string icon_;
};

enum class ButtonMode { Common, Check, Radio };

// A clickable label. While pressed its "button" controller shows the page "down" (or it shrinks
// a little when it has no such controller); a check button toggles its selection on click, a
// radio button selects itself and deselects the radio buttons beside it.
class UiButton : public UiLabel {
 public:
  static std::shared_ptr<UiButton> Create();
  UiButton();
  std::string_view typeName() const override { return "button"; }

  ButtonMode mode = ButtonMode::Common;
  float downScale = 0.94f;

  bool selected() const { return selected_; }
  void SetSelected(bool selected);
  // Wires the press behaviour; the package loader calls it once the children exist.
  void Setup();

 private:
  void SetState(bool down);
  bool selected_ = false;
  bool down_ = false;
  bool wired_ = false;
  Vec2 restScale_{1, 1};
};

enum class ProgressTitle { Percent, Value, ValueAndMax };

// A bar whose child "bar" stretches from 0 to its full width as the value goes from min to max;
// its child "title" shows the value.
class UiProgressBar : public UiComponent {
 public:
  static std::shared_ptr<UiProgressBar> Create();
  std::string_view typeName() const override { return "progress"; }

  double min() const { return min_; }
  double max() const { return max_; }
  double value() const { return value_; }
  void SetMin(double v);
  void SetMax(double v);
  void SetValue(double v);
  // Moves the value there over `duration` seconds.
  Tweener& TweenValue(double to, float duration);
  ProgressTitle titleType = ProgressTitle::Percent;
  // Records the bar's full width; the package loader calls it once the children exist.
  void Setup();

 private:
  void Update();
  double min_ = 0, max_ = 100, value_ = 50;
  float barFull_ = -1;
};

}  // namespace toolkit
