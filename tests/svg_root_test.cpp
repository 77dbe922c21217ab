// The root element of an SVG document: the natural size and view box it gives, whether it is plain
// enough to be drawn in strips, and what it is refused for.
#include "platform/svg_root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table: a document and what ReadSvgRoot must make of it. A row with a reason in
// refused has its other expectations skipped, so the zeros and false there are only fillers.
struct Case {
  const char* what;
  std::string text;
  // Matched as a substring of the error, so the rest of the message may change freely.
  const char* refused;  // a piece of the reason, or null when the root is read
  // Both are set or both are 0: the loop takes width > 0 alone as the sign that a size is
  // expected.
  int width, height;    // the natural size; 0 when there is none
  // Independent of the size: a root of 0.4 by 0.4 is plain yet rounds to no size, while one with a
  // data-note attribute has a size and is not plain.
  bool plain;
};

TEST(SvgRootTest, TheRootGivesItsNaturalSizeOrIsRefusedWithAReason) {
  // Ends in a space so that attributes can follow directly. Most rows leave it out, which also
  // shows that a root is read without a namespace.
  const std::string ns = "xmlns=\"http://www.w3.org/2000/svg\" ";
  const std::vector<Case> cases = {
      {"a shipped drawing's root",
       "<svg " + ns + "width=\"80\" height=\"80\" viewBox=\"0 0 80 80\"><rect/></svg>", nullptr, 80, 80,
       true},
      {"pixels said and rounded", "<svg width=\"29.6px\" height=\"10.4\"><rect/></svg>", nullptr, 30, 10,
       true},
      {"the view box without a size, apart by commas", "<svg viewBox=\"-40,75, 600 ,900\"><rect/></svg>",
       nullptr, 600, 900, true},
      {"single quotes", "<svg width='30' height='10'><rect/></svg>", nullptr, 30, 10, true},
      {"a '>' inside a value", "<svg data-note=\"a>b\" width=\"12\" height=\"7\"><rect/></svg>", nullptr, 12,
       7, false},
      {"another unit: the view box gives the size",
       "<svg width=\"100%\" height=\"2em\" viewBox=\"0 0 50 25\"><rect/></svg>", nullptr, 50, 25, false},
      {"a root inside a comment is not the root",
       "<!-- <svg width=\"1\" height=\"1\"> --><svg width=\"40\" height=\"20\"><rect/></svg>", nullptr, 40,
       20, true},
      {"a name that starts with svg is not the root",
       "<svgfoo width=\"1\"/><svg width=\"2\" height=\"3\"></svg>", nullptr, 2, 3, true},
      {"an empty root", "<svg width=\"5\" height=\"5\"/>", nullptr, 5, 5, false},
      {"a view box of five numbers is not read", "<svg viewBox=\"0 0 10 10 10\"><rect/></svg>", nullptr, 0, 0,
       false},
      {"a view box of no size is not read", "<svg width=\"8\" viewBox=\"0 0 -10 10\"><rect/></svg>", nullptr,
       0, 0, false},
      {"below half a pixel", "<svg width=\"0.4\" height=\"0.4\"><rect/></svg>", nullptr, 0, 0, true},
      {"past what an int holds", "<svg width=\"3e38\" height=\"1e9\"><rect/></svg>", nullptr, 0, 0, true},
      {"no root", "<html><body/></html>", "no <svg> element", 0, 0, false},
      {"a comment that never ends", "<!-- <svg width=\"1\" height=\"1\">", "comment", 0, 0, false},
      {"a tag that never ends", "<svg " + ns + "width=\"10", "never ends", 0, 0, false},
      {"a width of nothing", "<svg width=\"0\" height=\"10\"><rect/></svg>", "width is no size: \"0\"", 0, 0,
       false},
      {"a negative height", "<svg width=\"10\" height=\"-4px\"><rect/></svg>", "height is no size", 0, 0,
       false},
      {"a width that is not a number", "<svg width=\"nan\" height=\"10\"><rect/></svg>", "width is no size",
       0, 0, false},
      {"an infinite height", "<svg width=\"1\" height=\"inf\"><rect/></svg>", "height is no size", 0, 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh for each row, so a reason left by an earlier one cannot satisfy the search below.
    std::string error;
    const std::optional<SvgRoot> root = ReadSvgRoot(c.text, &error);
    if (c.refused) {
      EXPECT_FALSE(root);
      EXPECT_NE(error.find(c.refused), std::string::npos) << error;
      // There is no root to look into after a refusal.
      continue;
    }
    // A fatal check, because the lines below dereference root; a failure here also ends the test
    // before the remaining rows.
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(root->plain, c.plain);
    // body is the offset just past the root tag's closing '>', also when the tag closes itself
    // with "/>".
    EXPECT_EQ(c.text[root->body - 1], '>');
    int width = 0, height = 0;
    // Sizes are rounded to whole pixels: 29.6 by 10.4 gives 30 by 10. A lone width of 8 with an
    // unreadable view box gives none.
    EXPECT_EQ(SvgNaturalSize(*root, width, height), c.width > 0);
    if (c.width > 0) {
      EXPECT_EQ(width, c.width);
      EXPECT_EQ(height, c.height);
    }
  }
}

// A large drawing's strips each get a root of their own in place of the document's: it reads back
// as written.
TEST(SvgRootTest, AStripsRootReadsBackItsViewBox) {
  // Negative and fractional on purpose. 224.999f has no exact binary form, so the exact comparison
  // below needs enough digits written to parse back to the same float.
  const std::array<float, 4> box{-40.25f, 75.125f, 600, 224.999f};
  const std::string doc = PlainSvgTag(box) + "<rect/></svg>";
  // The error pointer may be null when the reason is not wanted.
  const std::optional<SvgRoot> root = ReadSvgRoot(doc, nullptr);
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->plain);
  EXPECT_EQ(root->box, box);
  EXPECT_EQ(root->width, box[2]);
  EXPECT_EQ(root->height, box[3]);
  // Nothing of the content is lost or repeated where the root tag ends.
  EXPECT_EQ(doc.substr(root->body), "<rect/></svg>");
}

}  // namespace
