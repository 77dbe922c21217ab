#pragma once

#include "toolkit/text_engine.h"

namespace toolkit {

// Laid-out and rendered texts shared by every text field: a row of a list that scrolls back into
// view, or a label that shows a text it showed before, finds its text here instead of laying it
// out again. Bounded: the least recently used entries go first.
class TextCache {
 public:
  struct Style {
    float size = 24;
    Color color;
    bool bold = false;
    AlignH align = AlignH::Left;
    float maxWidth = 0;
    float outline = 0;
    Color outlineColor;
    bool markup = true;  // false: "[color=...]" and "[size=...]" are shown as they are written
  };

  // The size of `text` (raw, with markup) in `style` and `language`.
  static TextSize Measure(TextEngine& engine, std::string_view text, const Style& style,
                          std::string_view language);
  // The bitmap of `text` at `pixelScale`; null for an empty text.
  static BitmapPtr Render(TextEngine& engine, std::string_view text, const Style& style,
                          std::string_view language, float pixelScale);
  static size_t size();
};

}  // namespace toolkit
