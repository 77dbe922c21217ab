// The SDL_ttf text engine: sizes that agree with the drawing, font fallback over the game's 13
// languages, Arabic shaping and direction, wrapping, alignment, outlines and missing fonts.
#include "platform/sdl_text_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using toolkit::AlignH;
using toolkit::Bitmap;
using toolkit::BitmapPtr;
using toolkit::Color;
using toolkit::TextRequest;
using toolkit::TextRun;

constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

// One engine on the default fonts for the whole suite: opening the CJK collection is not free.
SdlTextEngine& Engine() {
  // Built on the first call and kept until the process ends, so font cache and open files carry
  // over from one test to the next. Tests that need a particular font chain or a fresh state build
  // an engine of their own.
  static SdlTextEngine engine;
  return engine;
}

// The regular face that heads the default chain; at() throws on an empty list instead of reading
// past it. Paired with no other font it gives the Latin-only engines used below.
std::string NotoSans() {
  return SdlTextEngine::DefaultFontFiles().at(0).regular;
}

// One white run is enough for most tests, and white passes neither Reddish nor Bluish, so such
// text never counts as coloured ink. Callers set wrapping, language or outline on the returned
// request.
TextRequest Text(std::string text, float size = 24) {
  TextRequest r;
  r.runs.push_back({std::move(text), size, kWhite});
  return r;
}

// Where a bitmap has ink (alpha over half), optionally only pixels of one colour.
struct Ink {
  // The box starts inside out, so the first pixel found sets all four edges through min and max.
  // Without ink it stays that way, and a check such as y0 > 0 would pass on nothing; the box means
  // something only when count is above zero.
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  long count = 0;
  double sumX = 0;
  // With no ink this is -1, left of every column, rather than a division by zero.
  double centreX() const { return count ? sumX / count : -1; }
};

// Rows run from rowFrom up to but not including rowTo, clamped to the bitmap, so the defaults
// cover it all. An empty keep takes every pixel that passes the alpha test.
Ink InkOf(const Bitmap& b, std::function<bool(Color)> keep = {}, int rowFrom = 0, int rowTo = INT32_MAX) {
  Ink ink;
  for (int y = std::max(0, rowFrom); y < std::min(b.height(), rowTo); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      const Color c = b.At(x, y);
      // Alpha 128 is still skipped and 129 is the first to count, which drops the faint rim of
      // antialiased glyphs. The filter runs after this test, so it can narrow the choice but never
      // let a fainter pixel in.
      if (c.a <= 128 || (keep && !keep(c))) continue;
      ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
      ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
      ++ink.count;
      ink.sumX += x;
    }
  }
  return ink;
}

// Reddish and Bluish can't both hold: one needs blue below 100, the other above 160. White and the
// blends between the two colours fail both, so a run's box isn't widened by its neighbours.
bool Reddish(Color c) {
  return c.r > 160 && c.b < 100;
}
bool Bluish(Color c) {
  return c.b > 160 && c.r < 100;
}

// The 13 languages of the game, one sentence each, with the language key that picks the CJK face.
struct Sample {
  const char* language;
  const char* text;
};
// The key goes along with the text, both to CountMissingGlyphs and into TextRequest::language, so
// each sentence is tried with the face its own language would get.
constexpr Sample kSamples[] = {
    {"English", "Tap two tiles to swap them!"},
    {"ChineseSimplified", "点击两个方块即可交换它们。"},
    {"ChineseTraditional", "點擊兩個方塊即可交換它們。"},
    {"Russian", "Нажмите на две плитки, чтобы поменять их местами."},
    {"French", "Touchez deux tuiles pour les échanger, c'est déjà gagné !"},
    {"Spanish", "¿Listo? Toca dos fichas para intercambiarlas."},
    {"Japanese", "二つのタイルをタップして入れ替えよう。"},
    {"Arabic", "انقر على مربعين لتبديلهما، لديك 5 محاولات."},
    {"Korean", "두 타일을 눌러 위치를 바꾸세요."},
    {"Portuguese", "Toque em duas peças para trocá-las não é difícil."},
    {"German", "Tippe auf zwei Steine, um sie zu tauschen. Größer!"},
    {"Indonesian", "Ketuk dua ubin untuk menukar posisinya."},
    {"Vietnamese", "Chạm vào hai ô để đổi chỗ. Ễ Ấ Ộ Ỗ Ữ Ặ ỡ ự"},
};

TEST(SdlTextEngine, RenderedBitmapIsTheMeasuredSizeTimesTheScale) {
  std::vector<TextRequest> requests;
  requests.push_back(Text("Level 12"));
  requests.push_back(Text("A long sentence that has to wrap over a few lines of text", 20));
  requests.back().maxWidth = 150;
  requests.back().align = AlignH::Center;
  // A fractional size and outline give measures that need not be whole, which is where the
  // rounding checked below matters.
  requests.push_back(Text("Outlined", 31.5f));
  requests.back().outline = 1.3f;
  requests.push_back(Text("انقر على مربعين لتبديلهما"));
  requests.push_back(Text("点击两个方块即可交换它们。", 22));
  requests.back().maxWidth = 100;
  TextRequest runs;
  // The line break sits inside the second run, so "Best" starts a new line without a run boundary
  // causing it, and the first line mixes sizes 18 and 40.
  runs.runs = {{"Score ", 18, kWhite}, {"1200\n", 40, kRed}, {"Best", 25, kBlue}};
  runs.bold = true;
  runs.lineSpacing = 7;
  requests.push_back(runs);

  for (std::size_t i = 0; i < requests.size(); ++i) {
    const auto size = Engine().Measure(requests[i]);
    ASSERT_GT(size.width, 0) << i;
    ASSERT_GT(size.height, 0) << i;
    // The measure is unscaled and is rounded up once, after the multiplication. A width of 100.3
    // at 2.5 is 250.75 and gives 251 pixels; rounding it first would give 101 * 2.5 = 252.5 and so
    // 253.
    for (float scale : {1.0f, 2.5f, 0.75f}) {
      SCOPED_TRACE(testing::Message() << "request " << i << " at scale " << scale);
      const BitmapPtr b = Engine().Render(requests[i], scale);
      ASSERT_TRUE(b);
      EXPECT_EQ(b->width(), static_cast<int>(std::ceil(size.width * scale)));
      EXPECT_EQ(b->height(), static_cast<int>(std::ceil(size.height * scale)));
      EXPECT_GT(InkOf(*b).count, 0);
    }
  }
}

TEST(SdlTextEngine, EveryLanguageSampleIsDrawnWholeWithSomeFontOfTheChain) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.language);
    // Regular and bold are counted separately because bold text can come from other files, which
    // may cover fewer characters.
    EXPECT_EQ(Engine().CountMissingGlyphs(s.text, s.language), 0);
    EXPECT_EQ(Engine().CountMissingGlyphs(s.text, s.language, /*bold=*/true), 0);
    TextRequest r = Text(s.text, 28);
    r.language = s.language;
    const BitmapPtr b = Engine().Render(r, 1.5f);
    ASSERT_TRUE(b);
    // Nothing cut off: no solid ink on the bitmap's edges (stacked Vietnamese marks, Arabic
    // descenders, CJK punctuation).
    const Ink ink = InkOf(*b, [](Color c) { return c.a == 255; });
    ASSERT_GT(ink.count, 0);
    // The filter above keeps fully opaque pixels, so a soft antialiased pixel may touch the edge,
    // while a stroke sliced off there would leave solid ones and fail.
    EXPECT_GT(ink.y0, 0);
    EXPECT_LT(ink.y1, b->height() - 1);
    EXPECT_LT(ink.x1, b->width() - 1);
  }
}

TEST(SdlTextEngine, CharactersNoFontHasAreCounted) {
  // The count is not vacuous: a Latin-only chain lacks the CJK and Arabic letters.
  SdlTextEngine latinOnly({{NotoSans(), ""}});
  // Each of the six characters counts once, since none of them is in the Latin font.
  EXPECT_EQ(latinOnly.CountMissingGlyphs("二つのタイル", "Japanese"), 6);
  // The three Latin letters and the space are found; the five Arabic letters are what is left.
  EXPECT_EQ(latinOnly.CountMissingGlyphs("abc مرحبا", "Arabic"), 5);
  // Line breaks, tabs and zero-width spaces draw nothing, so they must not count as missing even
  // where a font has no glyph for them.
  EXPECT_EQ(latinOnly.CountMissingGlyphs("Line one\nline two\t\u200b"), 0);
  // A private-use character is in no font at all.
  EXPECT_EQ(Engine().CountMissingGlyphs("A\U000F0001B"), 1);
}

TEST(SdlTextEngine, ArabicIsJoinedByTheShaper) {
  // Without shaping the letters would keep their isolated forms and the width comparison below
  // would say nothing, so the test stops here.
  ASSERT_TRUE(Engine().ShapesArabic()) << "SDL_ttf here does not shape with HarfBuzz";
  const std::string word = "سلام";
  float isolated = 0;
  // Joined letters are narrower than isolated ones, and lam with alef becomes a single ligature.
  // If the four letters alone add up to 100, the word must stay below 90; merely placing them side
  // by side would give about 100.
  for (const char* letter : {"س", "ل", "ا", "م"}) isolated += Engine().Measure(Text(letter, 40)).width;
  EXPECT_LT(Engine().Measure(Text(word, 40)).width, 0.9f * isolated);
}

// A paragraph reads in the direction of its first strong letter unless the request fixes one;
// within it, numbers and Latin words read left to right, Arabic and Hebrew right to left.
TEST(SdlTextEngine, ParagraphsReadInTheirOwnDirectionWithNumbersAndLatinLeftToRight) {
  // The red and blue runs are the two pieces whose order is compared; white runs are context that
  // the colour filters ignore. Direction stays Auto unless a case fixes it.
  struct Case {
    const char* name;
    std::vector<TextRun> runs;
    bool redRightOfBlue;
    toolkit::TextDirection direction = toolkit::TextDirection::Auto;
  };
  // Words and numbers are split over several runs on purpose: the order has to be worked out over
  // the whole paragraph, not run by run. In "12" with a red 1 and a blue 2, the 1 must end up on
  // the left although the sentence around it runs right to left.
  const Case cases[] = {
      {"Latin reads left to right", {{"Hello", 30, kRed}, {" world", 30, kBlue}}, false},
      {"Arabic reads right to left", {{"مرحبا", 30, kRed}, {" بكم", 30, kBlue}}, true},
      {"a number in Arabic reads left to right",
       {{"لديك ", 30, kWhite}, {"1", 30, kRed}, {"2", 30, kBlue}, {" محاولات", 30, kWhite}},
       false},
      {"a clock or a fraction in Arabic reads left to right, its separator with it",
       {{"04", 30, kRed}, {":", 30, kWhite}, {"55", 30, kBlue}, {"يمكنك استلام مكافأة", 30, kWhite}},
       false},
      {"a count over a total in Arabic reads left to right",
       {{"لديك ", 30, kWhite}, {"3", 30, kRed}, {"/", 30, kWhite}, {"5", 30, kBlue}, {" أرواح", 30, kWhite}},
       false},
      {"a Latin word in Arabic reads left to right",
       {{"العب ", 30, kWhite}, {"Pel", 30, kRed}, {"mora", 30, kBlue}, {" الآن مع أصدقائك", 30, kWhite}},
       false},
      {"an Arabic phrase in Latin text keeps right to left order",
       {{"Say ", 30, kWhite}, {"مرحبا", 30, kRed}, {" بكم", 30, kBlue}, {" to your friends", 30, kWhite}},
       true},
      {"a paragraph opening with a Latin word reads left to right, however much Arabic follows",
       {{"Pelmora", 30, kRed}, {" لعبة رائعة جدا مع أصدقائك", 30, kBlue}},
       false},
      {"a paragraph opening with an Arabic word reads right to left, however much Latin follows",
       {{"مرحبا", 30, kRed}, {" Hello to all of my friends", 30, kBlue}},
       true},
      {"a number in Hebrew stands where the sentence puts it, right of the words after it",
       {{"יש לך ", 30, kWhite}, {"12", 30, kRed}, {" חיים", 30, kBlue}},
       true},
      {"a Latin word with a number in Arabic reads left to right as one",
       {{"العب ", 30, kWhite}, {"Pelmora", 30, kRed}, {" 3", 30, kBlue}, {" مرات", 30, kWhite}},
       false},
      {"a number opening a Hebrew sentence stays left to right",
       {{"3", 30, kRed}, {"5", 30, kBlue}, {" נקודות לשלב הבא", 30, kWhite}},
       false},
      {"a right-to-left override turns Latin letters around",
       {{"\u202E", 30, kWhite}, {"Pel", 30, kRed}, {"mora", 30, kBlue}, {"\u202C", 30, kWhite}},
       true},
      {"a left-to-right isolate keeps a Latin name and its number in order inside Arabic",
       {{"\u0627\u0644\u0644\u0627\u0639\u0628 \u2066", 30, kWhite},
        {"Ana", 30, kRed},
        {" 2\u2069", 30, kBlue},
        {" \u0641\u0627\u0632", 30, kWhite}},
       false},
      {"a fixed right-to-left direction puts Latin text's closing mark on its left",
       {{"Hello", 30, kRed}, {"!", 30, kBlue}},
       true,
       toolkit::TextDirection::RightToLeft},
      {"a fixed left-to-right direction puts an Arabic word's full stop on its right",
       {{"مرحبا", 30, kBlue}, {".", 30, kRed}},
       true,
       toolkit::TextDirection::LeftToRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextRequest r;
    r.runs = c.runs;
    r.direction = c.direction;
    const BitmapPtr b = Engine().Render(r, 1);
    ASSERT_TRUE(b);
    // Both boxes come from the same bitmap, so their columns can be compared directly.
    const Ink red = InkOf(*b, Reddish), blue = InkOf(*b, Bluish);
    ASSERT_GT(red.count, 0);
    ASSERT_GT(blue.count, 0);
    // The boxes may not even overlap. Red in columns 40 to 60 and blue in 5 to 30 passes the first
    // branch, as 40 > 30; a blue reaching column 45 would fail it.
    if (c.redRightOfBlue)
      EXPECT_GT(red.x0, blue.x1);
    else
      EXPECT_LT(red.x1, blue.x0);
  }
  // The Latin word sits between the Arabic words around it: the words before it on its right,
  // those after it on its left.
  TextRequest r;
  r.runs = {{"العب ", 30, kRed}, {"Pelmora", 30, kBlue}, {" الآن مع أصدقائك", 30, kWhite}};
  const BitmapPtr b = Engine().Render(r, 1);
  ASSERT_TRUE(b);
  const Ink before = InkOf(*b, Reddish), latin = InkOf(*b, Bluish);
  // All three channels must be high, which leaves out the red and blue runs and picks the white
  // words after the Latin one.
  const Ink after = InkOf(*b, [](Color c) { return c.r > 200 && c.g > 200 && c.b > 200; });
  EXPECT_GT(before.x0, latin.x1);
  EXPECT_LT(after.x1, latin.x0);
}

// Undoes the wrapping: the glue goes between lines but not before the first, so the result equals
// the source text exactly when the breaks dropped nothing but the glue. No lines give an empty
// string.
std::string Join(const std::vector<std::string>& lines, const std::string& glue) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? glue : "") + lines[i];
  return out;
}

TEST(SdlTextEngine, LinesWrapAtSpacesAndBetweenCjkCharactersWithinTheWidth) {
  struct Case {
    const char* name;
    const char* text;
    const char* language;
    float maxWidth;  // or, when 0, just wider than `widthOf`
    const char* widthOf;
    const char* glue;  // what the wrap points dropped between the lines
    std::size_t minLines;
    const char* keepWhole;  // a word no line break may cut
  };
  // The least line counts are lower bounds, since the exact number depends on the widths of the
  // fonts in use.
  const Case cases[] = {
      {"English at spaces", "Match three tiles of the same colour in a row to clear them and score points",
       "English", 220, nullptr, " ", 4, "colour"},
      {"Vietnamese at spaces", "Ghép ba ô cùng màu thành một hàng để xóa chúng và ghi điểm", "Vietnamese",
       200, nullptr, " ", 3, nullptr},
      {"Chinese between characters", "只要三个相同的方块连成一线，它们就会消失，你就能得分！",
       "ChineseSimplified", 150, nullptr, "", 3, nullptr},
      {"Japanese between characters", "同じ色のタイルを三つ並べると消えて、ポイントがもらえます。",
       "Japanese", 160, nullptr, "", 3, nullptr},
      {"Korean between characters", "같은색타일세개를한줄로맞추면사라지고점수를얻습니다", "Korean", 150,
       nullptr, "", 3, nullptr},
      {"closing punctuation never starts a line", "一二三四五六七。八九十", "ChineseSimplified", 0,
       "一二三四五六七", "", 2, nullptr},
      {"a Latin word in Chinese goes whole to the next line", "一二三四五Pelmora六七八九",
       "ChineseSimplified", 0, "一二三四五Pel", "", 2, "Pelmora"},
      {"a word wider than the line is cut", "Supercalifragilisticexpialidocious", "English", 90, nullptr, "",
       3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextRequest r = Text(c.text);
    r.language = c.language;
    // The half unit lets the widthOf text itself fit, but not a further full character. For
    // "一二三四五六七" the full stop would be eighth and start the next line, so the break has to move
    // back and take 七 with it. In the Pelmora case "Pel" would still fit, which tempts the wrapper
    // to cut the word.
    r.maxWidth = c.widthOf ? Engine().Measure(Text(c.widthOf)).width + 0.5f : c.maxWidth;
    const auto lines = Engine().LineTexts(r);
    EXPECT_GE(lines.size(), c.minLines);
    // Nothing lost, nothing added; with spaces as glue, no word was cut in two.
    EXPECT_EQ(Join(lines, c.glue), c.text);
    const auto size = Engine().Measure(r);
    EXPECT_LE(size.width, r.maxWidth);
    const float oneLine = Engine().Measure(Text(lines.at(0))).height;
    // A lower bound again: a line that draws on a taller fallback font may be higher than the
    // first one.
    EXPECT_GE(size.height, oneLine * lines.size());
    bool wholeSeen = !c.keepWhole;
    for (const std::string& line : lines) {
      EXPECT_FALSE(line.empty());
      EXPECT_LE(Engine().Measure(Text(line)).width, r.maxWidth) << line;
      // rfind from position 0 can match only at the very start of the line, so this tests the
      // prefix without searching the rest.
      for (const char* closing : {"，", "。", "、", "！", "ー"})
        EXPECT_NE(line.rfind(closing, 0), 0u) << line;
      // When there is no word to keep, wholeSeen starts out true and the short circuit keeps the
      // null pointer away from find.
      wholeSeen = wholeSeen || line.find(c.keepWhole) != std::string::npos;
    }
    EXPECT_TRUE(wholeSeen) << c.keepWhole;
  }
}

TEST(SdlTextEngine, ACutWordFillsEachLineAndKeepsMarksWithTheirLetters) {
  // "e" with a combining acute, again and again: no line may start with a lone mark.
  std::string word;
  // Gives x, é, é, x, é, é and so on, 20 plain and 40 marked letters without a space, so the only
  // way to wrap it is to cut the word.
  for (int i = 0; i < 60; ++i) word += i % 3 ? "e\u0301" : "x";
  TextRequest r = Text(word);
  r.maxWidth = 120;
  const auto lines = Engine().LineTexts(r);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Join(lines, ""), word);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_NE(lines[i].rfind("\u0301", 0), 0u);
    EXPECT_LE(Engine().Measure(Text(lines[i])).width, r.maxWidth);
    // The last line holds whatever is left over and may be short, so only the lines before it must
    // be full.
    if (i + 1 == lines.size()) continue;
    // Greedy: the next letter (with its mark) would not have fitted.
    const std::string& next = lines[i + 1];
    // The letter is taken with its mark: "e" is one byte and U+0301 two, so three bytes are added,
    // or one when the line starts with "x". Adding the bare "e" would test a piece the wrapper may
    // not split off.
    const std::size_t letter = next.rfind("e\u0301", 0) == 0 ? std::string("e\u0301").size() : 1;
    EXPECT_GT(Engine().Measure(Text(lines[i] + next.substr(0, letter))).width, r.maxWidth);
  }
}

TEST(SdlTextEngine, LineBreaksAlwaysBreakLines) {
  // The line break itself belongs to neither line, and two in a row leave an empty line between
  // them rather than collapsing.
  EXPECT_EQ(Engine().LineTexts(Text("One\nTwo")), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(Engine().LineTexts(Text("One\n\nTwo")), (std::vector<std::string>{"One", "", "Two"}));
  // An empty line is as tall as a line of text.
  const float one = Engine().Measure(Text("One")).height, two = Engine().Measure(Text("One\nTwo")).height;
  EXPECT_FLOAT_EQ(Engine().Measure(Text("One\n\nTwo")).height - two, two - one);
  TextRequest narrow = Text("Short\nwords here");
  // Wide enough for the whole text, so the two lines can come only from the line break and not
  // from wrapping.
  narrow.maxWidth = 1000;
  EXPECT_EQ(Engine().LineTexts(narrow).size(), 2u);
  // Line spacing goes between lines.
  TextRequest spaced = Text("One\nTwo");
  // Two lines have a single gap, so the spacing counts once. Adding it after each line would make
  // the difference 40.
  spaced.lineSpacing = 20;
  TextRequest tight = spaced;
  tight.lineSpacing = 0;
  EXPECT_FLOAT_EQ(Engine().Measure(spaced).height - Engine().Measure(tight).height, 20);
}

TEST(SdlTextEngine, EachLineIsAlignedInTheBlock) {
  struct Case {
    AlignH align;
    const char* name;
  };
  for (const Case& c :
       {Case{AlignH::Left, "left"}, Case{AlignH::Center, "centre"}, Case{AlignH::Right, "right"}}) {
    SCOPED_TRACE(c.name);
    // With no width limit the block is as wide as its longest line, which leaves the short second
    // line room to move.
    TextRequest r = Text("A much longer first line\nShort");
    r.align = c.align;
    const BitmapPtr b = Engine().Render(r, 2);
    ASSERT_TRUE(b);
    // Both lines have the same font size, so half the height falls between them: the first box
    // takes the rows above it, the second those from it on.
    const Ink first = InkOf(*b, {}, 0, b->height() / 2);
    const Ink second = InkOf(*b, {}, b->height() / 2);
    ASSERT_GT(second.count, 0);
    // The second line must be less than half as wide as the first, or left, centred and right
    // positions would lie too close together to tell apart.
    ASSERT_LT(second.x1 - second.x0, (first.x1 - first.x0) / 2);
    // The 4 pixels, 2 units at this scale, allow for the blank space fonts leave beside letters.
    // The centre is taken over column numbers: 101 columns run from 0 to 100 and have their middle
    // at 50, hence width - 1.
    switch (c.align) {
      case AlignH::Left:
        EXPECT_LE(second.x0, first.x0 + 4);
        break;
      case AlignH::Center:
        EXPECT_NEAR((second.x0 + second.x1) / 2.0, (b->width() - 1) / 2.0, 4);
        break;
      case AlignH::Right:
        EXPECT_GE(second.x1, first.x1 - 4);
        break;
    }
  }
}

TEST(SdlTextEngine, RunsKeepTheirOwnSizeAndColour) {
  TextRequest r;
  // Neither word has a letter that goes below the baseline, so the lowest ink row of each colour
  // stands for its baseline. The sizes differ threefold, and asking for more than twice the height
  // leaves room for the different letter shapes.
  r.runs = {{"small ", 16, kRed}, {"BIG", 48, kBlue}};
  const BitmapPtr b = Engine().Render(r, 1);
  ASSERT_TRUE(b);
  const Ink red = InkOf(*b, Reddish), blue = InkOf(*b, Bluish);
  ASSERT_GT(red.count, 0);
  ASSERT_GT(blue.count, 0);
  EXPECT_GT(blue.y1 - blue.y0, 2 * (red.y1 - red.y0));
  // One baseline for both sizes.
  EXPECT_NEAR(red.y1, blue.y1, 2);
  EXPECT_GE(Engine().Measure(r).height, Engine().Measure(Text("BIG", 48)).height);
}

TEST(SdlTextEngine, MarksAboveTheFontsAscentAreNeitherCutOffNorRaised) {
  // DejaVu's stacked Vietnamese marks rise above its ascent, which makes SDL_ttf draw them lower
  // in a taller surface; the line must still sit on one baseline and keep the marks whole.
  SdlTextEngine dejavu({SdlTextEngine::DefaultFontFiles().back()});
  TextRequest r;
  // The same base letter in both runs: on a shared baseline their lowest rows agree, and whatever
  // rises above the plain E is the marks.
  r.runs = {{"E", 40, kRed}, {"Ễ", 40, kBlue}};
  const BitmapPtr b = dejavu.Render(r, 1);
  ASSERT_TRUE(b);
  const Ink plain = InkOf(*b, Reddish), stacked = InkOf(*b, Bluish);
  ASSERT_GT(plain.count, 0);
  ASSERT_GT(stacked.count, 0);
  EXPECT_NEAR(stacked.y1, plain.y1, 1);
  EXPECT_LT(stacked.y0, plain.y0 - 8);
  // As tall as on a second line, where the bitmap's edge can't cut it.
  TextRequest below;
  below.runs = {{"E\n", 40, kRed}, {"Ễ", 40, kBlue}};
  const BitmapPtr reference = dejavu.Render(below, 1);
  ASSERT_TRUE(reference);
  const Ink whole = InkOf(*reference, Bluish);
  EXPECT_EQ(stacked.y1 - stacked.y0, whole.y1 - whole.y0);
}

TEST(SdlTextEngine, OutlineSurroundsTheGlyphsWhichStayOnTopInPlace) {
  TextRequest plain = Text("Outline", 30);
  TextRequest outlined = plain;
  outlined.outline = 2;
  // Black under a white fill, so that a pixel's red channel alone tells the outline from the
  // letter.
  outlined.outlineColor = {0, 0, 0, 255};
  const float scale = 2;
  const BitmapPtr a = Engine().Render(plain, scale), b = Engine().Render(outlined, scale);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  // An outline of 2 at scale 2 is 4 pixels on each side: the bitmap grows by 8 both ways, and
  // pixel (x, y) of the plain text is found at (x + 4, y + 4).
  const int pad = static_cast<int>(outlined.outline * scale);
  EXPECT_EQ(b->width(), a->width() + 2 * pad);
  EXPECT_EQ(b->height(), a->height() + 2 * pad);
  long solid = 0, kept = 0;
  for (int y = 0; y < a->height(); ++y) {
    for (int x = 0; x < a->width(); ++x) {
      // Only solid pixels are compared, because a soft edge lets the dark outline show through and
      // its colour changes.
      if (a->At(x, y).a != 255) continue;
      ++solid;
      const Color c = b->At(x + pad, y + pad);
      kept += c.a == 255 && c.r > 200;
    }
  }
  ASSERT_GT(solid, 100);
  // With 1000 solid pixels more than 970 must still be opaque and bright at the shifted place. The
  // assertion before it keeps a nearly blank bitmap from passing.
  EXPECT_GT(kept, solid * 97 / 100) << "the fill moved against the plain text";
  // The outline: dark solid pixels, and all around the ink (left of it, right, above, below).
  const Ink dark = InkOf(*b, [](Color c) { return c.a == 255 && c.r < 60; });
  const Ink fill = InkOf(*b, [](Color c) { return c.r > 200; });
  EXPECT_GT(dark.count, solid / 3);
  EXPECT_LT(dark.x0, fill.x0);
  EXPECT_GT(dark.x1, fill.x1);
  EXPECT_LT(dark.y0, fill.y0);
  EXPECT_GT(dark.y1, fill.y1);
}

TEST(SdlTextEngine, BoldUsesTheBoldFiles) {
  // Latin, Chinese and Arabic together, so the bold text goes through the fallback fonts as well
  // as the first one.
  TextRequest bold = Text("Bold words 太字 عريض");
  bold.bold = true;
  TextRequest regular = bold;
  regular.bold = false;
  EXPECT_GT(Engine().Measure(bold).width, Engine().Measure(regular).width);
  const BitmapPtr a = Engine().Render(bold, 1), b = Engine().Render(regular, 1);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  // Heavier strokes: more solid ink for about the same text.
  EXPECT_GT(InkOf(*a).count, InkOf(*b).count * 12 / 10);
}

TEST(SdlTextEngine, TheLanguagePicksTheCjkFace) {
  // A failed render yields an empty vector, so two failures compare equal and cannot pass for two
  // different drawings.
  auto pixels = [](const char* text, const char* language) {
    TextRequest r = Text(text, 40);
    r.language = language;
    const BitmapPtr b = Engine().Render(r, 1);
    return b ? b->pixels() : std::vector<uint8_t>{};
  };
  // 直 is drawn differently in Japan and China; 骨 differently in Simplified and Traditional.
  EXPECT_NE(pixels("直", "Japanese"), pixels("直", "ChineseSimplified"));
  EXPECT_NE(pixels("骨", "ChineseTraditional"), pixels("骨", "ChineseSimplified"));
  EXPECT_NE(pixels("直", "Korean"), pixels("直", "ChineseTraditional"));
  // A language that isn't one of the CJK ones gets the same drawing as Simplified Chinese.
  EXPECT_EQ(pixels("直", "German"), pixels("直", "ChineseSimplified"));
}

TEST(SdlTextEngine, RenderingIsDeterministicWhileTheFontCacheStaysBounded) {
  // Latin, Japanese, Korean and Arabic in one request need several fonts at once, all of which
  // must be reopened after the fillers.
  TextRequest r = Text("Same pixels 同じ 같은 نفس", 26);
  r.outline = 1;
  const BitmapPtr first = Engine().Render(r, 1.5f);
  ASSERT_TRUE(first);
  // Enough sizes to push every font of `r` out of the cache.
  for (int size = 10; size < 10 + 2 * static_cast<int>(SdlTextEngine::kMaxOpenFonts); ++size) {
    // Each size needs fonts of its own. With a limit of 16, say, the loop would run through 32
    // sizes, and the open count is checked after each render, not just at the end.
    ASSERT_TRUE(Engine().Render(Text("Filler 填充 ملء", static_cast<float>(size)), 1));
    ASSERT_LE(Engine().OpenFontCount(), SdlTextEngine::kMaxOpenFonts);
  }
  const BitmapPtr again = Engine().Render(r, 1.5f);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pixels(), first->pixels());
  // An engine that has drawn nothing before must give the same bytes, so the result can't depend
  // on what was cached or drawn earlier.
  SdlTextEngine other;
  const BitmapPtr elsewhere = other.Render(r, 1.5f);
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->pixels(), first->pixels());
}

// How many times the process has `file` mapped into memory.
int Mappings(const std::string& file) {
  // Linux lists one mapped region per line here with the path at the end. If the list can't be
  // opened, the loop ends at once and the count is 0.
  std::ifstream maps("/proc/self/maps");
  int n = 0;
  // The length is compared first because the subtraction is unsigned and would wrap around on a
  // line shorter than the path.
  for (std::string line; std::getline(maps, line);)
    n += line.size() >= file.size() && line.compare(line.size() - file.size(), file.size(), file) == 0;
  return n;
}

TEST(SdlTextEngine, EachFontFileIsReadOnceForEverySizeAndFaceDrawnFromIt) {
  const std::string latin = NotoSans(), cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  // The shared engine may already hold these files, so only the increase counts: 1 before and 2
  // during the test still means one mapping for the new engine.
  const int latinBefore = Mappings(latin), cjkBefore = Mappings(cjk);
  {
    SdlTextEngine engine;
    // The four languages use different faces of the one collection, at more sizes than a per-font
    // copy of the file could hide.
    for (const char* language : {"Japanese", "Korean", "ChineseSimplified", "ChineseTraditional"})
      for (int size = 8; size < 8 + 2 * static_cast<int>(SdlTextEngine::kMaxOpenFonts); size += 3) {
        TextRequest r = Text("Size 大小 크기", static_cast<float>(size));
        r.language = language;
        ASSERT_TRUE(engine.Render(r, 1)) << language << " " << size;
      }
    EXPECT_EQ(Mappings(latin) - latinBefore, 1);
    EXPECT_EQ(Mappings(cjk) - cjkBefore, 1);
  }
  EXPECT_EQ(Mappings(latin), latinBefore);  // let go with the engine
}

TEST(SdlTextEngine, AnUnusableFontFileIsReportedAndTheNextOneUsed) {
  const std::filesystem::path junk = std::filesystem::temp_directory_path() / "pelmora_not_a_font.ttf";
  // The temporary stream is closed at the end of this statement, so the text is on disk before an
  // engine opens the file.
  std::ofstream(junk) << "this is not a font";
  SdlTextEngine reference({{NotoSans(), ""}});
  for (const std::string& bad : {std::string("/nonexistent/pelmora/Missing.ttf"), junk.string()}) {
    SCOPED_TRACE(bad);
    std::vector<std::string> lines;
    // The callback receives the report during construction: exactly one line is expected before
    // anything is measured or drawn.
    SdlTextEngine engine({{bad, ""}, {NotoSans(), ""}},
                         [&lines](std::string_view l) { lines.emplace_back(l); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(bad), std::string::npos) << lines[0];
    const auto size = engine.Measure(Text("Hello"));
    EXPECT_GT(size.width, 0);
    // Exact equality with an engine that never heard of the bad file: skipping it must leave no
    // trace in the layout.
    EXPECT_EQ(size.width, reference.Measure(Text("Hello")).width);
    EXPECT_TRUE(engine.Render(Text("Hello"), 1));
  }
  std::filesystem::remove(junk);
}

TEST(SdlTextEngine, WithNoUsableFontNothingIsDrawnAndNothingCrashes) {
  std::vector<std::string> lines;
  SdlTextEngine engine({{"/nonexistent/a.ttf", "/nonexistent/a-bold.ttf"}, {"/nonexistent/b.ttc", ""}},
                       [&lines](std::string_view l) { lines.emplace_back(l); });
  // At least one line per named file, bold included; further lines are allowed, and the loop below
  // checks that each path is mentioned.
  EXPECT_GE(lines.size(), 3u);
  for (const char* file : {"/nonexistent/a.ttf", "/nonexistent/a-bold.ttf", "/nonexistent/b.ttc"})
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(file) != l.npos;
    })) << file;
  // Several scripts, a width limit and an outline, so that fallback, wrapping and padding all run
  // with no font to work with.
  TextRequest r = Text("Hello 你好 مرحبا");
  r.maxWidth = 50;
  r.outline = 2;
  const auto size = engine.Measure(r);
  // The outline must not add its padding around nothing: the width is 0, not 4.
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);
  EXPECT_FALSE(engine.Render(r, 2));
  EXPECT_EQ(engine.CountMissingGlyphs("Hi"), 2);
  EXPECT_TRUE(engine.LineTexts(r).empty());
  EXPECT_FALSE(engine.ShapesArabic());
}

TEST(SdlTextEngine, EmptyOrUnusableRequestsGiveNoSizeAndNoBitmap) {
  // nothingToMeasure marks requests that are empty in themselves. For the others only the scale or
  // the resulting size is unusable, so the measure is left unchecked and just the missing bitmap
  // is required.
  struct Case {
    const char* name;
    TextRequest request;
    float scale;
    bool nothingToMeasure;
  };
  TextRequest emptyRuns;
  emptyRuns.runs = {{"", 24, kWhite}, {"", 30, kRed}};
  // Line breaks alone measure zero, although an empty line between two lines of text does take up
  // height. In the last case 5000 at scale 4 asks for letters of 20000 pixels, which must give no
  // bitmap.
  const Case cases[] = {
      {"no runs", TextRequest{}, 1, true},
      {"empty runs", emptyRuns, 1, true},
      {"only line breaks", Text("\n\n"), 1, true},
      {"size zero", Text("Hidden", 0), 1, true},
      {"size not a number", Text("Hidden", std::nanf("")), 1, true},
      {"zero scale", Text("Text"), 0, false},
      {"negative scale", Text("Text"), -2, false},
      {"scale not a number", Text("Text"), std::nanf(""), false},
      {"absurdly large", Text("Huge text", 5000), 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto size = Engine().Measure(c.request);
    if (c.nothingToMeasure) {
      EXPECT_EQ(size.width, 0);
      EXPECT_EQ(size.height, 0);
    }
    EXPECT_FALSE(Engine().Render(c.request, c.scale));
  }
}

TEST(SdlTextEngine, MalformedUtf8IsDrawnWithoutCrashing) {
  // Three kinds of damage: FF and FE occur nowhere in UTF-8, E4 BD is a three-byte character cut
  // short in mid-text, and C3 opens a two-byte one right at the end, where a careless decoder
  // would read past the string.
  const BitmapPtr b = Engine().Render(Text(std::string("ok \xff\xfe \xe4\xbd then \xc3")), 1);
  ASSERT_TRUE(b);
  EXPECT_GT(InkOf(*b).count, 0);
}

TEST(SdlTextEngine, SeveralEnginesShareSdlTtf) {
  // Created first but drawn with only after the other engine is gone, so its first render has to
  // open a font while it is the sole engine left in this test.
  auto a = std::make_unique<SdlTextEngine>(std::vector<SdlFontFile>{{NotoSans(), ""}});
  {
    SdlTextEngine b({{NotoSans(), ""}});
    ASSERT_TRUE(b.Render(Text("b"), 1));
  }
  // The other engine going away must not shut SDL_ttf down under this one.
  const BitmapPtr drawn = a->Render(Text("still here"), 1);
  ASSERT_TRUE(drawn);
  EXPECT_GT(InkOf(*drawn).count, 0);
}

}  // namespace
