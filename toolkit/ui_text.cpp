/*
 * Measures and draws a text field whose look is set by many small setters. A change that can alter
 * the layout goes through Changed(), which drops the rendering and the measured size and, for an
 * auto-sized field, measures again and resizes the box; colour and alignment drop only the
 * rendering. Draw() renders through TextCache when what it holds no longer matches, and keeps the
 * result in mutable members from frame to frame. A text that must shrink is drawn from a second,
 * smaller picture made from that rendering.
 */
#include "toolkit/ui_text.h"

#include <algorithm>
#include <cmath>

#include "engine/decimal_text.h"
#include "toolkit/text_cache.h"
#include "toolkit/ui_services.h"

namespace toolkit {

// Sizes and colours sit on two separate stacks, so the two kinds of tag may overlap without
// nesting. The bottom entries are the arguments and are never popped: a closing tag with nothing
// open stays as text. At size 24, "a[size=30]b[/size]c" gives a at 24, b at 30 and c at 24.
std::vector<TextRun> ParseMarkup(std::string_view text, float size, Color color) {
  std::vector<TextRun> runs;
  std::vector<float> sizes{size};
  std::vector<Color> colors{color};
  std::string current;
  // Must run before a stack is pushed or popped, because the run takes the styles on top at that
  // moment.
  auto flush = [&] {
    if (current.empty()) return;
    runs.push_back({std::move(current), sizes.back(), colors.back()});
    current.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '[') {
      const size_t close = text.find(']', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        if (tag.rfind("color=", 0) == 0) {
          if (auto c = ParseColor(tag.substr(6))) {
            flush();
            colors.push_back(*c);
            i = close + 1;
            continue;
          }
        } else if (tag.rfind("size=", 0) == 0) {
          float v = 0;
          const std::string_view num = tag.substr(5);
          if (engine::ParseDecimal(num, v) && v > 0) {
            flush();
            sizes.push_back(v);
            i = close + 1;
            continue;
          }
        } else if (tag == "/color" && colors.size() > 1) {
          flush();
          colors.pop_back();
          i = close + 1;
          continue;
        } else if (tag == "/size" && sizes.size() > 1) {
          flush();
          sizes.pop_back();
          i = close + 1;
          continue;
        }
      }
    }
    // A '[' that starts no accepted tag is copied alone and the scan goes on right after it, so
    // "[[size=30]" yields a literal '[' and then the tag.
    current.push_back(text[i]);
    ++i;
  }
  flush();
  return runs;
}

std::shared_ptr<UiText> UiText::Create() {
  return std::make_shared<UiText>();
}

void UiText::Changed() {
  Edited();
  rendered_.reset();
  measuredValid_ = false;
  largestSize_ = fontSize_;
  if (markup_ && text_.find("[size=") != std::string::npos)
    for (const TextRun& run : ParseMarkup(text_, fontSize_, color_))
      largestSize_ = std::max(largestSize_, run.size);
  oneLine_ = !wrap_ && text_.find('\n') == std::string::npos;
  // A shrinking text keeps its box: it is the text that is drawn smaller.
  if (autoSize_ == AutoSize::Both || autoSize_ == AutoSize::Height) {
    // Needs measuredValid_ cleared above, or the old size would come back. The base SetSize is
    // called below because the override would measure a wrapped text again.
    const TextSize s = textSize();
    if (autoSize_ == AutoSize::Both)
      UiObject::SetSize(s.width, s.height);
    else
      UiObject::SetSize(w_, s.height);
  }
}

void UiText::SetText(std::string_view text) {
  if (text == text_) return;
  text_.assign(text);  // in place: a text of the same length (a countdown) allocates nothing
  Changed();
}

void UiText::SetColor(Color c) {
  if (c == color_) return;
  color_ = c;
  rendered_.reset();
  Edited();
}

void UiText::SetFontSize(float size) {
  fontSize_ = size;
  Changed();
}

void UiText::SetBold(bool bold) {
  bold_ = bold;
  Changed();
}

void UiText::SetAlign(AlignH h, AlignV v) {
  alignH_ = h;
  alignV_ = v;
  rendered_.reset();
  Edited();
}

void UiText::SetAutoSize(AutoSize a) {
  autoSize_ = a;
  Changed();
}

void UiText::SetWrap(bool wrap) {
  wrap_ = wrap;
  Changed();
}

void UiText::SetMarkup(bool on) {
  if (markup_ == on) return;
  markup_ = on;
  Changed();
}

void UiText::SetOutline(float width, Color color) {
  outline_ = width;
  outlineColor_ = color;
  Changed();
}

void UiText::SetSize(float w, float h) {
  // Compared before the base call, since w_ is what the new width is checked against. Without
  // wrapping the box width plays no part in the layout, so nothing is dropped.
  const bool widthChanged = w != w_;
  UiObject::SetSize(w, h);
  if (widthChanged && wrap_) {
    rendered_.reset();
    measuredValid_ = false;
    if (autoSize_ == AutoSize::Height) UiObject::SetSize(w_, textSize().height);
  }
}

AlignH UiText::DrawnAlign() const {
  if (alignH_ == AlignH::Center || !mirrored()) return alignH_;
  return alignH_ == AlignH::Left ? AlignH::Right : AlignH::Left;
}

TextCache::Style UiText::Style() const {
  TextCache::Style st;
  st.size = fontSize_;
  st.color = color_;
  st.bold = bold_;
  st.align = DrawnAlign();
  st.maxWidth = wrap_ ? w_ : 0;
  st.outline = outline_;
  st.outlineColor = outlineColor_;
  st.markup = markup_;
  return st;
}

// The tighter side decides: 200 x 30 in a box of 100 x 20 gives min(0.5, 0.67) = 0.5. A negative
// box side counts as 0, and the tests for a size above 0 keep an empty text from dividing by zero.
float UiText::ShrinkToFit(TextSize size, float w, float h) {
  float k = 1;
  if (size.width > w && size.width > 0) k = std::min(k, std::max(0.0f, w) / size.width);
  if (size.height > h && size.height > 0) k = std::min(k, std::max(0.0f, h) / size.height);
  return k;
}

// With letters of 24 and an outline of 2, a line laid out 40 high counts as min(40, 24 + 4) = 28.
float UiText::FitHeight(float laidOutHeight) const {
  if (!oneLine_) return laidOutHeight;
  return std::min(laidOutHeight, largestSize_ + 2 * std::max(0.0f, outline_));
}

float UiText::ShrinkScale() {
  if (autoSize_ != AutoSize::Shrink) return 1;
  const TextSize size = textSize();
  return ShrinkToFit({size.width, FitHeight(size.height)}, w_, h_);
}

TextSize UiText::textSize() {
  UiServices& s = UiServices::Get();
  // The language is compared here because it changes in UiServices without a call to this object.
  if (measuredValid_ && measuredLanguage_ == s.language) return measured_;
  measured_ = s.text && !text_.empty() ? TextCache::Measure(*s.text, text_, Style(), s.language) : TextSize{};
  measuredLanguage_ = s.language;
  measuredValid_ = true;
  return measured_;
}

void UiText::Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const {
  if (text_.empty() || !ctx.text) return;
  // `world` maps design units to pixels: its scale is the pixel scale the text is drawn at.
  const float pixelScale = std::max(0.01f, std::max(world.ScaleX(), world.ScaleY()));
  const std::string& lang = UiServices::Get().language;
  const AlignH align = DrawnAlign();
  // Scale, language and mirroring can change with no setter called, so they are compared on every
  // draw; the setters reset rendered_ for the rest.
  if (!rendered_ || renderedScale_ != pixelScale || renderedLanguage_ != lang || renderedAlign_ != align) {
    rendered_ = TextCache::Render(*ctx.text, text_, Style(), lang, pixelScale);
    renderedScale_ = pixelScale;
    renderedLanguage_ = lang;
    renderedAlign_ = align;
  }
  if (!rendered_ || rendered_->width() == 0) {
    ctx.provisional = true;  // drawn once its rendering is there
    return;
  }
  float tw = static_cast<float>(rendered_->width()) / pixelScale;
  float th = static_cast<float>(rendered_->height()) / pixelScale;
  float k = 1;
  if (autoSize_ == AutoSize::Shrink) {
    k = ShrinkToFit({tw, FitHeight(th)}, w_, h_);
    tw *= k;
    th *= k;
  }
  float x = 0, y = 0;
  if (align == AlignH::Center)
    x = (w_ - tw) / 2;
  else if (align == AlignH::Right)
    x = w_ - tw;
  if (alignV_ == AlignV::Middle)
    y = (h_ - th) / 2;
  else if (alignV_ == AlignV::Bottom)
    y = h_ - th;
  // The rendering already holds the text's colours, so the tint carries only the opacity or the
  // greying.
  Color tint = WithAlpha({255, 255, 255, 255}, alpha);
  if (grayed || grayed_) tint = WithAlpha({170, 170, 170, 255}, alpha);
  if (k < 1 && DrawShrunk(ctx, world, {x, y, tw, th}, tint)) return;
  DrawQuad(ctx, world, {x, y, tw, th}, rendered_.get(), {0, 0, 1, 1}, tint);
}

bool UiText::DrawShrunk(DrawContext& ctx, const Matrix& world, Rect r, Color tint) const {
  if (world.QuarterTurns() != 0) return false;
  // The pixels whose centres the scaled quad covers, as the renderer fills it.
  const float left = std::ceil(world.tx + r.x * world.a - 0.5f);
  // Pixel n has its centre at n + 0.5, so an extent from 10.3 to 20.7 gives 10 and 21: pixels 10
  // to 20, 11 wide.
  const float right = std::ceil(world.tx + (r.x + r.w) * world.a - 0.5f);
  const float top = std::ceil(world.ty + r.y * world.d - 0.5f);
  const float bottom = std::ceil(world.ty + (r.y + r.h) * world.d - 0.5f);
  // Written as a negated test so that NaN fails too; converting such values to int would be
  // undefined.
  if (!(std::fabs(left) < 1e7f && std::fabs(right) < 1e7f && std::fabs(top) < 1e7f &&
        std::fabs(bottom) < 1e7f))
    return false;
  const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
  if (w <= 0 || h <= 0) return true;  // it covers no pixel centre
  if (w > rendered_->width() || h > rendered_->height()) return false;
  if (!shrunk_ || shrunkOf_ != rendered_->id() || shrunk_->width() != w || shrunk_->height() != h) {
    auto picture = std::make_shared<Bitmap>(w, h);
    ScaleInto(*rendered_, {0, 0, rendered_->width(), rendered_->height()}, *picture, {0, 0, w, h});
    shrunk_ = std::move(picture);
    shrunkOf_ = rendered_->id();
  }
  // The corners are already screen pixels, hence the identity matrix in place of `world`.
  DrawQuad(ctx, Matrix{}, {left, top, static_cast<float>(w), static_cast<float>(h)}, shrunk_.get(),
           {0, 0, 1, 1}, tint);
  return true;
}

}  // namespace toolkit
