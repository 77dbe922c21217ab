// Large SVG drawings are rasterised in strips of rows at once: the picture is the one the whole
// document gives, wherever its view box starts, and documents the strips cannot stand for are
// rasterised whole.
#include "platform/sdl_image_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using toolkit::BitmapPtr;

// Shapes over the whole drawing and across the strips' edges, soft and sharp.
std::string Shapes(float x, float y) {
  std::string s;
  const auto at = [&](float v, float o) { return std::to_string(v + o); };
  s += "<rect x=\"" + at(0, x) + "\" y=\"" + at(0, y) + "\" width=\"600\" height=\"900\" fill=\"#203040\"/>";
  s += "<circle cx=\"" + at(300, x) + "\" cy=\"" + at(225, y) +
       "\" r=\"140\" fill=\"#FFCC00\" fill-opacity=\"0.6\"/>";
  s += "<circle cx=\"" + at(120, x) + "\" cy=\"" + at(450, y) + "\" r=\"90\" fill=\"#33AAFF\"/>";
  s += "<path d=\"M" + at(50, x) + " " + at(670, y) + " L" + at(550, x) + " " + at(690, y) + " L" +
       at(300, x) + " " + at(890, y) + " Z\" fill=\"#FF4477\" fill-opacity=\"0.8\"/>";
  return s;
}

// The largest difference of premultiplied channels between two pictures of the same size.
int LargestDifference(const toolkit::Bitmap& a, const toolkit::Bitmap& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const toolkit::Color p = a.At(x, y), q = b.At(x, y);
      const auto pre = [](int c, int alpha) { return c * alpha / 255; };
      most = std::max({most, std::abs(p.a - q.a), std::abs(pre(p.r, p.a) - pre(q.r, q.a)),
                       std::abs(pre(p.g, p.a) - pre(q.g, q.a)), std::abs(pre(p.b, p.a) - pre(q.b, q.a))});
    }
  return most;
}

TEST(SvgStripsTest, ALargeDrawingLooksAsTheWholeDocumentRasterisedAtOnce) {
  TempDir dir;
  // The same drawing as a plain document (rasterised in strips) and with a root attribute that
  // changes nothing but keeps it whole.
  struct Case {
    const char* what;
    std::string box;
    float x, y;  // where the view box starts
    int width, height;
  };
  const std::vector<Case> cases = {
      {"a view box from the origin", "0 0 600 900", 0, 0, 600, 900},
      {"a view box from elsewhere", "-40 75 600 900", -40, 75, 600, 900},
      {"scaled down by the drawn size", "0 0 600 900", 0, 0, 590, 885},
  };
  SdlImageDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string head =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"900\" viewBox=\"" + c.box + "\"";
    dir.Write("plain.svg", head + ">" + Shapes(c.x, c.y) + "</svg>");
    dir.Write("whole.svg", head + " preserveAspectRatio=\"xMidYMid meet\">" + Shapes(c.x, c.y) + "</svg>");
    std::string error;
    const BitmapPtr strips = decoder.Decode((dir.path() / "plain.svg").c_str(), c.width, c.height, &error);
    const BitmapPtr whole = decoder.Decode((dir.path() / "whole.svg").c_str(), c.width, c.height, &error);
    ASSERT_TRUE(strips && whole) << error;
    ASSERT_EQ(strips->width(), whole->width());
    ASSERT_EQ(strips->height(), whole->height());
    EXPECT_LE(LargestDifference(*strips, *whole), 6);         // a few levels along the strips' edges
    EXPECT_EQ(strips->At(c.width / 2, c.height / 4).a, 255);  // the drawing is there at all
  }
}

TEST(SvgStripsTest, AMissingDrawingIsAnError) {
  TempDir dir;
  SdlImageDecoder decoder;
  std::string error;
  const BitmapPtr missing = decoder.Decode((dir.path() / "missing.svg").c_str(), 600, 900, &error);
  EXPECT_EQ(missing, nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
