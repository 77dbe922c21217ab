#include "toolkit/shape_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/run_state.h"

namespace toolkit {
namespace {

constexpr float kPi = 3.14159265358979f;

// The span of a convex polygon on the row of pixel centres at height `y`: the pixels [first, end)
// whose centres lie inside (a centre on the left edge counts, one on the right does not).
void RowSpan(const std::vector<Vec2>& poly, float y, int width, int& first, int& end) {
  float left = INFINITY, right = -INFINITY;
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 p = poly[i], q = poly[(i + 1) % n];
    if ((p.y <= y) == (q.y <= y)) continue;  // the edge does not cross this row
    const float x = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
    left = std::min(left, x);
    right = std::max(right, x);
  }
  if (!(left < right)) {
    first = end = 0;
    return;
  }
  first = std::clamp(static_cast<int>(std::ceil(left - 0.5f)), 0, width);
  end = std::clamp(static_cast<int>(std::ceil(right - 0.5f)), 0, width);
  if (end < first) end = first;
}

uint8_t Channel(float v) {
  return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

// `top` laid over `under`, both not premultiplied.
Color Over(Color top, Color under) {
  if (top.a == 255 || under.a == 0) return top;
  if (top.a == 0) return under;
  const float ta = top.a / 255.0f, ua = under.a / 255.0f * (1 - ta);
  const float a = ta + ua;
  auto mix = [&](uint8_t t, uint8_t u) { return Channel((t * ta + u * ua) / a); };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), Channel(a * 255)};
}

// Pixels [from, to) of a row in one colour.
void Fill(uint8_t* row, int from, int to, Color c) {
  const uint8_t pixel[4] = {c.r, c.g, c.b, c.a};
  uint32_t word;
  std::memcpy(&word, pixel, 4);
  for (int x = from; x < to; ++x) std::memcpy(row + static_cast<size_t>(x) * 4, &word, 4);
}

}  // namespace

void ShapeOutline(Shape shape, Rect r, float radius, std::vector<Vec2>& out) {
  out.clear();
  if (shape == Shape::Ellipse) {
    const int n = 48;
    for (int i = 0; i < n; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / n;
      out.push_back({r.x + r.w / 2 + std::cos(a) * r.w / 2, r.y + r.h / 2 + std::sin(a) * r.h / 2});
    }
    return;
  }
  const float rad = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
  if (rad <= 0.5f) {
    out = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    return;
  }
  const int steps = 8;
  const Vec2 centres[4] = {{r.x + r.w - rad, r.y + rad},
                           {r.x + r.w - rad, r.y + r.h - rad},
                           {r.x + rad, r.y + r.h - rad},
                           {r.x + rad, r.y + rad}};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i <= steps; ++i) {
      const float a = -kPi / 2 + kPi / 2 * (static_cast<float>(c) + static_cast<float>(i) / steps);
      out.push_back({centres[c].x + std::cos(a) * rad, centres[c].y + std::sin(a) * rad});
    }
}

BitmapPtr RasteriseShape(const ShapeLook& look) {
  const int pw = std::max(0, look.pixelWidth), ph = std::max(0, look.pixelHeight);
  auto bitmap = std::make_shared<Bitmap>(pw, ph);
  if (pw == 0 || ph == 0 || look.w <= 0 || look.h <= 0 || look.shape == Shape::None) return bitmap;
  // The outlines in the bitmap's pixels, their corners on whole pixels.
  const float kx = look.scaleX, ky = look.scaleY;
  auto toPixels = [&](std::vector<Vec2>& poly) {
    for (Vec2& p : poly) p = {std::floor(p.x * kx), std::floor(p.y * ky)};
  };
  std::vector<Vec2> outer, inner;
  ShapeOutline(look.shape, {0, 0, look.w, look.h}, look.radius, outer);
  toPixels(outer);
  const bool fill = look.fillTop.a > 0 || look.fillBottom.a > 0;
  bool band = false;
  if (look.lineWidth > 0) {
    const float lw = look.lineWidth;
    ShapeOutline(look.shape, {lw, lw, look.w - 2 * lw, look.h - 2 * lw}, std::max(0.0f, look.radius - lw),
                 inner);
    // Only a band whose inner edge matches the outer one point for point is drawn.
    band = inner.size() == outer.size();
    toPixels(inner);
  }
  auto& pixels = bitmap->pixels();
  for (int y = 0; y < ph; ++y) {
    const float cy = static_cast<float>(y) + 0.5f;
    int first = 0, end = 0;
    RowSpan(outer, cy, pw, first, end);
    if (first == end) continue;
    // The gradient runs over the shape's height in design units.
    const float t = std::clamp(cy / ky / look.h, 0.0f, 1.0f);
    const auto mix = [t](uint8_t a, uint8_t b) { return Channel(a + (static_cast<float>(b) - a) * t); };
    const Color fillColor =
        fill ? Color{mix(look.fillTop.r, look.fillBottom.r), mix(look.fillTop.g, look.fillBottom.g),
                     mix(look.fillTop.b, look.fillBottom.b), mix(look.fillTop.a, look.fillBottom.a)}
             : Color{0, 0, 0, 0};
    int innerFirst = end, innerEnd = end;
    if (band) {
      RowSpan(inner, cy, pw, innerFirst, innerEnd);
      if (innerFirst == innerEnd) innerFirst = innerEnd = end;
    }
    const Color bandColor = band ? Over(look.lineColor, fillColor) : fillColor;
    uint8_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pw) * 4;
    // The band left of the inside, the inside, the band right of it.
    const int insideFirst = std::clamp(innerFirst, first, end),
              insideEnd = std::clamp(innerEnd, insideFirst, end);
    Fill(row, first, insideFirst, bandColor);
    Fill(row, insideFirst, insideEnd, fillColor);
    Fill(row, insideEnd, end, bandColor);
  }
  return bitmap;
}

size_t ShapeCache::Hash::operator()(const ShapeLook& look) const {
  size_t h = static_cast<size_t>(look.shape);
  auto mix = [&h](uint64_t v) {
    h ^= std::hash<uint64_t>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  };
  auto bits = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  auto rgba = [](Color c) {
    return uint64_t{c.r} | uint64_t{c.g} << 8 | uint64_t{c.b} << 16 | uint64_t{c.a} << 24;
  };
  mix(uint64_t{bits(look.w)} << 32 | bits(look.h));
  mix(uint64_t{bits(look.radius)} << 32 | bits(look.lineWidth));
  mix(rgba(look.fillTop) << 32 | rgba(look.fillBottom));
  mix(rgba(look.lineColor) << 32 | bits(look.scaleX));
  mix(bits(look.scaleY));
  mix(uint64_t{static_cast<uint32_t>(look.pixelWidth)} << 32 | static_cast<uint32_t>(look.pixelHeight));
  return h;
}

ShapeCache& ShapeCache::Get() {
  return engine::PerRun<ShapeCache>();
}

const BitmapPtr& ShapeCache::Find(const ShapeLook& look) {
  auto [it, added] = entries_.try_emplace(look);
  if (added) {
    it->second.bitmap = RasteriseShape(look);
    // Pixels let go after upload are rasterised again from the look.
    std::const_pointer_cast<Bitmap>(it->second.bitmap)->SetSource([look] { return RasteriseShape(look); });
    it->second.bitmap->facts();  // worked out with the picture, not in the frame that first draws it
  }
  it->second.lastDrawn = frame_;
  return it->second.bitmap;
}

void ShapeCache::EndFrame() {
  ++frame_;
  if (frame_ % 30 != 0) return;
  std::erase_if(entries_, [this](const auto& e) { return frame_ - e.second.lastDrawn > kKeepFrames; });
}

}  // namespace toolkit
