// The text layout's Unicode side against Unicode's own conformance files (every case of
// BidiCharacterTest.txt and LineBreakTest.txt through our bidi and line-break functions), and the
// smaller facts the text engine leans on: UTF-8, character ends, the properties it asks.
#include "toolkit/text_layout.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using toolkit::TextDirection;
namespace text = toolkit::text;

// Both files are read when the tests run. The readers below do not check that a file opened: one
// that is not installed simply yields no cases, and the size assertion at the head of each
// conformance test reports it.
constexpr const char* kBidiFile = "/usr/share/unicode/BidiCharacterTest.txt";
constexpr const char* kLineBreakFile = "/usr/share/unicode/auxiliary/LineBreakTest.txt";

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(s);
  while (std::getline(in, field, sep)) out.push_back(field);
  // getline reports no field after a final separator, so "a;b;" would come back as two fields.
  // This adds the empty third one, which keeps field numbers right when the last column is blank.
  // An empty string still gives no fields.
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

// Turns blank-separated hex words into code points: "05D0 0020" gives two. A word that is not hex
// makes stoul throw, which ends the test rather than skipping the case.
std::u32string CodePoints(const std::string& hex) {
  std::u32string out;
  std::istringstream in(hex);
  std::string word;
  while (in >> word) out.push_back(static_cast<char32_t>(std::stoul(word, nullptr, 16)));
  return out;
}

// The reverse of CodePoints, for failure messages: at least four digits each, with a space before
// every one but the first. The buffer holds the space, up to eight digits and the terminator.
std::string Hex(const std::u32string& s) {
  std::string out;
  char buf[16];
  for (char32_t c : s) {
    std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

// ---- BidiCharacterTest.txt -----------------------------------------------------------------

struct BidiCase {
  // Counted from 1, comment lines included, so a failure message points straight at the row in the
  // file.
  int line;
  std::string section;  // the comment line heading the case's group
  std::u32string text;
  TextDirection direction;
  int paragraphLevel;
  std::vector<int> levels;  // -1: removed
  // Indexes into text, from left to right as displayed; removed characters do not appear, so it
  // can be shorter than levels.
  std::vector<int> order;
};

std::vector<BidiCase> ReadBidiCases() {
  std::vector<BidiCase> cases;
  std::ifstream in(kBidiFile);
  std::string row, section;
  for (int number = 1; std::getline(in, row); ++number) {
    // The latest comment line with any words in it names the group; a bare "#" row leaves the name
    // as it was. Of a heading several lines long only the last line is kept, and that is the line
    // an Exception's section has to match.
    if (row.size() > 2 && row[0] == '#' && row.find_first_not_of("# ") != std::string::npos) section = row;
    if (row.empty() || row[0] == '#') continue;
    const auto f = Split(row, ';');
    // Guarantees that f[0] to f[4] exist for the reads below.
    if (f.size() < 5) continue;
    BidiCase c{number, section, CodePoints(f[0]), TextDirection::Auto, std::stoi(f[2]), {}, {}};
    c.direction = f[1] == "0"   ? TextDirection::LeftToRight
                  : f[1] == "1" ? TextDirection::RightToLeft
                                : TextDirection::Auto;
    std::istringstream levels(f[3]), order(f[4]);
    // Levels are never negative, so -1 can stand for the file's "x" and the list keeps one entry
    // per character.
    for (std::string w; levels >> w;) c.levels.push_back(w == "x" ? -1 : std::stoi(w));
    for (int i; order >> i;) c.order.push_back(i);
    cases.push_back(std::move(c));
  }
  return cases;
}

// The cases where ICU 72 answers otherwise than the file, by the group they stand in, with how
// many there are: every other case must pass, and each group must fail exactly so often (a group
// that starts passing, or a new failure, shows).
struct Exception {
  // Compared with starts_with, so the beginning of a heading is enough. Several entries let one
  // reason cover cases that stand under different headings.
  std::vector<std::string> sections;  // the starts of the comment lines heading the group
  int count;
  const char* reason;
};
// The counts are exact, not upper limits. After a change of ICU or of the bidi code, an entry has
// to be adjusted or removed to match what the run prints.
const Exception kBidiExceptions[] = {
    {{"# Explicit directional overrides applied to isolates tightly flanked by embeddings"},
     4,
     "an isolate right after the PDF that ends an embedding inside an override: ICU 72 does not give "
     "the isolate initiator and its PDI the override's direction (the Unicode 8.0 clarification of X5a-X5c)"},
    {{"# Explicit directional overrides applied to paired brackets"},
     16,
     "ICU 72 pairs brackets whose direction an override has fixed (N0 under an override, Unicode 8.0)"},
    {{"# Nonspacing marks applied to paired brackets"},
     6,
     "ICU 72 leaves a mark after a bracket that N0 resolved at the mark's own level, where Unicode 8.0 "
     "gives it the bracket's direction"},
    {{"# These test cases first test a combining mark following a ZWJ",
      "# Then a combining mark following a ZWJ", "# not block the identification of the combining mark"},
     3,
     "the same rule for a mark after a ZWJ (and a ZWSP) after a bracket"},
    {{"# a ( ( ... ( b ) ) ... ) with 62, 63, and 64 nested bracket pairs"},
     1,
     "64 nested bracket pairs: past the 63 pairs BD16 keeps, ICU 72 goes on pairing"},
};
constexpr const char* kUnidirectional =
    "text of one direction only: ICU gives every character the paragraph's level instead of the "
    "deeper even (or odd) level of an embedding; the visual order is the file's";

// Puts each case in one of four bins: passed, excepted by its heading, differing only in the depth
// of a one-direction text, or failed. Only the last reports at once; the two middle bins are
// counted and checked at the end.
TEST(UnicodeConformance, EveryBidiCharacterTestCaseGetsItsLevelsAndVisualOrder) {
  const auto cases = ReadBidiCases();
  // ASSERT rather than EXPECT: without the file the counts at the end would all be wrong too, and
  // would hide the real cause.
  ASSERT_GT(cases.size(), 90000u) << kBidiFile << " is missing or cut short (Debian's unicode-data)";
  // One object resolves every case in turn, so anything Resolve left over from the previous
  // paragraph would show as a wrong level here.
  text::BidiParagraph bidi;
  std::vector<uint8_t> levels;
  int passed = 0, unidirectional = 0;
  std::map<const Exception*, int> excepted;
  for (const BidiCase& c : cases) {
    bidi.Resolve(c.text, c.direction);
    // The whole paragraph is taken as a single line, as the file's expected levels assume.
    bidi.LineLevels(0, c.text.size(), levels);
    std::vector<int> got(levels.begin(), levels.end());
    // Brings our marker for removed characters to the file's -1. Only the copy is changed:
    // VisualOrder below needs the levels with kRemovedLevel still in them.
    for (int& l : got)
      if (l == text::kRemovedLevel) l = -1;
    const auto order = text::VisualOrder(levels);
    if (bidi.ParagraphLevel() == c.paragraphLevel && got == c.levels && order == c.order) {
      ++passed;
      continue;
    }
    const Exception* exception = nullptr;
    // The heading alone decides here, not the kind of mismatch. A new error inside a listed group
    // is therefore noticed only through that group's count.
    for (const Exception& e : kBidiExceptions)
      for (const std::string& section : e.sections)
        if (c.section.starts_with(section)) exception = &e;
    if (exception) {
      ++excepted[exception];
      continue;
    }
    // Levels that differ only by an even step where neither side has a level of the other parity.
    bool sameParity = order == c.order && bidi.ParagraphLevel() == c.paragraphLevel;
    std::set<int> parities;
    // The order and the paragraph level must already agree; then each level is compared by parity,
    // which is the direction. Expected 2 2 against 0 0 passes this loop, expected 2 2 against 1 1
    // does not.
    for (std::size_t i = 0; sameParity && i < got.size(); ++i) {
      if (c.levels[i] < 0) continue;
      // A character the file keeps but we removed has -1 here and must not count as a match.
      sameParity = got[i] >= 0 && got[i] % 2 == c.levels[i] % 2;
      parities.insert(got[i] % 2);
    }
    // Exactly one parity means text of one direction. With both present, as in levels 0 and 1, a
    // wrong depth is a real failure; with none, every character was removed and there is nothing
    // to excuse.
    if (sameParity && parities.size() == 1) {
      ++unidirectional;
      continue;
    }
    std::string g;
    for (int l : got) g += std::to_string(l) + " ";
    g += "| ";
    for (int i : order) g += std::to_string(i) + " ";
    ADD_FAILURE() << "line " << c.line << ": " << Hex(c.text) << ": levels and order " << g;
  }
  // The last figure is everything that did not pass, so it also includes the one-direction cases
  // and any failures reported above.
  std::printf("BidiCharacterTest.txt: %zu cases, %d pass, %zu excepted:\n", cases.size(), passed,
              cases.size() - passed);
  for (const Exception& e : kBidiExceptions) {
    // Indexing the map creates a zero for a group that was never hit, and the check below then
    // fails because the table expects more.
    std::printf("  %d: %s\n", excepted[&e], e.reason);
    EXPECT_EQ(excepted[&e], e.count) << e.reason;
  }
  std::printf("  %d: %s\n", unidirectional, kUnidirectional);
  EXPECT_EQ(unidirectional, 1);
}

// ---- LineBreakTest.txt ---------------------------------------------------------------------

struct BreakCase {
  int line;
  std::u32string text;
  std::vector<std::size_t> breaks;  // positions 1..size where "÷" stands
};

// A row such as "× 0023 × 0023 ÷ # ..." becomes a text of two characters with breaks {2}. Rows
// with nothing before the "#" are skipped but still counted in the line number.
std::vector<BreakCase> ReadBreakCases() {
  std::vector<BreakCase> cases;
  std::ifstream in(kLineBreakFile);
  std::string row;
  for (int number = 1; std::getline(in, row); ++number) {
    // Without a "#" find gives npos, and substr then takes the whole row.
    const std::string body = row.substr(0, row.find('#'));
    if (body.find_first_not_of(" \t") == std::string::npos) continue;
    BreakCase c{number, {}, {}};
    std::istringstream words(body);
    for (std::string w; words >> w;) {
      if (w == "\u00F7") {
        // The position is the number of characters read so far. A mark before the first character
        // would be position 0, which is not a break between lines and is left out.
        if (!c.text.empty()) c.breaks.push_back(c.text.size());
      } else if (w != "\u00D7") {
        c.text.push_back(static_cast<char32_t>(std::stoul(w, nullptr, 16)));
      }
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

// The character's own class from ICU's data, before any line-break rule has changed it; the
// exceptions below test on it.
ULineBreak ClassOf(char32_t c) {
  return static_cast<ULineBreak>(u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK));
}

// Where ICU 72's line rules, tailored as UAX #14 allows, differ from the file's untailored ones.
// Each says whether a break position where the two differ is its doing.
struct BreakException {
  const char* reason;
  // A plain function pointer, so the lambdas in the table may not capture anything. Position p
  // lies between text[p - 1] and text[p], and can equal the text's size.
  bool (*explains)(const std::u32string& text, std::size_t position);
  int count;
};
const BreakException kBreakExceptions[] = {
    {"a hyphen that begins the text stays with the letter after it (ICU's rule LB 20.09: \"-foo\")",
     [](const std::u32string& t, std::size_t p) {
       // The end of the first character with its marks: a hyphen, one combining mark and a letter
       // give 2. Only a difference at exactly that position is excused.
       std::size_t end = 1;
       while (end < t.size() && ClassOf(t[end]) == U_LB_COMBINING_MARK) ++end;
       return ClassOf(t[0]) == U_LB_HYPHEN && p == end;
     },
     8},
    {"a '.' or ',' before a digit begins a number (ICU's LB25 by UAX #14's regular expression for "
     "numbers: \".35\"), so ICU breaks before it, not after",
     [](const std::u32string& t, std::size_t p) {
       // An IS at i, its marks, then a digit.
       auto numberStart = [&](std::size_t i) {
         // The position asked about can be the end of the text, where there is no character to
         // look at.
         if (i >= t.size() || ClassOf(t[i]) != U_LB_INFIX_NUMERIC) return false;
         // The increment in the condition first steps over the sign and then over each mark, so
         // the body has nothing to do.
         while (++i < t.size() && ClassOf(t[i]) == U_LB_COMBINING_MARK) {
         }
         return i < t.size() && ClassOf(t[i]) == U_LB_NUMERIC;
       };
       std::size_t before = p;  // where the character ending at p begins, past its marks
       while (before > 0 && ClassOf(t[before - 1]) == U_LB_COMBINING_MARK) --before;
       // One such number makes two positions differ, and both must be explained. In " .3" ICU
       // breaks at 1, before the sign (the second test), and the file at 2, after it (the first
       // test). Checking before >= 1 keeps the unsigned subtraction from wrapping.
       return (before >= 1 && numberStart(before - 1)) || numberStart(p);
     },
     14},
};

// Works like the bidi test, but excuses a case by its characters at the differing positions
// instead of by a heading.
TEST(UnicodeConformance, EveryLineBreakTestCaseBreaksWhereTheFileSays) {
  const auto cases = ReadBreakCases();
  ASSERT_GT(cases.size(), 7000u) << kLineBreakFile << " is missing or cut short (Debian's unicode-data)";
  text::TextBreaks breaks;
  std::vector<std::size_t> got;
  int passed = 0;
  std::map<const BreakException*, int> excepted;
  for (const BreakCase& c : cases) {
    breaks.LineBreaks(c.text, got);
    if (got == c.breaks) {
      ++passed;
      continue;
    }
    std::vector<std::size_t> differ;
    // Collects the positions only one side has: {1, 4} against {2, 4} gives {1, 2}. Both lists
    // must be in ascending order; the file's are, because the text only grows while it is read.
    std::set_symmetric_difference(got.begin(), got.end(), c.breaks.begin(), c.breaks.end(),
                                  std::back_inserter(differ));
    const BreakException* exception = nullptr;
    for (const BreakException& e : kBreakExceptions) {
      bool all = true;
      // One exception has to explain every differing position. A case with one unexplained
      // position, or one needing two different reasons, is a failure.
      for (std::size_t p : differ) all = all && e.explains(c.text, p);
      if (all) exception = &e;
    }
    if (exception) {
      ++excepted[exception];
      continue;
    }
    std::string g, w;
    for (auto b : got) g += std::to_string(b) + " ";
    for (auto b : c.breaks) w += std::to_string(b) + " ";
    ADD_FAILURE() << "line " << c.line << ": " << Hex(c.text) << ": breaks " << g << "where the file has "
                  << w;
  }
  std::printf("LineBreakTest.txt: %zu cases, %d pass, %zu excepted:\n", cases.size(), passed,
              cases.size() - passed);
  for (const BreakException& e : kBreakExceptions) {
    std::printf("  %d: %s\n", excepted[&e], e.reason);
    EXPECT_EQ(excepted[&e], e.count) << e.reason;
  }
}

// ---- The smaller facts -------------------------------------------------------------------

TEST(TextLayout, Utf8DecodesWholeCharactersAndEachBadByteAsAReplacement) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u32string want;
  };
  // E4 B8 AD is one character, but cut to E4 B8 it gives two replacements, one for each byte and
  // not one for the broken sequence. The overlong, surrogate and out-of-range forms follow the
  // same count.
  const Case cases[] = {
      {"one to four bytes", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", U"a\u00E9\u4E2D\U0001F600"},
      {"a cut sequence at the end", "a\xE4\xB8", U"a\uFFFD\uFFFD"},
      {"an overlong form", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a stray continuation byte", "\x80z", U"\uFFFDz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u32string got;
    text::DecodeUtf8(c.utf8, got);
    EXPECT_EQ(got, c.want);
    // A replacement character encodes to its own three bytes, not to the bad byte it stands for,
    // so only well-formed input can be compared on the way back.
    if (got.find(U'\uFFFD') != std::u32string::npos) continue;
    std::string back;
    for (char32_t cp : got) text::AppendUtf8(back, cp);
    EXPECT_EQ(back, c.utf8);
  }
}

TEST(TextLayout, ALineOfAParagraphEndsInItsParagraphsDirection) {
  // Hebrew with a Latin word in the middle, cut into two lines after the space that follows it.
  const std::u32string par = U"\u05D0\u05D1 abc \u05D2\u05D3";
  text::BidiParagraph bidi;
  bidi.Resolve(par, TextDirection::Auto);
  // The first strong letter is Hebrew, which makes the paragraph right to left.
  EXPECT_EQ(bidi.ParagraphLevel(), 1);
  EXPECT_FALSE(bidi.Uniform());
  std::vector<uint8_t> levels;
  bidi.LineLevels(0, 7, levels);                                   // "אב abc "
  EXPECT_EQ(levels, (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 1}));  // the space ending it: level 1
  // Read from the left: the space that ends the line, then "abc" in its own order, then the middle
  // space and the Hebrew letters reversed. At level 2 the space would have stood beside the Latin
  // word.
  EXPECT_EQ(text::VisualOrder(levels), (std::vector<int>{6, 3, 4, 5, 2, 1, 0}));
  bidi.LineLevels(7, par.size(), levels);
  EXPECT_EQ(levels, (std::vector<uint8_t>{1, 1}));
  // The caller's direction wins over the text's own.
  bidi.Resolve(par, TextDirection::LeftToRight);
  EXPECT_EQ(bidi.ParagraphLevel(), 0);
  // Neither strong letter nor a caller's choice: left to right.
  bidi.Resolve(U"123 ...", TextDirection::Auto);
  EXPECT_EQ(bidi.ParagraphLevel(), 0);
  // Digits and full stops all end at level 0 here, so nothing needs reordering.
  EXPECT_TRUE(bidi.Uniform());
  // One direction throughout, but with an embedding control: its levels must be asked.
  bidi.Resolve(U"ab\u202Acd\u202C", TextDirection::Auto);
  EXPECT_FALSE(bidi.Uniform());
  bidi.LineLevels(0, 6, levels);
  // Positions 2 and 5 hold the embedding control and the one that ends it; they keep their places
  // in the list so that indexes still match the text.
  EXPECT_EQ(levels[2], text::kRemovedLevel);
  EXPECT_EQ(levels[5], text::kRemovedLevel);
  // An empty range has to clear the six levels left from the call above.
  bidi.LineLevels(0, 0, levels);
  EXPECT_TRUE(levels.empty());
}

TEST(TextLayout, CharactersEndAfterTheirMarksJoinersAndSyllables) {
  struct Case {
    const char* name;
    std::u32string text;
    std::vector<std::size_t> ends;
  };
  // Ends count code points, not bytes: "e" with two marks ends at 3 and the "x" at 4. Regional
  // indicators pair up from the start, so four of them make two flags, and a new leading jamo
  // starts the next syllable.
  const Case cases[] = {
      {"a letter with two marks", U"e\u0301\u0323x", {3, 4}},
      {"an emoji family joined by ZWJ", U"\U0001F468\u200D\U0001F469\u200D\U0001F467!", {5, 6}},
      {"a Hangul syllable of jamo", U"\u1100\u1161\u11A8\u1100", {3, 4}},
      {"a flag of two regional indicators", U"\U0001F1EF\U0001F1F5\U0001F1EB\U0001F1F7", {2, 4}},
      {"Arabic with its vowel marks", U"\u0628\u064E\u0627", {2, 3}},
  };
  text::TextBreaks breaks;
  std::vector<std::size_t> got;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    breaks.CharacterEnds(c.text, got);
    EXPECT_EQ(got, c.ends);
  }
  // The vector still holds the last case's ends, so this also checks that the call empties it.
  breaks.CharacterEnds(U"", got);
  EXPECT_TRUE(got.empty());
}

TEST(TextLayout, CharacterPropertiesTheEngineAsks) {
  struct Case {
    char32_t c;
    bool strong, ignorable, wrapSpace;
    // The character itself when it has no mirror image.
    char32_t mirrored;
    const char* script;
  };
  const Case cases[] = {
      {U'a', true, false, false, U'a', "Latn"},
      {U'\u05D0', true, false, false, U'\u05D0', "Hebr"},
      {U'\u0627', true, false, false, U'\u0627', "Arab"},
      {U'5', false, false, false, U'5', nullptr},
      {U'(', false, false, false, U')', nullptr},
      {U'\u00AB', false, false, false, U'\u00BB', nullptr},
      {U' ', false, false, true, U' ', nullptr},
      {U'\u3000', false, false, true, U'\u3000', nullptr},   // the ideographic space
      {U'\u00A0', false, false, false, U'\u00A0', nullptr},  // a no-break space glues
      {U'\u200B', false, true, true, U'\u200B', nullptr},    // the zero-width space
      {U'\u200D', false, true, false, U'\u200D', nullptr},   // the zero-width joiner
      {U'\u202E', false, true, false, U'\u202E', nullptr},   // right-to-left override
      {U'\u0301', false, false, false, U'\u0301', nullptr},  // a mark takes its letter's script
      {U'\u304B', true, false, false, U'\u304B', "Hira"},
      {U'\u4E2D', true, false, false, U'\u4E2D', "Hani"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(std::u32string(1, c.c)));
    EXPECT_EQ(text::IsStrong(c.c), c.strong);
    EXPECT_EQ(text::IsIgnorable(c.c), c.ignorable);
    EXPECT_EQ(text::IsWrapSpace(c.c), c.wrapSpace);
    EXPECT_EQ(text::Mirrored(c.c), c.mirrored);
    // A null script is turned into an empty string on both sides, since a std::string cannot be
    // built from a null pointer.
    EXPECT_EQ(c.script ? std::string(c.script) : "",
              text::ScriptOf(c.c) ? std::string(text::ScriptOf(c.c)) : "");
  }
  EXPECT_EQ(text::LocaleOf("Japanese"), "ja");
  EXPECT_EQ(text::LocaleOf("ChineseTraditional"), "zh_Hant");
  // An unknown language name gives an empty locale, not a default language.
  EXPECT_EQ(text::LocaleOf("Klingon"), "");
}

}  // namespace
