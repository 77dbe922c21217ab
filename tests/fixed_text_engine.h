#pragma once

#include <algorithm>

#include "toolkit/text_engine.h"

// Text is 10 units wide a byte and one line of its largest letter size high; it renders nothing.
class FixedTextEngine : public toolkit::TextEngine {
 public:
  toolkit::TextSize Measure(const toolkit::TextRequest& r) override {
    toolkit::TextSize s;
    for (const toolkit::TextRun& run : r.runs) {
      s.width += 10.0f * static_cast<float>(run.text.size());
      s.height = std::max(s.height, run.size);
    }
    return s;
  }
  toolkit::BitmapPtr Render(const toolkit::TextRequest&, float) override { return nullptr; }
};
