#pragma once

// The Unicode side of laying text out, on ICU and without any drawing: UTF-8, the bidirectional
// algorithm (embedding levels and visual order), line break opportunities, character (grapheme)
// boundaries and the properties of characters the layout asks about. The text engine feeds these a
// paragraph's code points and places and draws what they answer; nothing here knows fonts.
//
// Positions are in code points of the text given, never in ICU's UTF-16 units.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// A paragraph's base direction: its own (the first strong letter's, left to right without one),
// or one the caller fixes.
enum class TextDirection : uint8_t { Auto, LeftToRight, RightToLeft };

namespace text {

// Decodes UTF-8; a malformed sequence becomes U+FFFD and decoding goes on at the next byte.
void DecodeUtf8(std::string_view s, std::u32string& out);
// Inline: the engine appends every character of a line each time it measures one.
inline void AppendUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The level of a character that the bidirectional algorithm removes (rule X9: the embedding and
// override controls and the boundary neutrals): it takes no place in the visual order.
inline constexpr uint8_t kRemovedLevel = 0xFF;

// The bidirectional algorithm over one paragraph. Resolve a paragraph once, then ask the levels of
// each of its lines. Keeps its ICU objects between paragraphs; one thread at a time.
class BidiParagraph {
 public:
  BidiParagraph();
  ~BidiParagraph();
  BidiParagraph(const BidiParagraph&) = delete;
  BidiParagraph& operator=(const BidiParagraph&) = delete;

  // Resolves the levels of `text`, one paragraph (a paragraph separator inside it ends the
  // paragraph for ICU; the text engine splits there first).
  void Resolve(std::u32string_view text, TextDirection direction);
  // The paragraph's embedding level: 0 left to right, 1 right to left.
  uint8_t ParagraphLevel() const { return paragraphLevel_; }
  // Whether every character of the paragraph, on any line, is at the paragraph's level (text of
  // one direction without removed characters): LineLevels need not be asked.
  bool Uniform() const { return uniform_; }
  // The levels of the code points [begin, end) of the paragraph laid out as one line: whitespace
  // and isolates at the line's end take the paragraph's level (rule L1); kRemovedLevel for the
  // characters X9 removes. `out` gets end - begin levels.
  void LineLevels(std::size_t begin, std::size_t end, std::vector<uint8_t>& out);

 private:
  struct Icu;
  std::unique_ptr<Icu> icu_;
  uint8_t paragraphLevel_ = 0;
  bool uniform_ = true;
};

// The visual order of a line's items from their levels (rule L2): the logical index of each item
// from left to right. Items of kRemovedLevel are left out.
std::vector<int> VisualOrder(std::span<const uint8_t> levels);

// Line breaks and character boundaries under one locale's rules ("ja", "zh", ...; empty for the
// root rules). Keeps its ICU iterators between texts; one thread at a time.
class TextBreaks {
 public:
  explicit TextBreaks(std::string_view locale = {});
  ~TextBreaks();
  TextBreaks(const TextBreaks&) = delete;
  TextBreaks& operator=(const TextBreaks&) = delete;

  // The positions in 1..size at which a line may break (the line before ends there, the next
  // begins there), mandatory ones too, in increasing order; the text's end is always one.
  void LineBreaks(std::u32string_view text, std::vector<std::size_t>& out);
  // The positions in 1..size where a user-perceived character (a letter with its marks, a syllable,
  // an emoji sequence) ends, in increasing order.
  void CharacterEnds(std::u32string_view text, std::vector<std::size_t>& out);

 private:
  struct Icu;
  std::unique_ptr<Icu> icu_;
};

// The ICU locale of one of the game's language keys ("Japanese" -> "ja"); empty for others.
std::string_view LocaleOf(std::string_view language);

// Whether `c` is a strong letter for the bidirectional algorithm (left to right, Hebrew or Arabic).
bool IsStrong(char32_t c);
// Characters that draw nothing of their own (default ignorables: joiners, direction controls,
// variation selectors, ...): no font needs a glyph for them.
bool IsIgnorable(char32_t c);
// Space a line may end in, dropped where a line wraps: white space that does not glue the words
// around it (not the no-break spaces), and the zero-width space.
bool IsWrapSpace(char32_t c);
// The mirror image of a bracket or other mirrored character drawn right to left; `c` when it has none.
char32_t Mirrored(char32_t c);
// The ISO 15924 code ("Latn", "Arab", "Hani", ...) of the script of `c`; null for characters
// shared by scripts (spaces, digits, punctuation) or inherited from the one before (marks).
const char* ScriptOf(char32_t c);

}  // namespace text
}  // namespace toolkit
