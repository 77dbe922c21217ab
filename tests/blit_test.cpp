// Pictures laid one to one onto the offscreen surface: each pixel blends as the renderer blends,
// whatever the picture's rows are like (clear margins, opaque stretches, one colour), and frames
// skip what a picture over the whole surface hides.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/offscreen.h"
#include "platform/sdl_canvas.h"
#include "test_support.h"
#include "toolkit/recorded_frame.h"
#include "toolkit/ui_root.h"

namespace {

using namespace toolkit;

// Draws one bitmap at `at`, its own size times `scale`, faded by `fade`.
class Picture final : public UiObject {
 public:
  Picture(BitmapPtr bitmap, Vec2 at, uint8_t fade, float scale = 1)
      : bitmap_(std::move(bitmap)), at_(at), fade_(fade), scale_(scale) {}
  void Draw(DrawContext& ctx, const Matrix& world, float, bool) const override {
    DrawQuad(ctx, world,
             {at_.x, at_.y, static_cast<float>(bitmap_->width()) * scale_,
              static_cast<float>(bitmap_->height()) * scale_},
             bitmap_.get(), {0, 0, 1, 1}, {255, 255, 255, fade_});
  }

 private:
  BitmapPtr bitmap_;
  Vec2 at_;
  uint8_t fade_;
  float scale_;
};

// Pixels from a small generator, so that every case has its own known colours.
uint8_t Noise(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return static_cast<uint8_t>(seed >> 24);
}

std::shared_ptr<Bitmap> Filled(int w, int h, const std::function<Color(int, int)>& colour) {
  auto b = std::make_shared<Bitmap>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color c = colour(x, y);
      uint8_t* p = &b->pixels()[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  return b;
}

// The renderer's blending: the source weighed by its (faded) alpha and the target by the rest, each
// out of 255 and rounded down.
Color Blended(Color s, Color d, int fade) {
  const int a = fade == 255 ? s.a : s.a * fade / 255;
  const auto mix = [a](int sc, int dc) { return static_cast<uint8_t>(sc * a / 255 + (255 - a) * dc / 255); };
  return {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), static_cast<uint8_t>(a + (255 - a) * d.a / 255)};
}

struct BlitCase {
  const char* what;
  int w, h;
  Vec2 at;
  uint8_t fade;
  std::function<Color(int, int, uint32_t&)> colour;
};

TEST(OneToOnePictureTest, EveryPixelBlendsAsTheRendererBlends) {
  // A rounded panel: clear corners, soft edges, an opaque middle, on widths that are no multiple of
  // four or eight.
  const auto panel = [](int x, int y, uint32_t& seed) -> Color {
    const int edge = std::min({x, y, 36 - x, 28 - y});
    const uint8_t a = edge < 2 ? 0 : edge < 5 ? static_cast<uint8_t>(60 * edge - 100) : 255;
    return {Noise(seed), Noise(seed), Noise(seed), a};
  };
  const auto anything = [](int, int, uint32_t& seed) -> Color {
    return {Noise(seed), Noise(seed), Noise(seed), Noise(seed)};
  };
  // Long runs of one colour (opaque, translucent) between short ones, soft edges and a clear gap.
  const auto flat = [](int x, int, uint32_t& seed) -> Color {
    if (x < 3) return {10, 20, 30, static_cast<uint8_t>(80 * x)};
    if (x < 20) return {200, 100, 50, 255};
    if (x < 24) return {0, 0, 0, 0};
    if (x < 39) return {90, 90, 250, 120};
    if (x < 55) return {30, 250, 90, 140};
    return {Noise(seed), Noise(seed), Noise(seed), 255};
  };
  const std::vector<BlitCase> cases = {
      {"a flat panel", 61, 12, {4, 3}, 255, flat},
      {"a flat panel, faded", 61, 12, {4, 3}, 77, flat},
      {"a flat panel partly left of the surface", 61, 12, {-22, 3}, 255, flat},
      {"a panel with soft edges", 37, 29, {5, 6}, 255, panel},
      {"a faded panel", 37, 29, {5, 6}, 128, panel},
      {"a panel partly left of and above the surface", 37, 29, {-9, -4}, 255, panel},
      {"a panel partly right of and below the surface", 37, 29, {50, 40}, 255, panel},
      {"rows of one colour each",
       45,
       30,
       {3, 2},
       255,
       [](int, int y, uint32_t&) -> Color {
         return {static_cast<uint8_t>(y * 8), 40, 200, static_cast<uint8_t>(y * 8)};
       }},
      {"one translucent colour",
       61,
       33,
       {0, 0},
       255,
       [](int, int, uint32_t&) -> Color {
         return {200, 30, 90, 77};
       }},
      {"one faded opaque colour",
       61,
       33,
       {2, 1},
       90,
       [](int, int, uint32_t&) -> Color {
         return {200, 30, 90, 255};
       }},
      {"pixels of every alpha", 53, 21, {7, 9}, 255, anything},
      {"pixels of every alpha, faded", 53, 21, {7, 9}, 200, anything},
  };
  constexpr int kW = 70, kH = 56;
  for (const BlitCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine::RunState run;
    engine::RunState::Scope scope(run);
    uint32_t seed = 7;
    // An opaque backdrop of noise under the picture.
    auto backdrop = Filled(kW, kH, [&](int, int) -> Color {
      return {Noise(seed), Noise(seed), Noise(seed), 255};
    });
    auto picture = Filled(c.w, c.h, [&](int x, int y) { return c.colour(x, y, seed); });
    UiRoot root;
    root.AddChild(std::make_shared<Picture>(backdrop, Vec2{0, 0}, 255));
    root.AddChild(std::make_shared<Picture>(picture, c.at, c.fade));
    Offscreen screen(kW, kH);
    screen.Render(root, 1);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int px = x - static_cast<int>(c.at.x), py = y - static_cast<int>(c.at.y);
        const bool inside = px >= 0 && py >= 0 && px < c.w && py < c.h;
        const Color under = backdrop->At(x, y);
        const Color want = inside ? Blended(picture->At(px, py), under, c.fade) : under;
        wrong += !(screen.Pixel(x, y) == want);
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Pictures of noise of the alpha given, made by `build` on a root; the pixels that differ between
// the surface drawn whole and drawn in bands of 7 rows.
using Noisy = std::function<std::shared_ptr<Bitmap>(int w, int h, uint8_t alpha)>;
int DifferingInBands(int w, int h, const std::function<void(UiRoot&, const Noisy&)>& build) {
  const auto render = [&](Offscreen& screen) {
    engine::RunState run;
    engine::RunState::Scope scope(run);
    uint32_t seed = 3;
    const Noisy noise = [&seed](int nw, int nh, uint8_t alpha) {
      return Filled(nw, nh, [&seed, alpha](int, int) -> Color {
        return {Noise(seed), Noise(seed), Noise(seed), alpha};
      });
    };
    UiRoot root;
    build(root, noise);
    screen.Render(root, 1);
  };
  Offscreen whole(w, h, 0), banded(w, h, 7);
  render(whole);
  render(banded);
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) differing += !(whole.Pixel(x, y) == banded.Pixel(x, y));
  return differing;
}

// Rotated, scaled, fractional, clipped and translucent pictures across band edges: drawn band by band,
// the surface is the same as drawn whole.
TEST(OneToOnePictureTest, BandsDrawWhatTheWholeSurfaceDraws) {
  constexpr int kW = 90, kH = 80;
  EXPECT_EQ(DifferingInBands(
                kW, kH,
                [&](UiRoot& root, const Noisy& noise) {
                  root.AddChild(std::make_shared<Picture>(noise(kW, kH, 255), Vec2{0, 0}, 255));
                  auto turned = std::make_shared<Picture>(noise(40, 30, 200), Vec2{0, 0}, 255);
                  turned->SetXY(30, 20);
                  turned->SetRotation(25);
                  root.AddChild(turned);
                  root.AddChild(std::make_shared<Picture>(noise(33, 17, 255), Vec2{3.5f, 40.25f}, 255));
                  root.AddChild(std::make_shared<Picture>(noise(20, 16, 180), Vec2{10.3f, 4.6f}, 255, 1.37f));
                  auto clipped = UiComponent::Create();
                  clipped->clip = true;
                  clipped->SetXY(50, 5);
                  clipped->SetSize(25, 60);
                  clipped->AddChild(std::make_shared<Picture>(noise(40, 70, 255), Vec2{-5, -3}, 255));
                  root.AddChild(clipped);
                  root.AddChild(std::make_shared<Picture>(noise(kW, kH, 90), Vec2{0, 0}, 255));
                }),
            0);
}

// A window over the board: translucent layers over the whole surface, then an opaque panel
// narrower than it, a translucent picture on the panel and one over all. Drawn band by band (what
// lies under the panel left out or cut to its sides), the surface is the same as drawn whole.
TEST(OneToOnePictureTest, BandsUnderAPanelDrawWhatTheWholeSurfaceDraws) {
  constexpr int kW = 90, kH = 80;
  EXPECT_EQ(
      DifferingInBands(kW, kH,
                       [&](UiRoot& root, const Noisy& noise) {
                         root.AddChild(std::make_shared<Picture>(noise(kW, kH, 255), Vec2{0, 0}, 255));
                         root.AddChild(std::make_shared<Picture>(noise(30, 50, 160), Vec2{10, 20}, 255));
                         root.AddChild(std::make_shared<Picture>(noise(kW, kH, 120), Vec2{0, 0}, 255));
                         root.AddChild(std::make_shared<Picture>(noise(50, 60, 255), Vec2{20, 10}, 255));
                         root.AddChild(std::make_shared<Picture>(noise(20, 20, 150), Vec2{30, 30}, 255));
                         root.AddChild(std::make_shared<Picture>(noise(kW, kH, 90), Vec2{0, 0}, 255));
                       }),
      0);
}

// Records calls on a 100 x 100 target and tells which of them the frame draws.
class Tally final : public Canvas {
 public:
  void DrawTriangles(const Bitmap* bitmap, const Vertex*, int, const int*, int) override {
    drawn.push_back(bitmap);
  }
  void PushClip(const Rect&) override {}
  void PopClip() override {}
  int width() const override { return 100; }
  int height() const override { return 100; }
  std::vector<const Bitmap*> drawn;
};

TEST(RecordedFrameTest, WhatAPictureOverTheWholeTargetHidesIsNotDrawn) {
  const auto opaque = Filled(100, 100, [](int, int) -> Color { return {1, 2, 3, 255}; });
  const auto larger = Filled(120, 130, [](int, int) -> Color { return {1, 2, 3, 255}; });
  const auto holed = Filled(100, 100, [](int x, int) -> Color {
    return {1, 2, 3, uint8_t(x == 50 ? 0 : 255)};
  });
  const auto small = Filled(10, 10, [](int, int) -> Color { return {9, 9, 9, 128}; });
  struct Cover {
    const char* what;
    const Bitmap* bitmap;
    Rect at;
    uint8_t fade;
    bool clipped;
    bool hides;
  };
  const std::vector<Cover> covers = {
      {"an opaque picture of the target's size", opaque.get(), {0, 0, 100, 100}, 255, false, true},
      {"a larger one standing over every edge", larger.get(), {-10, -15, 120, 130}, 255, false, true},
      {"a plain opaque colour", nullptr, {0, 0, 100, 100}, 255, false, true},
      {"a faded picture", opaque.get(), {0, 0, 100, 100}, 254, false, false},
      {"a picture with a clear column", holed.get(), {0, 0, 100, 100}, 255, false, false},
      {"a picture one pixel short", opaque.get(), {1, 0, 100, 100}, 255, false, false},
      {"a picture inside a clip", opaque.get(), {0, 0, 100, 100}, 255, true, false},
  };
  for (const Cover& c : covers) {
    SCOPED_TRACE(c.what);
    RecordedFrame frame(100, 100);
    frame.Begin(100, 100, 0);
    DrawContext ctx{frame, 1, nullptr, {}, {}};
    DrawQuad(ctx, Matrix{}, {5, 5, 10, 10}, small.get(), {0, 0, 1, 1}, {});
    if (c.clipped) frame.PushClip({0, 0, 100, 100});
    DrawQuad(ctx, Matrix{}, c.at, c.bitmap, {0, 0, 1, 1}, {255, 255, 255, c.fade});
    if (c.clipped) frame.PopClip();
    DrawQuad(ctx, Matrix{}, {20, 20, 10, 10}, small.get(), {0, 0, 1, 1}, {});
    Tally tally;
    frame.Replay(tally);
    const std::vector<const Bitmap*> all = {small.get(), c.bitmap, small.get()};
    const std::vector<const Bitmap*> shown = {c.bitmap, small.get()};
    EXPECT_EQ(tally.drawn, c.hides ? shown : all);
    EXPECT_EQ(frame.coversTarget(), c.hides);
  }
}

// Records which bitmaps each band (each outermost clip) of a 100 x 100 target draws.
class Bands final : public Canvas {
 public:
  void DrawTriangles(const Bitmap* bitmap, const Vertex*, int, const int*, int) override {
    drawn.back().push_back(bitmap);
  }
  void PushClip(const Rect& r) override {
    if (++depth_ == 1) drawn.emplace_back(), rows.push_back(r);
  }
  void PopClip() override { --depth_; }
  int width() const override { return 100; }
  int height() const override { return 100; }
  std::vector<std::vector<const Bitmap*>> drawn;
  std::vector<Rect> rows;  // each band's

  // What the band holding row `y` draws.
  const std::vector<const Bitmap*>& At(float y) const {
    for (size_t b = 0; b < rows.size(); ++b)
      if (rows[b].y <= y && y < rows[b].y + rows[b].h) return drawn[b];
    static const std::vector<const Bitmap*> kNone;
    return kNone;
  }

 private:
  int depth_ = 0;
};

// Drawn in bands, a band starts at the last picture that paints all of its pixels: here a picture
// opaque except for its top ten rows hides what lies under it in every band but the first.
TEST(RecordedFrameTest, EachBandStartsAtThePictureThatPaintsItWhole) {
  const auto under = Filled(100, 100, [](int, int) -> Color { return {9, 9, 9, 255}; });
  const auto over = Filled(100, 100, [](int x, int y) -> Color {
    return {static_cast<uint8_t>(x), 2, 3, static_cast<uint8_t>(y < 10 ? 100 : 255)};
  });
  RecordedFrame frame(100, 100);
  frame.Begin(100, 100, 0);
  DrawContext ctx{frame, 1, nullptr, {}, {}};
  DrawQuad(ctx, Matrix{}, {0, 0, 100, 100}, under.get(), {0, 0, 1, 1}, {});
  DrawQuad(ctx, Matrix{}, {0, 0, 100, 100}, over.get(), {0, 0, 1, 1}, {});
  Bands bands;
  frame.ReplayInBands(bands, 10);
  ASSERT_EQ(bands.drawn.size(), 10u);
  EXPECT_EQ(bands.drawn[0], (std::vector<const Bitmap*>{under.get(), over.get()}));
  for (size_t b = 1; b < 10; ++b) EXPECT_EQ(bands.drawn[b], (std::vector<const Bitmap*>{over.get()})) << b;
}

// A frame drawn again only in the rows and columns ChangedRows names, onto a surface that holds the
// frame before it, shows what the whole frame drawn afresh shows: a picture fading and moving, one turning
// (drawn as triangles), and the rest as it was. A clip that moves, or calls that are not the
// previous frame's one for one, ask for the whole surface.
TEST(RecordedFrameTest, RedrawingTheChangedRowsShowsWhatTheWholeFrameShows) {
  constexpr int kSide = 96;
  const auto ground = Filled(kSide, kSide, [](int x, int y) -> Color {
    return {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 2), 90, 255};
  });
  const auto glow = Filled(20, 20, [](int x, int y) -> Color {
    return {250, 200, static_cast<uint8_t>(x * 12), static_cast<uint8_t>((x + y) * 6)};
  });
  // Frame `k`: the glow a little lower and fainter each frame, a turning picture at the bottom
  // turned further, and a clip around the middle band.
  auto record = [&](RecordedFrame& frame, int k, float clipAt, int turn) {
    frame.Begin(kSide, kSide, 0);
    DrawContext ctx{frame, 1, nullptr, {}, {}};
    DrawQuad(ctx, Matrix{}, {0, 0, kSide, kSide}, ground.get(), {0, 0, 1, 1}, {});
    DrawQuad(ctx, Matrix{}, {10.5f, 20.0f + 3.3f * static_cast<float>(k), 30, 30}, glow.get(), {0, 0, 1, 1},
             {255, 255, 255, static_cast<uint8_t>(250 - 40 * k)});
    frame.PushClip({0, clipAt, kSide, 20});
    DrawQuad(ctx, Matrix{}, {40, 40, 20, 20}, glow.get(), {0, 0, 1, 1}, {});
    frame.PopClip();
    const float r = 0.2f + 0.3f * static_cast<float>(turn), c = std::cos(r) * 12, s = std::sin(r) * 12;
    const Vertex turned[4] = {{{60 - c + s, 80 - s - c}, {}, {0, 0}},
                              {{60 + c + s, 80 + s - c}, {}, {1, 0}},
                              {{60 + c - s, 80 + s + c}, {}, {1, 1}},
                              {{60 - c - s, 80 - s + c}, {}, {0, 1}}};
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    frame.DrawTriangles(glow.get(), turned, 4, quad, 6);
  };
  struct Surface {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<SdlCanvas> canvas = std::make_unique<SdlCanvas>(renderer, surface);
    ~Surface() {
      canvas.reset();
      SDL_DestroyRenderer(renderer);
      SDL_FreeSurface(surface);
    }
    // Rows [top, bottom) cleared and the frame's bands over them drawn.
    void Draw(const RecordedFrame& frame, int top, int bottom, int left, int right) {
      SDL_Rect part{left, top, right - left, bottom - top};
      SDL_FillRect(surface, &part, 0);
      frame.ReplayInBands(*canvas, 16, top, bottom, left, right);
      SDL_RenderFlush(renderer);
    }
    std::vector<uint8_t> Pixels() const {
      const auto* p = static_cast<const uint8_t*>(surface->pixels);
      return {p, p + static_cast<size_t>(surface->pitch) * kSide};
    }
  };
  RecordedFrame frame(kSide, kSide);
  Surface kept;
  record(frame, 0, 40, 0);
  kept.Draw(frame, 0, kSide, 0, kSide);
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    // The picture turns in the first two frames, and stands still in the third.
    const bool turning = k < 3;
    record(frame, k, 40, std::min(k, 2));
    int top = -1, bottom = -1, left = -1, right = -1;
    ASSERT_TRUE(frame.ChangedRows(top, bottom, left, right));
    EXPECT_LE(top, 20 + 3 * (k - 1));  // the glow's rows, before and after
    EXPECT_GE(bottom, turning ? 92 : 50 + 3 * k);
    EXPECT_LT(bottom - top, kSide - 8);  // not the whole surface
    if (turning) {                       // drawn as triangles, which no band's clip cuts across
      EXPECT_EQ(left, 0);
      EXPECT_EQ(right, kSide);
    } else {  // the glow's columns alone
      EXPECT_LE(left, 10);
      EXPECT_GE(right, 41);
      EXPECT_LT(right, 60);
    }
    kept.Draw(frame, top, bottom, left, right);
    Surface fresh;
    fresh.Draw(frame, 0, kSide, 0, kSide);
    EXPECT_EQ(kept.Pixels(), fresh.Pixels());
  }
  record(frame, 3, 40, 2);
  int top = -1, bottom = -1, left = -1, right = -1;
  ASSERT_TRUE(frame.ChangedRows(top, bottom, left, right));
  EXPECT_EQ(top, bottom) << "the same frame again: nothing to draw";
  record(frame, 3, 44, 2);
  EXPECT_FALSE(frame.ChangedRows(top, bottom, left, right)) << "a clip moved";
  frame.Begin(kSide, kSide, 0);
  EXPECT_FALSE(frame.ChangedRows(top, bottom, left, right)) << "fewer calls";
}

// In bands, a picture that a later one outside any clip paints over opaquely across the band (a
// window's panel over the board) is left out of that band, and only then.
TEST(RecordedFrameTest, WhatALaterPanelCoversInABandIsNotDrawnThere) {
  const auto panel = Filled(60, 60, [](int, int) -> Color { return {1, 2, 3, 255}; });
  // Opaque but for its top row's corner and a clear column at 35 (target column 55).
  const auto holed = Filled(60, 60, [](int x, int y) -> Color {
    return {1, 2, 3, static_cast<uint8_t>((y == 0 && x < 5) || x == 35 ? 0 : 255)};
  });
  const auto dot = Filled(10, 10, [](int, int) -> Color { return {9, 9, 9, 128}; });
  struct Case {
    const char* what;
    const Bitmap* panel;
    Rect dotAt;
    uint8_t fade;
    bool clipped;
    bool hidden;
  };
  const std::vector<Case> cases = {
      {"a dot inside the panel", panel.get(), {30, 30, 10, 10}, 255, false, true},
      {"a dot on the panel's opaque columns of a picture with a clear one",
       holed.get(),
       {30, 30, 10, 10},
       255,
       false,
       true},
      {"a dot over the clear column", holed.get(), {50, 30, 10, 10}, 255, false, false},
      {"a dot standing past the panel's edge", panel.get(), {15, 30, 10, 10}, 255, false, false},
      {"a dot under a faded panel", panel.get(), {30, 30, 10, 10}, 254, false, false},
      {"a dot under a panel inside a clip", panel.get(), {30, 30, 10, 10}, 255, true, false},
      {"a dot on a plain opaque colour", nullptr, {30, 30, 10, 10}, 255, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedFrame frame(100, 100);
    frame.Begin(100, 100, 0);
    DrawContext ctx{frame, 1, nullptr, {}, {}};
    DrawQuad(ctx, Matrix{}, c.dotAt, dot.get(), {0, 0, 1, 1}, {});
    if (c.clipped) frame.PushClip({0, 0, 100, 100});
    DrawQuad(ctx, Matrix{}, {20, 20, 60, 60}, c.panel, {0, 0, 1, 1}, {255, 255, 255, c.fade});
    if (c.clipped) frame.PopClip();
    Bands bands;
    frame.ReplayInBands(bands, 10);
    // The band the dot lies in.
    const std::vector<const Bitmap*> shown = {c.panel};
    const std::vector<const Bitmap*> all = {dot.get(), c.panel};
    EXPECT_EQ(bands.At(35), c.hidden ? shown : all);
  }
  // A picture wider than the panel under it is drawn beside it, in two pieces.
  {
    const auto wide = Filled(100, 100, [](int, int) -> Color { return {4, 5, 6, 200}; });
    RecordedFrame frame(100, 100);
    frame.Begin(100, 100, 0);
    DrawContext ctx{frame, 1, nullptr, {}, {}};
    DrawQuad(ctx, Matrix{}, {0, 0, 100, 100}, wide.get(), {0, 0, 1, 1}, {});
    DrawQuad(ctx, Matrix{}, {20, 20, 60, 60}, panel.get(), {0, 0, 1, 1}, {});
    Bands bands;
    frame.ReplayInBands(bands, 10);
    EXPECT_EQ(bands.At(35), (std::vector<const Bitmap*>{wide.get(), wide.get(), panel.get()}));
    EXPECT_EQ(bands.At(5), (std::vector<const Bitmap*>{wide.get()}));
  }
  // The panel's top row is clear at its corner: a dot there, in the panel's first band, is drawn.
  RecordedFrame frame(100, 100);
  frame.Begin(100, 100, 0);
  DrawContext ctx{frame, 1, nullptr, {}, {}};
  DrawQuad(ctx, Matrix{}, {21, 20, 5, 10}, dot.get(), {0, 0, 1, 1}, {});
  DrawQuad(ctx, Matrix{}, {20, 20, 60, 60}, holed.get(), {0, 0, 1, 1}, {});
  Bands bands;
  frame.ReplayInBands(bands, 10);
  EXPECT_EQ(bands.At(20), (std::vector<const Bitmap*>{dot.get(), holed.get()}));
}

}  // namespace
