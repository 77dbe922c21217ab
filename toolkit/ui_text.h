#pragma once

#include "toolkit/text_cache.h"
#include "toolkit/text_engine.h"
#include "toolkit/ui_object.h"

namespace toolkit {

enum class AutoSize { None, Both, Height, Shrink };

// Splits text with the markup "[color=#RRGGBB]...[/color]" and "[size=N]...[/size]" into runs of
// one size and colour. Unknown or broken tags stay in the text as they are.
std::vector<TextRun> ParseMarkup(std::string_view text, float size, Color color);

// A text field. With AutoSize::Both the field takes the size of its text; with Height it keeps its
// width, wraps, and takes the text's height; with Shrink it keeps its size and a text too large for
// it (a long translation) is drawn smaller until it fits.
class UiText : public UiObject {
 public:
  static std::shared_ptr<UiText> Create();
  std::string_view typeName() const override { return "text"; }

  std::string text() const override { return text_; }
  void SetText(std::string_view text) override;
  std::optional<Color> color() const override { return color_; }
  void SetColor(Color c) override;

  void SetFontSize(float size);
  float fontSize() const { return fontSize_; }
  void SetBold(bool bold);
  void SetAlign(AlignH h, AlignV v);
  void SetAutoSize(AutoSize a);
  AutoSize autoSize() const { return autoSize_; }
  void SetWrap(bool wrap);
  void SetOutline(float width, Color color);
  // Off: the text is shown as it is written, markup and all (what a player typed, a name).
  void SetMarkup(bool on);
  void SetSize(float w, float h) override;

  // The text's own size (design units) as laid out now.
  TextSize textSize();
  // How much a text of `size` is scaled to fit a box of `w` x `h`: 1 when it fits, less when not.
  static float ShrinkToFit(TextSize size, float w, float h);
  // The scale this text is drawn at: with AutoSize::Shrink, what fits its width and, for its
  // height, its largest letter size when it is one line (see FitHeight); otherwise 1.
  float ShrinkScale();

  void Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const override;

 private:
  void Changed();
  // How tall a text of `laidOutHeight` counts when it is fitted into its box. One line counts as
  // its largest letter size (and its outline): a font's line box holds room above and below the
  // letters for accents and marks (in the Arabic fonts nearly as much again as the letters), which a
  // label's box need not hold. Several lines count as tall as they are laid out.
  float FitHeight(float laidOutHeight) const;
  // The alignment as drawn: left and right swap while the text is mirrored.
  AlignH DrawnAlign() const;
  // Draws the rendered text shrunk into `r` (local design units) as its picture at the size it
  // covers on screen; false (draw it scaled) when `world` turns or mirrors it.
  bool DrawShrunk(DrawContext& ctx, const Matrix& world, Rect r, Color tint) const;
  TextCache::Style Style() const;

  std::string text_;
  float fontSize_ = 24;
  float largestSize_ = 24;  // the largest letter size of the text's markup
  bool oneLine_ = true;     // no line break in the text, and no wrapping
  Color color_{255, 255, 255, 255};
  bool bold_ = false;
  AlignH alignH_ = AlignH::Left;
  AlignV alignV_ = AlignV::Top;
  AutoSize autoSize_ = AutoSize::Both;
  bool wrap_ = false;
  bool markup_ = true;
  float outline_ = 0;
  Color outlineColor_{0, 0, 0, 255};

  // The rendered text, kept until the text, its look, the language or the pixel scale change.
  mutable BitmapPtr rendered_;
  mutable float renderedScale_ = 0;
  mutable std::string renderedLanguage_;
  mutable AlignH renderedAlign_ = AlignH::Left;
  // A shrunk text's rendering scaled once to the whole pixels it covers, and the rendering it was
  // made from: copied one to one frame after frame instead of scaled in each.
  mutable BitmapPtr shrunk_;
  mutable uint64_t shrunkOf_ = 0;
  TextSize measured_;
  std::string measuredLanguage_;
  bool measuredValid_ = false;
};

}  // namespace toolkit
