// Drawing at the drawn size: shapes and images are drawn as pictures made once at the size they
// stand at on screen, and look as they did when drawn as triangles or scaled every frame.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "platform/offscreen.h"
#include "platform/sdl_image_decoder.h"
#include "test_support.h"
#include "toolkit/recorded_frame.h"
#include "toolkit/shape_cache.h"
#include "toolkit/ui_graph.h"
#include "toolkit/ui_image.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_services.h"
#include "toolkit/ui_text.h"

namespace {

using namespace toolkit;

// Draws a graph's shape as the triangles of its outline: what the picture must look like.
class TriangleShape final : public UiObject {
 public:
  explicit TriangleShape(const UiGraph& g) : graph_(g) {}
  void Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const override {
    const bool gray = grayed || graph_.grayed();
    const auto tone = [gray](Color c) { return gray ? Gray(c) : c; };
    DrawShapeTriangles(ctx, world,
                       {graph_.shape(), graph_.width(), graph_.height(), graph_.radius(), graph_.lineWidth(),
                        tone(graph_.fillTop()), tone(graph_.fillBottom()), tone(graph_.lineColor())},
                       alpha * graph_.alpha(), false);
  }

 private:
  const UiGraph& graph_;
};

// Pixels that differ by more than `most` in a channel, over a box of the two screens.
int Differing(const Offscreen& a, const Offscreen& b, int most) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const Color p = a.Pixel(x, y), q = b.Pixel(x, y);
      n += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > most;
    }
  return n;
}

// Decodes every file as a 40 x 40 bitmap image of four coloured quarters with a white border of 4.
class QuartersDecoder final : public ImageDecoder {
 public:
  BitmapPtr Decode(const char*, int, int, std::string*) override {
    ++decoded;
    auto b = std::make_shared<Bitmap>(40, 40);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool border = x < 4 || y < 4 || x >= 36 || y >= 36;
        const uint8_t q = static_cast<uint8_t>((x < 20 ? 0 : 1) + (y < 20 ? 0 : 2));
        const uint8_t rgba[4] = {static_cast<uint8_t>(border ? 255 : 60 * q),
                                 static_cast<uint8_t>(border ? 255 : 200),
                                 static_cast<uint8_t>(border ? 255 : 40 + 50 * q), 255};
        std::copy(rgba, rgba + 4, b->pixels().begin() + (y * 40 + x) * 4);
      }
    return b;
  }
  bool NaturalSize(const char*, int& w, int& h) override {
    w = h = 40;
    return true;
  }
  int decoded = 0;
};

struct ShapeCase {
  const char* what;
  Shape shape;
  Rect box;  // x, y, w, h on a 300 x 300 screen
  float radius, lineWidth, scale, alpha;
  Color top, bottom, line;
  bool grayed;
};

// A shape drawn from its picture matches its triangles: colours to the rounding of gradients and
// fades (a channel within 6), and at most one pixel of the shape's outline in twenty differs more
// (where an edge of a curve or an outline passes a pixel's centre).
TEST(ShapePictureTest, APictureOfAShapeLooksAsItsTriangles) {
  const Color plum{90, 40, 160, 255}, cream{255, 246, 229, 255}, see{40, 200, 90, 120}, ink{20, 10, 40, 255};
  const ShapeCase cases[] = {
      {"rectangle", Shape::Rect, {20, 30, 200, 120}, 0, 0, 1, 1, plum, plum, ink, false},
      {"gradient at a fraction of a pixel",
       Shape::Rect,
       {20.4f, 30.6f, 200, 220},
       0,
       0,
       1,
       1,
       plum,
       cream,
       ink,
       false},
      {"rounded with an outline", Shape::Rect, {10, 10, 260, 180}, 36, 6, 1, 1, cream, plum, ink, false},
      {"see-through, outlined", Shape::Rect, {30, 40, 220, 200}, 20, 8, 1, 1, see, see, ink, false},
      {"ellipse", Shape::Ellipse, {40, 40, 200, 150}, 0, 4, 1, 1, cream, plum, ink, false},
      {"scaled by 1.37", Shape::Rect, {10, 10, 150, 120}, 24, 3, 1.37f, 1, plum, cream, ink, false},
      {"faded and grey", Shape::Rect, {20, 20, 240, 200}, 30, 5, 1, 0.45f, see, plum, ink, true},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine::RunState run;
    engine::RunState::Scope scope(run);
    UiRoot root;
    auto graph = UiGraph::Create();
    graph->SetShape(c.shape);
    graph->SetXY(c.box.x, c.box.y);
    graph->SetSize(c.box.w, c.box.h);
    graph->SetScale(c.scale, c.scale);
    graph->SetAlpha(c.alpha);
    graph->SetGrayed(c.grayed);
    graph->SetRadius(c.radius);
    graph->SetLine(c.lineWidth, c.line);
    graph->SetFill(c.top, c.bottom);
    root.AddChild(graph);
    Offscreen picture(300, 300), triangles(300, 300);
    picture.Render(root, 1);
    // An outlined shape has its whole picture and its fill and outline apart (for a fade).
    EXPECT_EQ(ShapeCache::Get().size(), c.lineWidth > 0 ? 3u : 1u);
    root.RemoveChild(graph.get());
    auto reference = std::make_shared<TriangleShape>(*graph);
    reference->SetXY(c.box.x, c.box.y);
    reference->SetSize(c.box.w, c.box.h);
    reference->SetScale(c.scale, c.scale);
    root.AddChild(reference);
    triangles.Render(root, 1);
    const int outline = static_cast<int>(2 * (c.box.w + c.box.h) * c.scale);
    EXPECT_LE(Differing(picture, triangles, 6), outline / 20 + 1);
  }
}

// Graphs that look alike share one picture; a picture not drawn for a while is let go.
TEST(ShapePictureTest, LookalikeShapesShareAPictureThatGoesWhenNoLongerDrawn) {
  engine::RunState run;
  engine::RunState::Scope scope(run);
  UiRoot root;
  std::vector<std::shared_ptr<UiGraph>> rows;
  for (int i = 0; i < 5; ++i) {
    auto row = UiGraph::Create();
    row->SetXY(10, 10 + 50.0f * i);
    row->SetSize(200, 40);
    row->SetRadius(12);
    root.AddChild(row);
    rows.push_back(row);
  }
  rows[4]->SetFill({200, 0, 0, 255}, rows[4]->fillBottom());
  Offscreen screen(240, 300);
  screen.Render(root, 1);
  EXPECT_EQ(ShapeCache::Get().size(), 2u);
  rows[4]->SetVisible(false);
  for (int64_t i = 0; i < ShapeCache::kKeepFrames + 40; ++i) screen.Render(root, 1);
  EXPECT_EQ(ShapeCache::Get().size(), 1u);
}

// A shape whose size changes every frame (a scale animation) makes no picture for each size; once
// its size holds, it has one.
TEST(ShapePictureTest, AScaleAnimationMakesNoPicturePerFrame) {
  engine::RunState run;
  engine::RunState::Scope scope(run);
  UiRoot root;
  auto button = UiGraph::Create();
  button->SetXY(40, 40);
  button->SetSize(200, 80);
  button->SetRadius(20);
  root.AddChild(button);
  Offscreen screen(300, 200);
  screen.Render(root, 1);
  EXPECT_EQ(ShapeCache::Get().size(), 1u);  // shown still: its picture at once
  for (int i = 1; i <= 20; ++i) {
    button->SetScale(1 + 0.01f * i, 1 + 0.01f * i);
    screen.Render(root, 1);
  }
  EXPECT_EQ(ShapeCache::Get().size(), 1u);
  for (int i = 0; i < 4; ++i) screen.Render(root, 1);
  EXPECT_EQ(ShapeCache::Get().size(), 2u);
}

// An outlined shape that fades out and back in draws from the pictures it had from its first
// frame: neither the start nor the end of the fade makes one.
TEST(ShapePictureTest, AnOutlinedShapeFadingOutAndInMakesNoNewPicture) {
  engine::RunState run;
  engine::RunState::Scope scope(run);
  UiRoot root;
  auto tip = UiGraph::Create();
  tip->SetXY(20, 20);
  tip->SetSize(200, 60);
  tip->SetRadius(16);
  tip->SetLineWidth(2);
  tip->SetColor({43, 27, 90, 217});
  root.AddChild(tip);
  Offscreen screen(240, 100);
  screen.Render(root, 1);
  const size_t made = ShapeCache::Get().size();
  for (float alpha : {0.8f, 0.4f, 0.1f, 0.6f, 1.0f}) {
    tip->SetAlpha(alpha);
    screen.Render(root, 1);
    EXPECT_EQ(ShapeCache::Get().size(), made) << alpha;
  }
}

// What a canvas was asked to draw: each call's bitmap, corners and colours.
class DrawLog final : public Canvas {
 public:
  struct Call {
    uint64_t bitmap = 0;
    int bitmapWidth = 0, bitmapHeight = 0;
    std::vector<Vertex> corners;
  };
  void DrawTriangles(const Bitmap* bitmap, const Vertex* v, int vertexCount, const int*, int) override {
    calls.push_back({bitmap ? bitmap->id() : 0, bitmap ? bitmap->width() : 0, bitmap ? bitmap->height() : 0,
                     std::vector<Vertex>(v, v + vertexCount)});
  }
  void PushClip(const Rect&) override {}
  void PopClip() override {}
  int width() const override { return 300; }
  int height() const override { return 300; }
  std::vector<Call> calls;
};

// A quad of a whole bitmap, untinted, whose corners stand on whole pixels as far apart as the
// bitmap is large: the canvas copies it pixel for pixel.
bool OneToOne(const DrawLog::Call& c) {
  if (c.corners.size() != 4 || c.bitmap == 0) return false;
  const Vec2 a = c.corners[0].pos, b = c.corners[2].pos;
  for (const Vertex& v : c.corners)
    if (v.color.r != 255 || v.color.g != 255 || v.color.b != 255 || v.pos.x != std::floor(v.pos.x) ||
        v.pos.y != std::floor(v.pos.y))
      return false;
  return b.x - a.x == static_cast<float>(c.bitmapWidth) && b.y - a.y == static_cast<float>(c.bitmapHeight) &&
         c.corners[0].uv == Vec2{0, 0} && c.corners[2].uv == Vec2{1, 1};
}

// Turns by right angles are told apart from their floats (a hair off 0); other turns and mirrors
// are not quarter turns.
TEST(QuarterTurnTest, RightAnglesAreToldFromTheirFloatsAndOtherTurnsAreNot) {
  const struct {
    Matrix m;
    int turns;
  } cases[] = {
      {Matrix{}, 0},
      {Matrix::Rotate(90), 1},
      {Matrix::Rotate(180), 2},
      {Matrix::Rotate(-90), 3},
      {Matrix::Rotate(270), 3},
      {Matrix::Rotate(360), 0},
      {Matrix::Scale(1.5f, 0.5f) * Matrix::Rotate(90), 1},
      {Matrix::Rotate(45), -1},
      {Matrix::Rotate(90.5f), -1},
      {Matrix::Scale(-1, 1), -1},
      {Matrix::Rotate(90) * Matrix::Scale(1, -1), -1},
      {Matrix::Scale(0, 0), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.m.QuarterTurns(), c.turns) << c.m.a << " " << c.m.b;
}

// An image turned by right angles (a bar standing upright) is drawn as its picture turned, copied
// one to one where the turned image stands.
TEST(ImagePictureTest, AnImageTurnedByRightAnglesIsItsPictureTurnedCopiedOneToOne) {
  engine::RunState run;
  engine::RunState::Scope scope(run);
  QuartersDecoder decoder;
  UiServices::Get().images = &decoder;
  const auto panel = [] {
    return std::make_shared<ImageItem>("Demo", "panel", "panel.png", 40, 40,
                                       std::array<float, 4>{4, 4, 4, 4});
  };
  for (float degrees : {90.0f, 180.0f, -90.0f}) {
    SCOPED_TRACE(degrees);
    auto item = panel();
    const Bitmap* upright = item->AtSize({120, 40, 4, 4, 4, 4}, 1, false, 1);
    ASSERT_NE(upright, nullptr);
    UiRoot root;
    auto image = UiImage::Create(item);
    image->SetSize(120, 40);
    image->SetXY(150, 150);
    image->SetRotation(degrees);
    root.AddChild(image);
    DrawLog log;
    root.Render(log, 1, {0, 0});
    ASSERT_EQ(log.calls.size(), 1u);
    const DrawLog::Call& call = log.calls[0];
    EXPECT_TRUE(OneToOne(call));
    // Where the turned image's corners fall, on whole pixels.
    const Matrix m = image->LocalMatrix();
    float left = 1e9f, top = 1e9f;
    for (Vec2 p : {Vec2{0, 0}, Vec2{120, 0}, Vec2{0, 40}, Vec2{120, 40}}) {
      left = std::min(left, std::round(m.Apply(p).x));
      top = std::min(top, std::round(m.Apply(p).y));
    }
    EXPECT_EQ(call.corners[0].pos, (Vec2{left, top}));
    const int turns = m.QuarterTurns();
    const BitmapPtr expected = TurnedCopy(*upright, turns);
    const Bitmap* drawn = item->AtSize({120, 40, 4, 4, 4, 4, turns}, 1, false, 2);
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->id(), call.bitmap);
    ASSERT_EQ(drawn->width(), expected->width());
    ASSERT_EQ(drawn->height(), expected->height());
    EXPECT_EQ(drawn->pixels(), expected->pixels());
  }
  // A quarter turn moves the pixels without resampling: four of them give the picture back.
  auto item = panel();
  const Bitmap* upright = item->AtSize({120, 40, 4, 4, 4, 4}, 1, false, 1);
  ASSERT_NE(upright, nullptr);
  BitmapPtr turned = TurnedCopy(*upright, 1);
  for (int i = 0; i < 3; ++i) turned = TurnedCopy(*turned, 1);
  EXPECT_EQ(turned->pixels(), upright->pixels());
  EXPECT_EQ(TurnedCopy(*upright, 1)->At(39, 0), upright->At(0, 0));   // the top left goes top right
  EXPECT_EQ(TurnedCopy(*upright, 3)->At(0, 119), upright->At(0, 0));  // or bottom left
  UiServices::Get().images = nullptr;
}

// Renders text as 10 units a character and `size` high, in columns of two shades.
class StripedTextEngine final : public TextEngine {
 public:
  TextSize Measure(const TextRequest& r) override {
    TextSize s;
    for (const TextRun& run : r.runs) {
      s.width += 10.0f * static_cast<float>(run.text.size());
      s.height = std::max(s.height, run.size);
    }
    return s;
  }
  BitmapPtr Render(const TextRequest& r, float scale) override {
    const TextSize s = Measure(r);
    auto b = std::make_shared<Bitmap>(static_cast<int>(std::ceil(s.width * scale)),
                                      static_cast<int>(std::ceil(s.height * scale)));
    for (int y = 0; y < b->height(); ++y)
      for (int x = 0; x < b->width(); ++x) {
        const uint8_t shade = x % 4 < 2 ? 250 : 40;
        const uint8_t rgba[4] = {shade, shade, 255, 255};
        std::copy(rgba, rgba + 4, b->pixels().begin() + (y * b->width() + x) * 4);
      }
    return b;
  }
};

// A text shrunk into its box is drawn as one picture of the pixels it covers, copied one to one,
// kept while the text and its size stay; a new text makes a new picture.
TEST(ShrunkTextTest, AShrunkTextIsOnePictureOfThePixelsItCoversKeptWhileItStays) {
  engine::RunState run;
  engine::RunState::Scope scope(run);
  StripedTextEngine engine;
  UiServices::Get().text = &engine;
  UiRoot root;
  auto text = UiText::Create();
  text->SetAutoSize(AutoSize::Shrink);
  text->SetAlign(AlignH::Center, AlignV::Middle);
  text->SetFontSize(20);
  text->SetSize(60, 30);
  text->SetXY(10.3f, 20.6f);
  text->SetText("WIDE TEXT");  // 90 units wide: shrunk to two thirds
  root.AddChild(text);
  DrawLog first, second;
  root.Render(first, 1, {0, 0});
  root.Render(second, 1, {0, 0});
  ASSERT_EQ(first.calls.size(), 1u);
  ASSERT_EQ(second.calls.size(), 1u);
  EXPECT_TRUE(OneToOne(first.calls[0]));
  EXPECT_EQ(first.calls[0].bitmapWidth, 60);   // from 10.3 to 70.3: the centres from 10.5 to 69.5
  EXPECT_EQ(first.calls[0].bitmapHeight, 13);  // 20 * 2/3 high, centred: the centres from 29.5 to 41.5
  EXPECT_EQ(first.calls[0].corners[0].pos, (Vec2{10, 29}));
  EXPECT_EQ(second.calls[0].bitmap, first.calls[0].bitmap);
  text->SetText("OTHER TEXT");
  DrawLog third;
  root.Render(third, 1, {0, 0});
  ASSERT_EQ(third.calls.size(), 1u);
  EXPECT_TRUE(OneToOne(third.calls[0]));
  EXPECT_NE(third.calls[0].bitmap, first.calls[0].bitmap);
  UiServices::Get().text = nullptr;
}

// Counts its draws.
class Counted final : public UiObject {
 public:
  void Draw(DrawContext&, const Matrix&, float, bool) const override { ++draws; }
  mutable int draws = 0;
};

// A window over the whole screen with an opaque backdrop hides the windows below it: they are not
// drawn. A see-through, faded, moved or smaller backdrop hides nothing.
TEST(CoveredWindowTest, WindowsUnderAnOpaqueFullScreenWindowAreNotDrawn) {
  struct Case {
    const char* what;
    Color fill;
    float alpha, x, w;
    bool hidden;
  };
  const Case cases[] = {
      {"opaque", {20, 20, 40, 255}, 1, 0, 300, true},    {"see-through", {20, 20, 40, 242}, 1, 0, 300, false},
      {"faded", {20, 20, 40, 255}, 0.9f, 0, 300, false}, {"moving in", {20, 20, 40, 255}, 1, 12, 300, false},
      {"narrower", {20, 20, 40, 255}, 1, 0, 280, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::RunState run;
    engine::RunState::Scope scope(run);
    UiRoot root;
    root.SetContentScale(1, 300, 200);
    auto below = UiComponent::Create();
    auto probe = std::make_shared<Counted>();
    below->AddChild(probe);
    root.AddChild(below);
    auto window = UiComponent::Create();
    window->SetSize(300, 200);
    window->SetXY(c.x, 0);
    window->SetAlpha(c.alpha);
    auto backdrop = UiGraph::Create();
    backdrop->SetSize(c.w, 200);
    backdrop->SetColor(c.fill);
    window->AddChild(backdrop);
    root.AddChild(window);
    Offscreen screen(300, 200);
    screen.Render(root, 1);
    EXPECT_EQ(probe->draws, c.hidden ? 0 : 1);
  }
}

// A frame with a window whose opaque backdrop covers the whole screen (in the layer of windows)
// paints every pixel: the screen is not cleared first, and looks as a cleared one does. A
// see-through, faded, shifted by a pixel, narrower or clipped backdrop does not.
TEST(CoveredWindowTest, AScreenPaintedWholeIsNotClearedAndLooksTheSame) {
  struct Case {
    const char* what;
    Color fill;
    float alpha, x, w, clipWidth;
    bool paintsAll;
  };
  const Case cases[] = {
      {"opaque", {20, 20, 40, 255}, 1, 0, 300, 0, true},
      {"see-through", {20, 20, 40, 242}, 1, 0, 300, 0, false},
      {"faded", {20, 20, 40, 255}, 0.9f, 0, 300, 0, false},
      // Pictures land on whole pixels: half a pixel in still paints every one.
      {"half a pixel in", {20, 20, 40, 255}, 1, 0.5f, 300, 0, true},
      {"a pixel in", {20, 20, 40, 255}, 1, 1, 300, 0, false},
      {"narrower", {20, 20, 40, 255}, 1, 0, 299, 0, false},
      {"clipped", {20, 20, 40, 255}, 1, 0, 300, 250, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::RunState run;
    engine::RunState::Scope scope(run);
    UiRoot root;
    root.SetContentScale(1, 300, 200);
    auto layer = UiComponent::Create();
    layer->SetSize(300, 200);
    root.AddChild(layer);
    auto window = UiComponent::Create();
    window->SetSize(c.clipWidth > 0 ? c.clipWidth : 300, 200);
    window->clip = c.clipWidth > 0;
    window->SetXY(c.x, 0);
    window->SetAlpha(c.alpha);
    auto backdrop = UiGraph::Create();
    backdrop->SetSize(c.w, 200);
    backdrop->SetColor(c.fill);
    window->AddChild(backdrop);
    auto badge = UiGraph::Create();
    badge->SetXY(40, 40);
    badge->SetSize(100, 50);
    badge->SetRadius(12);
    badge->SetColor({200, 180, 20, 160});
    window->AddChild(badge);
    layer->AddChild(window);
    const auto paintsAll = [&root](int width) {
      RecordedFrame frame(width, 200);
      frame.Begin(width, 200, 0);
      root.Render(frame, 1, {0, 0});
      return frame.coversTarget();
    };
    EXPECT_EQ(paintsAll(300), c.paintsAll);
    if (!c.paintsAll) continue;
    EXPECT_FALSE(paintsAll(301));
    // Drawn over another screen's pixels, it looks as drawn on a cleared one.
    auto before = UiGraph::Create();
    before->SetSize(300, 200);
    before->SetColor({250, 10, 10, 255});
    UiRoot other;
    other.SetContentScale(1, 300, 200);
    other.AddChild(before);
    Offscreen reused(300, 200), fresh(300, 200);
    reused.Render(other, 1);
    reused.Render(root, 1);
    fresh.Render(root, 1);
    EXPECT_EQ(Differing(reused, fresh, 0), 0);
  }
}

// An image drawn at a steady size is one picture of exactly its pixels (a nine-sliced panel's
// border stays its width); while its size changes every frame no picture is made for each.
TEST(ImagePictureTest, AnImageIsOnePictureAtItsDrawnSizeExceptWhileItsSizeKeepsChanging) {
  engine::RunState run;
  engine::RunState::Scope scope(run);
  QuartersDecoder decoder;
  UiServices::Get().images = &decoder;
  ImageItem plain("Demo", "plain", "plain.png", 40, 40, std::nullopt);
  ImageItem panel("Demo", "panel", "panel.png", 40, 40, std::array<float, 4>{4, 4, 4, 4});

  const Bitmap* big = plain.AtSize({90, 70}, 1, false, 1);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->width(), 90);
  EXPECT_EQ(big->height(), 70);
  EXPECT_EQ(plain.AtSize({90, 70}, 1, false, 2), big);  // kept
  const Bitmap* gray = plain.AtSize({90, 70}, 1, true, 2);
  ASSERT_NE(gray, nullptr);
  EXPECT_EQ(gray->At(45, 35).r, gray->At(45, 35).g);

  const Bitmap* wide = panel.AtSize({300, 60, 4, 4, 4, 4}, 1, false, 1);
  ASSERT_NE(wide, nullptr);
  ASSERT_EQ(wide->width(), 300);
  for (int x : {0, 3, 150, 296, 299}) EXPECT_EQ(wide->At(x, 2), (Color{255, 255, 255, 255})) << x;
  for (int y : {0, 3, 30, 56, 59}) EXPECT_EQ(wide->At(1, y), (Color{255, 255, 255, 255})) << y;
  EXPECT_NE(wide->At(4, 30), (Color{255, 255, 255, 255}));  // the inside begins after the border
  EXPECT_NE(wide->At(295, 30), (Color{255, 255, 255, 255}));

  // A scale animation: a new size every frame. A few are made, then none until the size holds.
  int made = 0;
  for (int frame = 10; frame < 20; ++frame)
    made += plain.AtSize({50 + frame, 50 + frame}, 1, false, frame) != nullptr;
  EXPECT_LE(made, 3);
  EXPECT_NE(plain.AtSize({75, 75}, 1, false, 60), nullptr);  // held still: its own picture again
  UiServices::Get().images = nullptr;
}

// A frame that draws what the one before drew is told apart from one where anything moved, was
// recoloured or faded.
TEST(RecordedFrameTest, AFrameLikeThePreviousIsToldApartAndReplaysAsDrawn) {
  engine::RunState run;
  engine::RunState::Scope scope(run);
  UiRoot root;
  auto graph = UiGraph::Create();
  graph->SetXY(20, 30);
  graph->SetSize(100, 60);
  graph->SetRadius(10);
  root.AddChild(graph);
  RecordedFrame frame(200, 200);
  auto record = [&] {
    frame.Begin(200, 200, 0);
    root.Render(frame, 1, {0, 0});
    return frame.changed();
  };
  EXPECT_TRUE(record());
  EXPECT_FALSE(record());
  const std::vector<std::function<void()>> changes = {
      [&] { graph->SetXY(21, 30); },
      [&] {
        graph->SetFill({10, 20, 30, 255}, graph->fillBottom());
      },
      [&] { graph->SetAlpha(0.5f); }};
  for (const auto& change : changes) {
    change();
    EXPECT_TRUE(record());
    EXPECT_FALSE(record());
  }
  // The pictures it recorded stay while the frame may be replayed, even when their cache lets go.
  auto picture = std::make_shared<Bitmap>(4, 4);
  std::weak_ptr<const Bitmap> watched = picture;
  frame.Begin(200, 200, 0);
  DrawContext ctx{frame, 1, nullptr, {}, {}};
  DrawQuad(ctx, Matrix{}, {0, 0, 4, 4}, picture.get(), {0, 0, 1, 1}, {});
  picture.reset();
  EXPECT_FALSE(watched.expired());
  frame.Begin(200, 200, 0);
  EXPECT_TRUE(watched.expired());
}

// A drawing asked for while drawings are rasterised in the background is not drawn until it is
// ready, then looks as one made at once; with the setting off again, a new one is made at once.
TEST(ImagePictureTest, ADrawingRasterisedInTheBackgroundIsDrawnOnceReady) {
  engine::RunState run;
  engine::RunState::Scope scope(run);
  TempDir dir;
  dir.Write("badge.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\" viewBox=\"0 0 40 40\">"
            "<circle cx=\"20\" cy=\"20\" r=\"16\" fill=\"#33AAFF\"/></svg>");
  SdlImageDecoder decoder;
  UiServices& services = UiServices::Get();
  services.images = &decoder;
  const PanelSize size{80, 80};
  ImageItem later("P", "badge", dir.path() / "badge.svg", 40, 40, std::nullopt);
  services.decodeInBackground = true;
  int64_t frame = 1;
  const Bitmap* shown = later.AtSize(size, 2, false, frame);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->width(), 0);  // nothing yet: the frame does not wait
  services.decodeInBackground = false;
  for (int i = 0; i < 500 && shown->width() == 0; ++i) {  // a bound, not a timing: it ends long before
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    shown = later.AtSize(size, 2, false, ++frame);
  }
  ASSERT_EQ(shown->width(), 80);
  ImageItem atOnce("P", "badge", dir.path() / "badge.svg", 40, 40, std::nullopt);
  const Bitmap* made = atOnce.AtSize(size, 2, false, 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->pixels(), shown->pixels());
  EXPECT_EQ(later.AtSize({60, 60}, 1.5f, false, ++frame)->width(), 60);  // the setting is off: at once
  services.images = nullptr;
}

}  // namespace

namespace {

// Decodes every file at the size asked, a plain colour, and counts the decodes.
class SizedDecoder final : public ImageDecoder {
 public:
  BitmapPtr Decode(const char*, int w, int h, std::string*) override {
    ++decoded;
    auto b = std::make_shared<Bitmap>(w, h);
    std::fill(b->pixels().begin(), b->pixels().end(), uint8_t{200});
    return b;
  }
  bool NaturalSize(const char*, int& w, int& h) override {
    w = h = 40;
    return true;
  }
  int decoded = 0;
};

// An effect's image drawn at one size after another as it scales, over and over: each size of a
// small image is decoded once however often the effect plays; a large image keeps a few sizes
// only, so its memory stays bounded.
TEST(ImagePictureTest, EachSizeOfASmallImageIsDecodedOnceAndALargeImageKeepsAFew) {
  struct Case {
    const char* what;
    int base;         // the smallest size drawn, in pixels
    int decodesMore;  // decodes in a second round of the same sizes
  };
  const Case cases[] = {{"a spark's glow", 32, 0}, {"a full-screen flash", 1024, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::RunState run;
    engine::RunState::Scope scope(run);
    SizedDecoder decoder;
    UiServices::Get().images = &decoder;
    ImageItem item("Effect", "glow", "glow.png", 40, 40, std::nullopt);
    auto round = [&] {
      for (int k = 0; k < 12; ++k) {
        const int side = c.base + 32 * k;
        ASSERT_EQ(item.Get(side, side, false)->width(), side);
      }
    };
    round();
    EXPECT_EQ(decoder.decoded, 12);
    round();
    EXPECT_EQ(decoder.decoded, 12 + c.decodesMore);
  }
}

}  // namespace
