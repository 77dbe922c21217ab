/*
 * Puts ICU behind an interface that speaks in code points: UTF-8 decoding, bidirectional levels
 * and visual order, line and character breaks, and character properties. ICU itself reads UTF-16,
 * so text goes in through Utf16, whose table of starts turns unit offsets back into code point
 * positions. Resolve has to run before LineLevels, which reads the paragraph it left behind, and
 * VisualOrder then turns such levels into drawing order. When ICU fails, levels fall back to the
 * paragraph's direction and breaks to one after every code point.
 */
#include "toolkit/text_layout.h"

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <array>
#include <string>
#include <utility>

namespace toolkit::text {

namespace {

// ICU works on UTF-16: the text as code units, with where each code point starts.
struct Utf16 {
  std::u16string units;
  // For "a", U+1F600 and "b" there are four units and the starts are 0, 1, 3, 4.
  std::vector<int32_t> start;  // code point -> its first unit; one more entry for the end

  void Assign(std::u32string_view text) {
    units.clear();
    start.clear();
    units.reserve(text.size());
    start.reserve(text.size() + 1);
    for (char32_t c : text) {
      start.push_back(static_cast<int32_t>(units.size()));
      if (c < 0x10000) {
        units.push_back(static_cast<char16_t>(c));
      } else {
        units.push_back(static_cast<char16_t>(U16_LEAD(c)));
        units.push_back(static_cast<char16_t>(U16_TRAIL(c)));
      }
    }
    // The end entry lets a range that runs to the end of the text be looked up like any other
    // position.
    start.push_back(static_cast<int32_t>(units.size()));
  }
  const UChar* data() const { return reinterpret_cast<const UChar*>(units.data()); }
  int32_t size() const { return static_cast<int32_t>(units.size()); }
};

// Rule X9 of the bidirectional algorithm drops embeddings, overrides, their terminator and
// boundary neutrals. Isolates are not among them and keep a level.
bool RemovedByX9(char32_t c) {
  switch (u_charDirection(static_cast<UChar32>(c))) {
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_BOUNDARY_NEUTRAL:
      return true;
    default:
      return false;
  }
}

// The boundaries an ICU break iterator finds in the text it was given, as code point positions
// (a boundary never falls inside a surrogate pair).
void Boundaries(UBreakIterator* it, const Utf16& text, std::vector<std::size_t>& out) {
  out.clear();
  // Boundaries only rise, so one forward pass is enough: with starts 0, 1, 3, 4, the unit offsets
  // 1, 3, 4 become 1, 2, 3. Position 0 is not reported, because the iterator stands there before
  // the first step.
  std::size_t cp = 0;
  for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it)) {
    while (text.start[cp] < b) ++cp;
    out.push_back(cp);
  }
}

}  // namespace

// Appends to `out` without clearing it, and writes one U+FFFD for each byte that starts no valid
// sequence.
void DecodeUtf8(std::string_view s, std::u32string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    int len = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4, cp = b & 0x07;
    }
    // A sequence cut short by the end of the text fails here, before its missing bytes would be
    // read.
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // The least value each length may encode, which rejects overlong forms: 0xC0 0xAF would give
    // 0x2F, below the 0x80 that two bytes need. Surrogates and values past 0x10FFFF are refused
    // too.
    static constexpr char32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMinForLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so a good character after a broken one survives: 0xE2 0x41 gives
      // U+FFFD and then "A".
      ++i;
    } else {
      out.push_back(cp);
      i += len;
    }
  }
}

// ---- Bidirectional algorithm ---------------------------------------------------------------

struct BidiParagraph::Icu {
  UBiDi* paragraph = ubidi_open();
  UBiDi* line = ubidi_open();
  // ICU keeps a pointer into this text instead of copying it, so it must stay unchanged until the
  // next Resolve.
  Utf16 text;
  std::vector<uint8_t> removed;  // 1 for a code point X9 removes
  bool resolved = false;
  ~Icu() {
    // The line goes first, because ubidi_setLine makes it refer to the paragraph's data.
    ubidi_close(line);
    ubidi_close(paragraph);
  }
};

BidiParagraph::BidiParagraph() : icu_(std::make_unique<Icu>()) {}
// Defined here, where Icu is complete, as unique_ptr needs in order to delete it.
BidiParagraph::~BidiParagraph() = default;

void BidiParagraph::Resolve(std::u32string_view text, TextDirection direction) {
  Icu& icu = *icu_;
  icu.text.Assign(text);
  icu.removed.assign(text.size(), 0);
  bool anyRemoved = false;
  // The inner assignment stores the mark of this code point, and the outer one notes whether there
  // was any.
  for (std::size_t i = 0; i < text.size(); ++i) anyRemoved |= icu.removed[i] = RemovedByX9(text[i]);
  // UBIDI_DEFAULT_LTR lets ICU take the level from the first strong character, and left to right
  // when there is none.
  const UBiDiLevel level = direction == TextDirection::LeftToRight   ? 0
                           : direction == TextDirection::RightToLeft ? 1
                                                                     : UBIDI_DEFAULT_LTR;
  UErrorCode error = U_ZERO_ERROR;
  ubidi_setPara(icu.paragraph, icu.text.data(), icu.text.size(), level, nullptr, &error);
  icu.resolved = U_SUCCESS(error);
  paragraphLevel_ = icu.resolved ? ubidi_getParaLevel(icu.paragraph) & 1 : (level == 1 ? 1 : 0);
  // A paragraph that could not be resolved counts as uniform, since LineLevels then gives it a
  // single level throughout. One removed character is enough to make it not uniform.
  uniform_ = !anyRemoved && (!icu.resolved || ubidi_getDirection(icu.paragraph) != UBIDI_MIXED);
}

void BidiParagraph::LineLevels(std::size_t begin, std::size_t end, std::vector<uint8_t>& out) {
  Icu& icu = *icu_;
  // Every early return below leaves this paragraph level in place as the answer. `begin` must not
  // be past `end`, because the size is taken from their difference.
  out.assign(end - begin, paragraphLevel_);
  if (!icu.resolved || begin >= end || end + 1 > icu.text.start.size()) return;
  if (ubidi_getDirection(icu.paragraph) != UBIDI_MIXED) {
    // Text of one direction: every character is at the paragraph's level.
    for (std::size_t i = begin; i < end; ++i)
      if (icu.removed[i]) out[i - begin] = kRemovedLevel;
    return;
  }
  const int32_t from = icu.text.start[begin], to = icu.text.start[end];
  UErrorCode error = U_ZERO_ERROR;
  UBiDi* bidi = icu.paragraph;
  // Levels are taken anew for a part of the paragraph, because white space at the end of a line
  // falls back to the paragraph's level, and where that is depends on the wrapping.
  if (from != 0 || to != icu.text.size()) {
    ubidi_setLine(icu.paragraph, from, to, icu.line, &error);
    bidi = icu.line;
  }
  const UBiDiLevel* levels = U_SUCCESS(error) ? ubidi_getLevels(bidi, &error) : nullptr;
  if (!levels || U_FAILURE(error)) return;
  // ICU's levels count UTF-16 units from the start of the line, hence the `from` taken off. Both
  // halves of a surrogate pair share a level, so the first one is enough.
  for (std::size_t i = begin; i < end; ++i)
    out[i - begin] = icu.removed[i] ? kRemovedLevel : levels[icu.text.start[i] - from];
}

// The answer lists logical indices from left to right and is shorter than `levels` when some are
// removed. Levels 0, removed, 1, 1 keep the indices 0, 2, 3 and come out as 0, 3, 2.
std::vector<int> VisualOrder(std::span<const uint8_t> levels) {
  std::vector<UBiDiLevel> kept;
  std::vector<int> index;  // kept item -> its logical index
  kept.reserve(levels.size());
  index.reserve(levels.size());
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (levels[i] == kRemovedLevel) continue;
    kept.push_back(levels[i]);
    index.push_back(static_cast<int>(i));
  }
  std::vector<int32_t> map(kept.size());
  if (!kept.empty()) ubidi_reorderVisual(kept.data(), static_cast<int32_t>(kept.size()), map.data());
  std::vector<int> order(kept.size());
  for (std::size_t v = 0; v < kept.size(); ++v) order[v] = index[map[v]];
  return order;
}

// ---- Breaks --------------------------------------------------------------------------------

struct TextBreaks::Icu {
  UBreakIterator* line = nullptr;
  UBreakIterator* character = nullptr;
  // Shared by both iterators, which read it in place; each call fills it again, so one TextBreaks
  // serves one thread at a time.
  Utf16 text;
  ~Icu() {
    if (line) ubrk_close(line);
    if (character) ubrk_close(character);
  }
};

TextBreaks::TextBreaks(std::string_view locale) : icu_(std::make_unique<Icu>()) {
  // ICU wants a terminated string, which a string_view does not promise.
  const std::string name(locale);
  UErrorCode error = U_ZERO_ERROR;
  icu_->line = ubrk_open(UBRK_LINE, name.c_str(), nullptr, 0, &error);
  if (U_FAILURE(error)) icu_->line = nullptr;
  // ICU functions do nothing when handed an error already set, so without this reset a failed line
  // iterator would cost the character iterator too.
  error = U_ZERO_ERROR;
  icu_->character = ubrk_open(UBRK_CHARACTER, name.c_str(), nullptr, 0, &error);
  if (U_FAILURE(error)) icu_->character = nullptr;
}

TextBreaks::~TextBreaks() = default;

namespace {

// The ends of `text` an iterator finds; without an iterator (ICU's data missing), every code point
// ends one, so that a text still wraps somewhere.
void Ends(UBreakIterator* it, Utf16& utf16, std::u32string_view text, std::vector<std::size_t>& out) {
  out.clear();
  if (text.empty()) return;
  utf16.Assign(text);
  UErrorCode error = U_ZERO_ERROR;
  // The text is set on every call, as the buffer has just been refilled and may have moved; this
  // also puts the iterator back at the start.
  if (it) ubrk_setText(it, utf16.data(), utf16.size(), &error);
  if (!it || U_FAILURE(error)) {
    for (std::size_t i = 1; i <= text.size(); ++i) out.push_back(i);
    return;
  }
  Boundaries(it, utf16, out);
}

}  // namespace

void TextBreaks::LineBreaks(std::u32string_view text, std::vector<std::size_t>& out) {
  Ends(icu_->line, icu_->text, text, out);
}

void TextBreaks::CharacterEnds(std::u32string_view text, std::vector<std::size_t>& out) {
  Ends(icu_->character, icu_->text, text, out);
}

// ---- Character properties ------------------------------------------------------------------

std::string_view LocaleOf(std::string_view language) {
  static constexpr std::pair<std::string_view, std::string_view> kLocales[] = {
      {"English", "en"},
      {"ChineseSimplified", "zh_Hans"},
      {"ChineseTraditional", "zh_Hant"},
      {"Russian", "ru"},
      {"French", "fr"},
      {"Spanish", "es"},
      {"Japanese", "ja"},
      {"Arabic", "ar"},
      {"Korean", "ko"},
      {"Portuguese", "pt"},
      {"German", "de"},
      {"Indonesian", "id"},
      {"Vietnamese", "vi"},
  };
  for (const auto& [key, locale] : kLocales)
    if (key == language) return locale;
  // An unknown key gives an empty view, which callers have to allow for.
  return {};
}

bool IsStrong(char32_t c) {
  // Digits and punctuation are not strong, so they do not settle a direction.
  const UCharDirection d = u_charDirection(static_cast<UChar32>(c));
  return d == U_LEFT_TO_RIGHT || d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

bool IsIgnorable(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool IsWrapSpace(char32_t c) {
  const auto cls = static_cast<ULineBreak>(u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK));
  // Tested first because the zero width space allows a break but does not have Unicode's
  // White_Space property.
  if (cls == U_LB_ZWSPACE) return true;
  // A no-break space is white space but of the glue class, so it does not count; characters that
  // force a new line are left out as well.
  return u_isUWhiteSpace(static_cast<UChar32>(c)) && cls != U_LB_GLUE && cls != U_LB_MANDATORY_BREAK &&
         cls != U_LB_CARRIAGE_RETURN && cls != U_LB_LINE_FEED && cls != U_LB_NEXT_LINE;
}

char32_t Mirrored(char32_t c) {
  // ICU gives back the character itself when it has no mirror image, so "(" becomes ")" and "a"
  // stays "a".
  return static_cast<char32_t>(u_charMirror(static_cast<UChar32>(c)));
}

const char* ScriptOf(char32_t c) {
  // Each script's code looked up once: the name lookup costs more than the script itself.
  static const auto kNames = [] {
    // Entries start as null, and common, inherited and unknown stay so: a digit or a comma belongs
    // to no script of its own, and the caller gets null for it.
    std::array<const char*, USCRIPT_CODE_LIMIT> names{};
    for (int code = 0; code < USCRIPT_CODE_LIMIT; ++code) {
      const auto script = static_cast<UScriptCode>(code);
      if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED && script != USCRIPT_UNKNOWN)
        names[code] = uscript_getShortName(script);
    }
    return names;
  }();
  UErrorCode error = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &error);
  // The range check guards the array, whose length is the limit this code was compiled with.
  if (U_FAILURE(error) || script < 0 || script >= USCRIPT_CODE_LIMIT) return nullptr;
  return kNames[script];
}

}  // namespace toolkit::text
