/*
 * Sweeps a fading band of colour across a rectangle, shaped by a mask bitmap. FlashPhase gives the
 * progress of the sweep, or -1 during the pause, when DrawFlash draws nothing. DrawFlash cuts the
 * rectangle into the two halves of the band and sends both in one call, overwriting the vertex and
 * index lists of the context. WhiteCopy makes a bitmap that takes on the vertex colour unchanged,
 * keeping only the source's alpha.
 */
#include "toolkit/image_flash.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace toolkit {
namespace {

// A convex polygon of at most a rectangle cut twice.
struct Polygon {
  // A cut adds at most one corner to a convex polygon, so two cuts of a rectangle give at most 6.
  std::array<Vec2, 8> p;
  int n = 0;
};

// Keeps the part of `in` where dot(n, q) lies on the `keepAbove` side of `c`.
Polygon Cut(const Polygon& in, Vec2 n, float c, bool keepAbove) {
  Polygon out;
  auto side = [&](Vec2 q) { return (n.x * q.x + n.y * q.y - c) * (keepAbove ? 1 : -1); };
  for (int i = 0; i < in.n; ++i) {
    const Vec2 a = in.p[static_cast<size_t>(i)], b = in.p[static_cast<size_t>((i + 1) % in.n)];
    const float sa = side(a), sb = side(b);
    if (sa >= 0 && out.n < 8) out.p[static_cast<size_t>(out.n++)] = a;
    if ((sa >= 0) != (sb >= 0) && out.n < 8) {
      // The ends lie on different sides here, so the divisor cannot be 0.
      const float t = sa / (sa - sb);
      out.p[static_cast<size_t>(out.n++)] = a + (b - a) * t;
    }
  }
  return out;
}

}  // namespace

float FlashPhase(const Flash& flash, float clock) {
  const float loop = std::max(flash.loopTime, 0.01f);
  const float period = loop + std::max(flash.interval, 0.0f);
  // With a loop of 1 and an interval of 2, clock 3.5 gives t = 0.5 and phase 0.5, while 4.5 gives
  // t = 1.5, in the pause.
  const float t = std::fmod(std::max(clock, 0.0f), period);
  return t < loop ? t / loop : -1;
}

void DrawFlash(DrawContext& ctx, const Matrix& world, const Bitmap& mask, Rect r, const Flash& flash,
               float clock, float alpha) {
  const float phase = FlashPhase(flash, clock);
  if (phase < 0 || r.w <= 0 || r.h <= 0 || mask.width() == 0) return;
  // The band runs along `angle` and sweeps along its normal, from beyond one corner to beyond the
  // opposite one.
  const float a = flash.angle * 3.14159265f / 180.0f;
  const Vec2 n{-std::sin(a), std::cos(a)};
  const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  float lo = 1e30f, hi = -1e30f;
  for (Vec2 q : corners) {
    const float d = n.x * q.x + n.y * q.y;
    lo = std::min(lo, d), hi = std::max(hi, d);
  }
  const float half = std::max(flash.width, 0.001f) * (hi - lo) / 2;
  // For lo = 0, hi = 100 and width 0.2, half is 10 and the centre runs from -10 to 110, so the
  // band is out of sight when the loop restarts.
  const float centre = lo - half + (hi - lo + 2 * half) * phase;
  Polygon rect;
  for (Vec2 q : corners) rect.p[static_cast<size_t>(rect.n++)] = q;
  ctx.vertices.clear();
  ctx.indices.clear();
  // Two halves, each fading from the centre line (full) to its edge (none).
  for (int s = 0; s < 2; ++s) {
    const bool above = s == 1;
    Polygon part = Cut(rect, n, centre, above);
    part = Cut(part, n, above ? centre + half : centre - half, !above);
    if (part.n < 3) continue;
    const int base = static_cast<int>(ctx.vertices.size());
    for (int i = 0; i < part.n; ++i) {
      const Vec2 q = part.p[static_cast<size_t>(i)];
      // The renderer blends alpha linearly between corners, so the peak must lie on an edge shared
      // by both halves. With half = 10, a corner 5 from the centre gets k = 0.5.
      const float k = std::clamp(1 - std::fabs(n.x * q.x + n.y * q.y - centre) / half, 0.0f, 1.0f);
      Color c = flash.flashColor;
      c.a = static_cast<uint8_t>(std::clamp(c.a * k * alpha + 0.5f, 0.0f, 255.0f));
      ctx.vertices.push_back({world.Apply(q), c, {(q.x - r.x) / r.w, (q.y - r.y) / r.h}});
    }
    for (int i = 1; i + 1 < part.n; ++i)
      for (int v : {0, i, i + 1}) ctx.indices.push_back(base + v);
  }
  if (ctx.indices.empty()) return;
  ctx.canvas.DrawTriangles(&mask, ctx.vertices.data(), static_cast<int>(ctx.vertices.size()),
                           ctx.indices.data(), static_cast<int>(ctx.indices.size()));
}

BitmapPtr WhiteCopy(const Bitmap& source) {
  auto white = std::make_shared<Bitmap>(source.width(), source.height());
  const auto& in = source.pixels();
  auto& out = white->pixels();
  for (size_t i = 0; i + 3 < in.size(); i += 4) {
    out[i] = out[i + 1] = out[i + 2] = 255;
    out[i + 3] = in[i + 3];
  }
  return white;
}

}  // namespace toolkit
