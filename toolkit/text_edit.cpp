/*
 * Edits short UTF-8 strings by decoding them to code points, cutting by user-perceived characters
 * and encoding the result again. Typed text and names pass through StripControls first, and both
 * length limits rely on FittingPrefix, so that a letter is not parted from its marks.
 */
#include "toolkit/text_edit.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

#include "toolkit/text_layout.h"

namespace toolkit::text {

namespace {

std::string Encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

// The ends of the user-perceived characters of `s`.
std::vector<std::size_t> CharacterEndsOf(std::u32string_view s) {
  // Kept per thread: opening ICU's iterators is costly, and each holds the text it is working on,
  // so threads cannot share them.
  static thread_local TextBreaks breaks;
  std::vector<std::size_t> ends;
  breaks.CharacterEnds(s, ends);
  return ends;
}

// The longest prefix of `s` that ends a user-perceived character and holds at most `limit` code
// points.
std::size_t FittingPrefix(std::u32string_view s, std::size_t limit) {
  // With character ends at 1, 3 and 4 and a limit of 2 the answer is 1; it is 0 when even the
  // first character is too long.
  std::size_t fit = 0;
  for (std::size_t end : CharacterEndsOf(s)) {
    if (end > limit) break;
    fit = end;
  }
  return fit;
}

bool IsBlank(char32_t c) {
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

}  // namespace

bool IsControlOrBidiControl(char32_t c) {
  if (u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR) return true;
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

std::string StripControls(std::string_view s) {
  std::u32string decoded;
  DecodeUtf8(s, decoded);
  std::u32string kept;
  kept.reserve(decoded.size());
  // The decoder writes U+FFFD for malformed bytes, so a U+FFFD that was really typed goes as well.
  for (char32_t c : decoded)
    if (c != 0xFFFD && !IsControlOrBidiControl(c)) kept.push_back(c);
  return Encode(kept);
}

std::size_t CodePointCount(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

bool AppendLimited(std::string& text, std::string_view typed, std::size_t limit) {
  const std::string clean = StripControls(typed);
  std::u32string all;
  DecodeUtf8(text + clean, all);
  if (all.size() <= limit) {
    text += clean;
    return true;
  }
  // Text already there is not shortened, even when it is over the limit. The count is used as a
  // position in `all`, so `text` must be well-formed UTF-8.
  const std::size_t before = CodePointCount(text);
  // A mark typed after the last letter joins that letter's character: when the joined character
  // does not fit, the text keeps what it had.
  const std::size_t keep = std::max(before, FittingPrefix(all, limit));
  text = Encode(std::u32string_view(all).substr(0, keep));
  return false;
}

bool RemoveLastCharacter(std::string& text) {
  if (text.empty()) return false;
  std::u32string all;
  DecodeUtf8(text, all);
  // For "a", "e" and a combining accent the ends are 1 and 3, so one code point stays; a lone
  // character leaves nothing.
  const std::vector<std::size_t> ends = CharacterEndsOf(all);
  const std::size_t keep = ends.size() >= 2 ? ends[ends.size() - 2] : 0;
  text = Encode(std::u32string_view(all).substr(0, keep));
  return true;
}

std::string CleanName(std::string_view s, std::size_t limit) {
  std::u32string all;
  DecodeUtf8(StripControls(s), all);
  std::size_t begin = 0, end = all.size();
  while (begin < end && IsBlank(all[begin])) ++begin;
  while (end > begin && IsBlank(all[end - 1])) --end;
  std::u32string_view name = std::u32string_view(all).substr(begin, end - begin);
  if (name.size() > limit) {
    // The cut can leave a blank at the end: "ab cd" at a limit of 3 becomes "ab " and then "ab".
    name = name.substr(0, FittingPrefix(name, limit));
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  }
  return Encode(name);
}

}  // namespace toolkit::text
