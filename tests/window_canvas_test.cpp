// The window's canvas draws from textures alone: a bitmap that can be made again lets its pixels go
// once uploaded and is made again, looking the same, when its texture is lost; textures go with
// their bitmaps, and beyond the budget those not drawn in the frame go.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "platform/sdl_canvas.h"
#include "platform/sdl_text_engine.h"
#include "toolkit/shape_cache.h"
#include "toolkit/text_cache.h"
#include "toolkit/ui_services.h"

namespace {

using namespace toolkit;

// A canvas as the window has it (textures only), drawing into a surface the test can read.
class WindowCanvas {
 public:
  explicit WindowCanvas(bool offscreen = false)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32)),
        renderer_(SDL_CreateSoftwareRenderer(surface_)),
        canvas_(std::make_unique<SdlCanvas>(renderer_, offscreen ? surface_ : nullptr)) {}
  ~WindowCanvas() {
    canvas_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }

  // Clears the surface and draws `bitmap` at its own size in the top left corner.
  std::vector<uint8_t> Draw(const Bitmap& bitmap) {
    SDL_FillRect(surface_, nullptr, 0);
    const float w = static_cast<float>(bitmap.width()), h = static_cast<float>(bitmap.height());
    const Vertex v[4] = {
        {{0, 0}, {}, {0, 0}}, {{w, 0}, {}, {1, 0}}, {{w, h}, {}, {1, 1}}, {{0, h}, {}, {0, 1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    canvas_->DrawTriangles(&bitmap, v, 4, indices, 6);
    SDL_RenderFlush(renderer_);
    const auto* p = static_cast<const uint8_t*>(surface_->pixels);
    return {p, p + static_cast<size_t>(surface_->pitch) * kSide};
  }

  // What the surface holds now, the renderer's queue drawn first.
  std::vector<uint8_t> Pixels() {
    SDL_RenderFlush(renderer_);
    const auto* p = static_cast<const uint8_t*>(surface_->pixels);
    return {p, p + static_cast<size_t>(surface_->pitch) * kSide};
  }
  SdlCanvas& canvas() { return *canvas_; }
  static constexpr int kSide = 64;

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  std::unique_ptr<SdlCanvas> canvas_;
};

// A bitmap of a colour pattern whose source makes the same pattern and counts how often it did.
BitmapPtr Pattern(int w, int h, int* remakes) {
  auto make = [w, h] {
    auto b = std::make_shared<Bitmap>(w, h);
    for (size_t i = 0; i < b->pixels().size(); ++i) b->pixels()[i] = static_cast<uint8_t>(i * 37 % 251);
    for (size_t i = 3; i < b->pixels().size(); i += 4) b->pixels()[i] = i % 3 ? 255 : 128;
    return b;
  };
  auto b = make();
  b->SetSource([make, remakes] {
    ++*remakes;
    return BitmapPtr(make());
  });
  return b;
}

// Decodes every file as a 24 x 24 picture of four coloured quarters.
class QuartersDecoder final : public ImageDecoder {
 public:
  BitmapPtr Decode(const char*, int, int, std::string*) override {
    auto b = std::make_shared<Bitmap>(24, 24);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const uint8_t q = static_cast<uint8_t>((x < 12 ? 0 : 1) + (y < 12 ? 0 : 2));
        const uint8_t rgba[4] = {static_cast<uint8_t>(60 * q), 200, static_cast<uint8_t>(40 + 50 * q),
                                 static_cast<uint8_t>(x == 0 ? 100 : 255)};
        std::copy(rgba, rgba + 4, b->pixels().begin() + (y * 24 + x) * 4);
      }
    return b;
  }
  bool NaturalSize(const char*, int& w, int& h) override {
    w = h = 24;
    return true;
  }
};

// A background of its own colours, so that what is laid over it shows.
BitmapPtr Ground() {
  auto ground = std::make_shared<Bitmap>(64, 64);
  for (size_t i = 0; i < ground->pixels().size(); ++i)
    ground->pixels()[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 7 % 256);
  return ground;
}

// The ground and then `picture` on the triangles (clipped to `clip`, if any), drawn by the
// renderer ([0]) and by the game's own drawing ([1]).
std::array<std::vector<uint8_t>, 2> DrawnBothWays(const Bitmap& picture, const std::vector<Vertex>& vertices,
                                                  const std::vector<int>& indices, std::optional<Rect> clip) {
  const BitmapPtr ground = Ground();
  const Color white{255, 255, 255, 255};
  const Vertex under[4] = {
      {{0, 0}, white, {0, 0}}, {{64, 0}, white, {1, 0}}, {{64, 64}, white, {1, 1}}, {{0, 64}, white, {0, 1}}};
  const int quad[6] = {0, 1, 2, 0, 2, 3};
  std::array<std::vector<uint8_t>, 2> drawn;
  for (bool own : {false, true}) {
    WindowCanvas window(own);
    window.canvas().DrawTriangles(ground.get(), under, 4, quad, 6);
    if (clip) window.canvas().PushClip(*clip);
    if (!indices.empty())
      window.canvas().DrawTriangles(&picture, vertices.data(), static_cast<int>(vertices.size()),
                                    indices.data(), static_cast<int>(indices.size()));
    if (clip) window.canvas().PopClip();
    drawn[own] = window.Pixels();
  }
  return drawn;
}

// How many pixels of two drawings differ at all, by more than a rounding (2) and by much (48).
struct Differences {
  int any = 0, off = 0, far = 0;
};
Differences Compared(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Differences d;
  for (size_t i = 0; i < a.size(); i += 4) {
    int most = 0;
    for (size_t k = 0; k < 4; ++k) most = std::max(most, std::abs(a[i + k] - b[i + k]));
    d.any += most > 0;
    d.off += most > 2;
    d.far += most > 48;
  }
  return d;
}

// A panel drawn in slices that meet at fractions of a pixel (a nine-sliced image while it scales)
// is drawn whole: no column between two slices is left out, whichever way the window draws.
TEST(WindowCanvasTest, SlicesThatMeetBetweenPixelsLeaveNoGap) {
  for (bool offscreen : {false, true}) {
    SCOPED_TRACE(offscreen ? "own drawing" : "the driver's");
    WindowCanvas window(offscreen);
    auto white = std::make_shared<Bitmap>(8, 8);
    std::fill(white->pixels().begin(), white->pixels().end(), uint8_t{255});
    const float edges[] = {3.6f, 10.4f, 20.2f, 31.7f, 40.5f};
    const float top = 2.3f, bottom = 12.6f;
    for (size_t i = 0; i + 1 < std::size(edges); ++i) {
      const float l = edges[i], r = edges[i + 1];
      const Vertex v[4] = {{{l, top}, {255, 255, 255, 255}, {0, 0}},
                           {{r, top}, {255, 255, 255, 255}, {1, 0}},
                           {{r, bottom}, {255, 255, 255, 255}, {1, 1}},
                           {{l, bottom}, {255, 255, 255, 255}, {0, 1}}};
      const int indices[6] = {0, 1, 2, 0, 2, 3};
      window.canvas().DrawTriangles(white.get(), v, 4, indices, 6);
    }
    // Rows of the slices, below the first slice's top: every column from the first edge to the last
    // is painted.
    const std::vector<uint8_t> pixels = window.Pixels();
    for (int y = 4; y < 12; ++y)
      for (int x = 4; x < 40; ++x)
        EXPECT_EQ(pixels[static_cast<size_t>((y * WindowCanvas::kSide + x) * 4 + 3)], 255) << x << "," << y;
  }
}

TEST(WindowCanvasTest, PixelsThatCanBeMadeAgainGoOnUploadAndComeBackTheSameWhenTheTextureIsLost) {
  engine::RunState run;
  engine::RunState::Scope scope(run);
  QuartersDecoder decoder;
  SdlTextEngine text;
  UiServices::Get().images = &decoder;
  ImageItem plain("Demo", "plain", "plain.svg", 24, 24, std::nullopt);
  ImageItem panel("Demo", "panel", "panel.svg", 24, 24, std::array<float, 4>{4, 4, 4, 4});
  ShapeLook shape;
  shape.shape = Shape::Ellipse;
  shape.w = shape.h = 40;
  shape.fillTop = {200, 40, 40, 255};
  shape.fillBottom = {40, 40, 200, 160};
  shape.lineWidth = 3;
  shape.lineColor = {255, 255, 255, 255};
  shape.pixelWidth = shape.pixelHeight = 40;
  TextCache::Style style;
  style.size = 20;
  style.outline = 2;
  int remakes = 0;

  struct Case {
    const char* made;
    std::function<const Bitmap*()> bitmap;
  };
  BitmapPtr pattern = Pattern(30, 20, &remakes);
  BitmapPtr textBitmap = TextCache::Render(text, "Pelmora", style, "English", 1);
  const Case cases[] = {
      {"a bitmap with a source", [&] { return pattern.get(); }},
      {"a shape", [&] { return ShapeCache::Get().Find(shape).get(); }},
      {"a text", [&] { return textBitmap.get(); }},
      {"an image decoded at a size", [&] { return plain.Get(32, 32, false); }},
      {"a grey image", [&] { return plain.Get(32, 32, true); }},
      {"an image scaled to its drawn size",
       [&] {
         return plain.AtSize({50, 40}, 1, false, 1);
       }},
      {"a nine-sliced panel",
       [&] {
         return panel.AtSize({60, 30, 4, 4, 4, 4}, 1, false, 1);
       }},
      {"a grey panel",
       [&] {
         return panel.AtSize({60, 30, 4, 4, 4, 4}, 1, true, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    WindowCanvas window;
    const Bitmap* bitmap = c.bitmap();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_GT(bitmap->width(), 0);
    const std::vector<uint8_t> pixels = bitmap->pixels();
    const std::vector<uint8_t> first = window.Draw(*bitmap);
    EXPECT_FALSE(bitmap->holdsPixels());
    window.canvas().ForgetTextures();
    EXPECT_EQ(window.Draw(*bitmap), first);  // uploaded again from pixels made anew
    EXPECT_FALSE(bitmap->holdsPixels());
    EXPECT_EQ(bitmap->pixels(), pixels);
  }
  EXPECT_EQ(remakes, 2);  // the pattern was made again for its second upload and for the check
  UiServices::Get().images = nullptr;
}

TEST(WindowCanvasTest, PixelsStayWhereTheyCannotBeMadeAgainOrTheCanvasReadsThem) {
  struct Case {
    const char* name;
    bool offscreen, source;
  };
  for (const Case c :
       {Case{"window, no source", false, false}, Case{"offscreen, with a source", true, true}}) {
    SCOPED_TRACE(c.name);
    int remakes = 0;
    BitmapPtr bitmap = Pattern(16, 16, &remakes);
    if (!c.source) std::const_pointer_cast<Bitmap>(bitmap)->SetSource(nullptr);
    WindowCanvas canvas(c.offscreen);
    canvas.Draw(*bitmap);
    EXPECT_TRUE(bitmap->holdsPixels());
    EXPECT_FALSE(bitmap->ReleasePixels() && !c.source);
  }
}

TEST(BitmapTest, PixelsLetGoAreMadeAgainOrTransparentWhenTheSourceNoLongerCan) {
  int remakes = 0;
  BitmapPtr bitmap = Pattern(5, 3, &remakes);
  const std::vector<uint8_t> pixels = bitmap->pixels();
  ASSERT_TRUE(bitmap->ReleasePixels());
  EXPECT_FALSE(bitmap->ReleasePixels());  // already gone
  EXPECT_EQ(bitmap->At(2, 1), (Color{pixels[28], pixels[29], pixels[30], pixels[31]}));
  EXPECT_EQ(remakes, 1);

  auto lost = std::make_shared<Bitmap>(4, 2);
  lost->pixels().assign(lost->pixels().size(), 200);
  lost->SetSource([] { return std::make_shared<const Bitmap>(3, 3); });  // another size: unusable
  ASSERT_TRUE(lost->ReleasePixels());
  EXPECT_EQ(lost->pixels(), std::vector<uint8_t>(4 * 2 * 4, 0));
}

TEST(WindowCanvasTest, TexturesGoWithTheirBitmapsAndBeyondTheBudgetThoseNotDrawnInTheFrame) {
  WindowCanvas window;
  int remakes = 0;
  const size_t budget = size_t{WindowCanvas::kSide} * WindowCanvas::kSide * 4 * SdlCanvas::kBudgetScreens;
  std::vector<BitmapPtr> bitmaps;
  for (size_t bytes = 0; bytes <= 2 * budget; bytes += 32 * 32 * 4)
    bitmaps.push_back(Pattern(32, 32, &remakes));
  for (const BitmapPtr& b : bitmaps) window.Draw(*b);
  window.canvas().EndFrame();
  EXPECT_EQ(window.canvas().textureCount(), bitmaps.size());  // all drawn in that frame: all kept

  window.Draw(*bitmaps.front());
  window.canvas().EndFrame();
  EXPECT_LE(window.canvas().textureBytes(), budget);
  EXPECT_GT(window.canvas().textureBytes(), budget / 2);
  window.Draw(*bitmaps.front());
  EXPECT_EQ(remakes, 0);  // the frame's own texture stayed

  const size_t kept = window.canvas().textureCount();
  bitmaps.pop_back();
  bitmaps.erase(bitmaps.begin());
  window.canvas().EndFrame();
  EXPECT_LT(window.canvas().textureCount(), kept);  // gone with their bitmaps
  EXPECT_GE(window.canvas().textureCount(), kept - 2);
}

}  // namespace

// The game's own drawing of a bitmap stretched onto an upright quad (scaled, tinted, faded, a part
// of it, clipped) looks as the renderer draws it: the shares of pixels off by more than a rounding,
// and by much, stay small (a pixel at an edge of the quad, or where a sample falls between two).
TEST(WindowCanvasTest, OwnDrawingOfStretchedBitmapsLooksAsTheRenderers) {
  auto pattern = std::make_shared<Bitmap>(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint8_t rgba[4] = {static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16),
                               static_cast<uint8_t>((x + y) % 2 ? 220 : 40),
                               static_cast<uint8_t>(x < 2 || y < 2 ? 0 : (x + y) * 8)};
      std::copy(rgba, rgba + 4, pattern->pixels().begin() + (y * 16 + x) * 4);
    }
  const Color white{255, 255, 255, 255}, tint{200, 120, 60, 150};
  // An upright quad from (x0, y0) to (x1, y1) showing the part (u0, v0)-(u1, v1) of the bitmap.
  auto upright = [](float x0, float y0, float x1, float y1, Color c, float u0 = 0, float v0 = 0, float u1 = 1,
                    float v1 = 1) {
    return std::vector<Vertex>{
        {{x0, y0}, c, {u0, v0}}, {{x1, y0}, c, {u1, v0}}, {{x1, y1}, c, {u1, v1}}, {{x0, y1}, c, {u0, v1}}};
  };
  struct Case {
    const char* what;
    std::vector<Vertex> quad;
    std::optional<Rect> clip;
  };
  const Case cases[] = {
      {"stretched two and a half times", upright(4.2f, 3.7f, 44.2f, 43.7f, white), {}},
      {"tinted and faded", upright(4.2f, 3.7f, 44.2f, 43.7f, tint), {}},
      {"a slice of the bitmap", upright(5, 5, 45, 30, white, 0.25f, 0.25f, 0.75f, 0.75f), {}},
      {"shrunk", upright(10, 10, 18, 18, white), {}},
      {"clipped", upright(4.2f, 3.7f, 60.2f, 59.7f, tint), Rect{10, 12, 21, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto drawn = DrawnBothWays(*pattern, c.quad, {0, 1, 2, 0, 2, 3}, c.clip);
    const auto [any, off, far] = Compared(drawn[0], drawn[1]);
    const int pixels = static_cast<int>(drawn[0].size() / 4);
    EXPECT_LE(off, pixels / 50) << "pixels off by more than 2";
    EXPECT_LE(far, pixels / 200) << "pixels off by more than 48";
  }
}

// Triangles that are not an upright rectangle (pictures turned by any angle, a batch of particles,
// a ribbon whose corners have colours of their own) are laid by the game's own drawing onto the
// surface pixel for pixel as the renderer draws them, clipped or reaching off the surface. In a
// batch of particles, those standing upright are stretched copies, as the renderer takes them,
// within the stretch's rounding.
TEST(WindowCanvasTest, OwnDrawingOfTurnedTrianglesIsTheRenderersPixelForPixel) {
  auto pattern = std::make_shared<Bitmap>(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint8_t rgba[4] = {static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16),
                               static_cast<uint8_t>((x + y) % 2 ? 220 : 40),
                               static_cast<uint8_t>(x < 2 || y < 2 ? 0
                                                    : x > 12       ? 255
                                                                   : (x + y) * 8)};
      std::copy(rgba, rgba + 4, pattern->pixels().begin() + (y * 16 + x) * 4);
    }
  struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;
  };
  // Quads of `side` turned by `degrees` about each centre, each in its own tint.
  auto turned = [](std::vector<std::pair<Vec2, Color>> quads, float side, float degrees) {
    Mesh m;
    const float r = degrees * 3.14159265f / 180, cs = std::cos(r) * side / 2, sn = std::sin(r) * side / 2;
    for (const auto& [c, tint] : quads) {
      const int base = static_cast<int>(m.vertices.size());
      m.vertices.push_back({{c.x - cs + sn, c.y - sn - cs}, tint, {0, 0}});
      m.vertices.push_back({{c.x + cs + sn, c.y + sn - cs}, tint, {1, 0}});
      m.vertices.push_back({{c.x + cs - sn, c.y + sn + cs}, tint, {1, 1}});
      m.vertices.push_back({{c.x - cs - sn, c.y - sn + cs}, tint, {0, 1}});
      for (int k : {0, 1, 2, 0, 2, 3}) m.indices.push_back(base + k);
    }
    return m;
  };
  const Color white{255, 255, 255, 255}, tint{200, 120, 60, 150};
  Mesh ribbon;
  for (int i = 0; i < 6; ++i) {
    const float x = 4 + 11.3f * static_cast<float>(i), y = 20 + 9.7f * std::sin(static_cast<float>(i));
    const Color c{static_cast<uint8_t>(255 - 40 * i), static_cast<uint8_t>(90 + 30 * i), 200,
                  static_cast<uint8_t>(60 + 38 * i)};
    ribbon.vertices.push_back({{x, y - 7.5f}, c, {0.5f, 0}});
    ribbon.vertices.push_back({{x + 2.2f, y + 8.1f}, c, {0.5f, 1}});
    if (i > 0)
      for (int j : {2 * i - 2, 2 * i - 1, 2 * i, 2 * i, 2 * i - 1, 2 * i + 1}) ribbon.indices.push_back(j);
  }
  std::vector<std::pair<Vec2, Color>> swarm;
  for (int i = 0; i < 40; ++i)
    swarm.push_back({{static_cast<float>(i * 37 % 61) + 0.3f, static_cast<float>(i * 53 % 59) + 0.7f},
                     Color{static_cast<uint8_t>(i * 41), static_cast<uint8_t>(255 - i * 5), 180,
                           static_cast<uint8_t>(100 + i * 3)}});
  // Particles turned and upright, one after another in one batch.
  Mesh mixed = turned({swarm.begin(), swarm.begin() + 10}, 13, 47);
  for (int i = 0; i < 3; ++i) {
    Mesh part =
        turned({swarm.begin() + 10 + 10 * i, swarm.begin() + 20 + 10 * i}, 11, i == 1 ? 0 : 15.0f * i);
    for (int& k : part.indices) k += static_cast<int>(mixed.vertices.size());
    mixed.vertices.insert(mixed.vertices.end(), part.vertices.begin(), part.vertices.end());
    mixed.indices.insert(mixed.indices.end(), part.indices.begin(), part.indices.end());
  }
  struct Case {
    const char* what;
    Mesh mesh;
    std::optional<Rect> clip;
    bool exact = true;
  };
  const Case cases[] = {
      {"turned by thirty degrees", turned({{{32.4f, 30.2f}, white}}, 40, 30), {}},
      {"tinted, faded and grown", turned({{{31.7f, 33.1f}, tint}}, 50, -71), {}},
      {"shrunk", turned({{{20.5f, 20.5f}, white}}, 9, 12), {}},
      {"particles overlapping", turned(swarm, 13, 47), {}},
      {"clipped", turned({{{32.4f, 30.2f}, tint}}, 56, 20), Rect{10.5f, 12, 21, 17.4f}},
      {"reaching off the surface", turned({{{2, 60}, white}}, 40, 160), {}},
      {"a ribbon of colours", ribbon, {}},
      {"particles turned and upright", mixed, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto drawn = DrawnBothWays(*pattern, c.mesh.vertices, c.mesh.indices, c.clip);
    const auto [differing, off, far] = Compared(drawn[0], drawn[1]);
    const auto groundOnly = DrawnBothWays(*pattern, {}, {}, {});
    int changed = 0;
    for (size_t i = 0; i < drawn[1].size(); ++i) changed += drawn[1][i] != groundOnly[1][i];
    const int pixels = static_cast<int>(drawn[0].size() / 4);
    if (c.exact) {
      EXPECT_EQ(differing, 0);
    }
    EXPECT_LE(off, pixels / 50) << "pixels off by more than 2";
    EXPECT_LE(far, pixels / 200) << "pixels off by more than 48";
    EXPECT_GT(changed, 100) << "the triangles drew next to nothing";
  }
}

// The game's own drawing lays a bitmap copied pixel for pixel row by row, several pixels at a time
// where the processor can (SSE2, AVX2, WebAssembly's SIMD): every row width, with whole blocks and
// a rest, blends each pixel exactly as one at a time would (the source weighed by its faded alpha
// and the target by the rest, each out of 255 rounded down), over a target that is itself
// translucent, for mixed pixels, clear and opaque runs and rows of one colour.
TEST(WindowCanvasTest, OwnDrawingBlendsRowsOfEveryWidthAsOnePixelAtATime) {
  const auto div255 = [](int x) { return x / 255; };
  const auto blend = [&](const uint8_t* from, uint8_t* to, int fade) {
    const int a = fade == 255 ? from[3] : div255(from[3] * fade);
    if (a == 0) return;
    for (int k = 0; k < 3; ++k) to[k] = static_cast<uint8_t>(div255(from[k] * a) + div255((255 - a) * to[k]));
    to[3] = static_cast<uint8_t>(a + div255((255 - a) * to[3]));
  };
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<uint8_t>(seed >> 24);
  };
  constexpr int kSide = WindowCanvas::kSide;
  auto ground = std::make_shared<Bitmap>(kSide, kSide);
  for (uint8_t& p : ground->pixels()) p = next();
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  const auto draw = [&](WindowCanvas& window, const Bitmap& b, int x, int y, int fade) {
    const float l = static_cast<float>(x), t = static_cast<float>(y), r = l + static_cast<float>(b.width()),
                bt = t + static_cast<float>(b.height());
    const Color tint{255, 255, 255, static_cast<uint8_t>(fade)};
    const Vertex v[4] = {
        {{l, t}, tint, {0, 0}}, {{r, t}, tint, {1, 0}}, {{r, bt}, tint, {1, 1}}, {{l, bt}, tint, {0, 1}}};
    window.canvas().DrawTriangles(&b, v, 4, indices, 6);
  };
  const auto expectLaid = [&](std::vector<uint8_t>& expected, const Bitmap& b, int x, int y, int fade) {
    for (int row = 0; row < b.height(); ++row)
      for (int col = 0; col < b.width(); ++col)
        blend(b.pixels().data() + (row * b.width() + col) * 4,
              expected.data() + ((y + row) * kSide + x + col) * 4, fade);
  };
  for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 23, 31, 33, 47}) {
    // Row by row: mixed pixels, one translucent colour, one opaque colour, runs of clear and
    // opaque pixels, and mixed pixels again beside a run of one colour.
    auto layer = std::make_shared<Bitmap>(width, 5);
    uint8_t* p = layer->pixels().data();
    const uint8_t translucent[4] = {200, 40, 90, 130}, solid[4] = {10, 220, 60, 255};
    for (int x = 0; x < width; ++x) {
      const uint8_t alphas[3] = {0, 255, next()};
      for (int k = 0; k < 4; ++k) {
        p[(0 * width + x) * 4 + k] = k < 3 ? next() : alphas[next() % 3];
        p[(1 * width + x) * 4 + k] = translucent[k];
        p[(2 * width + x) * 4 + k] = solid[k];
        p[(3 * width + x) * 4 + k] = k < 3 ? next() : (x / 5) % 2 ? 255 : 0;
        p[(4 * width + x) * 4 + k] = x < width / 2 ? translucent[k] : next();
      }
    }
    for (int fade : {255, 140}) {
      SCOPED_TRACE("width " + std::to_string(width) + ", fade " + std::to_string(fade));
      WindowCanvas window(true);
      std::vector<uint8_t> expected(static_cast<size_t>(kSide) * kSide * 4, 0);
      draw(window, *ground, 0, 0, 255);
      expectLaid(expected, *ground, 0, 0, 255);
      draw(window, *layer, 3, 5, fade);
      expectLaid(expected, *layer, 3, 5, fade);
      const std::vector<uint8_t> drawn = window.Pixels();
      int wrong = 0;
      for (size_t i = 0; i < expected.size(); ++i)
        if (drawn[i] != expected[i] && wrong++ < 3)
          ADD_FAILURE() << "pixel " << i / 4 % kSide << "," << i / 4 / kSide << " channel " << i % 4 << ": "
                        << int{drawn[i]} << " instead of " << int{expected[i]};
      EXPECT_EQ(wrong, 0);
    }
  }
}
