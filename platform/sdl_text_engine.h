#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/text_engine.h"

// One font of the fallback chain: a regular file and, if there is one, its bold companion.
// A collection (.ttc) may hold several faces; the one matching the request's language is used
// (Japanese, Korean, Traditional or Simplified Chinese).
struct SdlFontFile {
  std::string regular;
  std::string bold;  // empty or unreadable: bold text uses the regular file emboldened by SDL_ttf
};

// The text engine of the desktop and headless builds, on SDL_ttf with HarfBuzz shaping. It needs
// no SDL video or window. Each character is drawn with the first font of the chain that has its
// glyph. Paragraphs take the direction of their first strong letter (or the request's) and are
// ordered by the Unicode bidirectional algorithm; lines wrap where Unicode's line-breaking rules
// allow (spaces, between CJK characters, ...). Both come from toolkit/text_layout.h, on ICU.
//
// Not thread-safe: one thread at a time per instance. Several instances may coexist.
class SdlTextEngine : public toolkit::TextEngine {
 public:
  using Log = std::function<void(std::string_view)>;

  // The fonts of Debian's fonts-noto-core, fonts-noto-cjk and fonts-dejavu-core packages, in the
  // order they are tried: Latin, Vietnamese and Cyrillic, then Arabic, then CJK, then DejaVu.
  static std::vector<SdlFontFile> DefaultFontFiles();

  // The fonts are opened on first use, each file mapped once and shared by all its sizes. A font
  // file that cannot be opened is then reported on `log` (one line naming the file) and skipped.
  explicit SdlTextEngine(std::vector<SdlFontFile> fonts = DefaultFontFiles(), Log log = {});
  ~SdlTextEngine() override;
  SdlTextEngine(const SdlTextEngine&) = delete;
  SdlTextEngine& operator=(const SdlTextEngine&) = delete;

  toolkit::TextSize Measure(const toolkit::TextRequest& request) override;
  toolkit::BitmapPtr Render(const toolkit::TextRequest& request, float pixelScale) override;

  // How many characters of `utf8` no font of the chain provides, with the CJK face that
  // `language` picks (line breaks, control and invisible formatting characters don't count).
  int CountMissingGlyphs(std::string_view utf8, std::string_view language = {}, bool bold = false);
  bool CanRender(std::string_view utf8, std::string_view language = {}) {
    return CountMissingGlyphs(utf8, language) == 0;
  }

  // The text of each laid-out line, in reading order, without the spaces dropped at wrap points.
  std::vector<std::string> LineTexts(const toolkit::TextRequest& request);

  // Whether SDL_ttf shapes Arabic here (it needs HarfBuzz): a joined word comes out narrower than
  // its letters drawn one by one. Without shaping, right-to-left text is still put in visual
  // order, in isolated letter forms.
  bool ShapesArabic();

  // Sized fonts held open; never more than kMaxOpenFonts (the least recently used is closed).
  static constexpr std::size_t kMaxOpenFonts = 48;
  std::size_t OpenFontCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
