#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/bitmap.h"
#include "toolkit/text_layout.h"

namespace toolkit {

enum class AlignH { Left, Center, Right };
enum class AlignV { Top, Middle, Bottom };

// One stretch of text in one size and colour (the text fields' markup "[color=#RRGGBB]" and
// "[size=N]" splits a text into runs). Sizes are in design units.
struct TextRun {
  std::string text;  // UTF-8; "\n" breaks the line
  float size = 24;
  Color color{255, 255, 255, 255};
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Everything that decides how a text looks.
struct TextRequest {
  std::vector<TextRun> runs;
  float maxWidth = 0;  // wrap at this width (design units); 0: no wrapping
  AlignH align = AlignH::Left;
  bool bold = false;
  float lineSpacing = 4;  // extra space between lines, design units
  float outline = 0;      // outline width in design units; 0: none
  Color outlineColor{0, 0, 0, 255};
  std::string language;  // a language key ("Japanese", "ChineseTraditional"): picks the CJK face
                         // and the line-breaking rules
  // Each paragraph's base direction; Auto: its own, from its first strong letter.
  TextDirection direction = TextDirection::Auto;
};

struct TextSize {
  float width = 0;
  float height = 0;
};

// Lays out and renders text: shaping, line breaking, font fallback and right-to-left scripts are
// its business. Both calls must agree: the bitmap of Render at scale s is Measure's size times s
// (rounded up to whole pixels).
class TextEngine {
 public:
  virtual ~TextEngine() = default;
  virtual TextSize Measure(const TextRequest& request) = 0;
  // The text drawn at `pixelScale` pixels per design unit; null for an empty text.
  virtual BitmapPtr Render(const TextRequest& request, float pixelScale) = 0;
};

}  // namespace toolkit
