#include "platform/own_triangles.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <immintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#define PELMORA_OWN_AVX2 1
#endif

namespace {

using toolkit::Color;
using toolkit::Vertex;

// A corner in the renderer's fixed point: whole pixels times two, so that a pixel's centre is a
// whole number too.
struct Point {
  int64_t x, y;
};

int64_t Cross(Point a, Point b, int64_t cx, int64_t cy) {
  return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// Whether the edge from a to b is a top or a left edge, whose pixels the triangle keeps.
bool TopLeft(Point a, Point b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

inline uint32_t Div255(uint32_t x) {  // x / 255 rounded down, for x up to 255 * 255
  return (x + 1 + (x >> 8)) >> 8;
}

// A step of a value kept as its quotient by a divisor (rounded down) and the remainder.
struct Step {
  int32_t q = 0, r = 0;
  Step() = default;
  Step(int64_t value, int64_t den) {
    const int64_t wq = FloorDiv(value, den);
    q = static_cast<int32_t>(wq), r = static_cast<int32_t>(value - wq * den);
  }
};

// A value that moves linearly across the target (a texture coordinate, or where an edge crosses a
// row), kept as its quotient by `den` and the remainder: no division per pixel or row. Values,
// steps and remainders stay within 32 bits for the corners DrawOwnTriangles accepts.
struct Stepper {
  int32_t q, r, den;
  Stepper(int64_t value, int64_t d) : den(static_cast<int32_t>(d)) {
    const Step s(value, d);
    q = s.q, r = s.r;
  }
  // Without branches: a carry is as likely as not.
  void Add(Step s) {
    q += s.q, r += s.r;
    const int32_t over = -static_cast<int32_t>(r >= den);
    r -= over & den, q -= over;
  }
  void Sub(Step s) {
    q -= s.q, r -= s.r;
    const int32_t under = -static_cast<int32_t>(r < 0);
    r += under & den, q += under;
  }
};

// Texels in a row, each channel times the tint's out of 255, rounded down, as the renderer tints.
void Tint(uint8_t* texels, int n, Color tint) {
  if (tint == Color{255, 255, 255, 255}) return;
  int i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
  const __m128i by = _mm_setr_epi16(tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b, tint.a);
  const auto times = [&](__m128i v) {
    const __m128i x = _mm_mullo_epi16(v, by);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i * 4));
    const __m128i lo = times(_mm_unpacklo_epi8(p, zero)), hi = times(_mm_unpackhi_epi8(p, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(texels + i * 4), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    uint8_t* p = texels + i * 4;
    p[0] = static_cast<uint8_t>(Div255(p[0] * tint.r));
    p[1] = static_cast<uint8_t>(Div255(p[1] * tint.g));
    p[2] = static_cast<uint8_t>(Div255(p[2] * tint.b));
    p[3] = static_cast<uint8_t>(Div255(p[3] * tint.a));
  }
}

// A texture coordinate across the triangle: where it stands, and its steps a pixel right, eight
// pixels right and a row down.
struct Axis {
  Stepper at;
  Step right, eight, down;
};

#ifdef PELMORA_OWN_AVX2
#define PELMORA_AVX2_FN __attribute__((target("avx2"))) inline

PELMORA_AVX2_FN __m256i Div255x16(__m256i x) {  // x / 255 rounded down in each 16-bit lane
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// Four pixels of source and target channels (16-bit lanes): the source tinted by `by`, weighed by
// its alpha (its own alpha lane by 255, so that the alpha becomes a + rest * target), and the
// target by the rest.
PELMORA_AVX2_FN __m256i TintAndMix(__m256i s, __m256i d, __m256i by) {
  const __m256i full = _mm256_set1_epi16(255);
  const __m256i alphaLane = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
  s = Div255x16(_mm256_mullo_epi16(s, by));
  __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
  const __m256i rest = _mm256_sub_epi16(full, a);
  a = _mm256_or_si256(_mm256_andnot_si256(alphaLane, a), _mm256_and_si256(alphaLane, full));
  return _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(s, a)), Div255x16(_mm256_mullo_epi16(d, rest)));
}

// 0 to 7 steps right of each axis, as quotients and remainders.
// and the tint in each 16-bit lane of four pixels.
struct LaneSteps {
  alignas(32) int32_t q[2][8];
  alignas(32) int32_t r[2][8];
  alignas(32) int16_t tint[16];
};

// An axis in eight lanes, lane i `i` pixels on, each stepping eight pixels at a time.
struct Lanes {
  __m256i q, r, dq, dr, den, below;
  PELMORA_AVX2_FN Lanes(const Axis& a, const int32_t* laneQ, const int32_t* laneR) {
    den = _mm256_set1_epi32(a.at.den);
    below = _mm256_set1_epi32(a.at.den - 1);
    q = _mm256_add_epi32(_mm256_set1_epi32(a.at.q),
                         _mm256_load_si256(reinterpret_cast<const __m256i*>(laneQ)));
    r = _mm256_add_epi32(_mm256_set1_epi32(a.at.r),
                         _mm256_load_si256(reinterpret_cast<const __m256i*>(laneR)));
    Carry();
    dq = _mm256_set1_epi32(a.eight.q), dr = _mm256_set1_epi32(a.eight.r);
  }
  PELMORA_AVX2_FN void Carry() {
    const __m256i over = _mm256_cmpgt_epi32(r, below);  // -1 where the remainder reached the divisor
    r = _mm256_sub_epi32(r, _mm256_and_si256(over, den));
    q = _mm256_sub_epi32(q, over);
  }
  PELMORA_AVX2_FN void Next() {
    q = _mm256_add_epi32(q, dq), r = _mm256_add_epi32(r, dr);
    Carry();
  }
};

// `n` texels along the axes, tinted by one colour and laid over `out`, eight at a time.
PELMORA_AVX2_FN void LayTintedAvx2(const uint8_t* texels, int texW, const Axis& u, const Axis& t,
                                   const LaneSteps& lanes, int n, uint8_t* out) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i width = _mm256_set1_epi32(texW), zero = _mm256_setzero_si256();
  const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i by = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.tint));
  Lanes across(u, lanes.q[0], lanes.r[0]), down(t, lanes.q[1], lanes.r[1]);
  for (int i = 0; i < n; i += 8, out += 32) {
    const bool whole = n - i >= 8;
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lane);
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(down.q, width), across.q);
    const __m256i texel =
        whole ? _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), at, 4)
              : _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(texels), at, inside, 4);
    across.Next();
    down.Next();
    if (_mm256_testz_si256(texel, alphas)) continue;  // eight clear texels leave the target as it is
    auto* to = reinterpret_cast<__m256i*>(out);
    const __m256i target =
        whole ? _mm256_loadu_si256(to) : _mm256_maskload_epi32(reinterpret_cast<const int*>(out), inside);
    const __m256i lo = TintAndMix(_mm256_unpacklo_epi8(texel, zero), _mm256_unpacklo_epi8(target, zero), by);
    const __m256i hi = TintAndMix(_mm256_unpackhi_epi8(texel, zero), _mm256_unpackhi_epi8(target, zero), by);
    if (whole)
      _mm256_storeu_si256(to, _mm256_packus_epi16(lo, hi));
    else
      _mm256_maskstore_epi32(reinterpret_cast<int*>(out), inside, _mm256_packus_epi16(lo, hi));
  }
}

// Every value a triangle's rows step through, in one vector that moves a row down at a time:
// lanes 0 to 2 where the edges that start a row cross it, 3 to 5 where those that end it cross
// it, 6 and 7 the texture coordinates at the column they stand at. A lane no edge uses stays put
// (at 0 for a start, the largest column for an end).
struct RowSteppers {
  static PELMORA_AVX2_FN __m256i load(const int32_t* v) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
  }
  __m256i q, r, den, below, downQ, downR, rightQ, rightR;
  alignas(32) int32_t qs[8], rs[8];
  template <class Bound>
  PELMORA_AVX2_FN RowSteppers(const Bound* starts, int startCount, const Bound* ends, int endCount,
                              const Axis& u, const Axis& t) {
    alignas(32) int32_t lq[8], lr[8], ld[8], ldq[8], ldr[8], lrq[8] = {}, lrr[8] = {};
    for (int k = 0; k < 3; ++k) {
      for (int side = 0; side < 2; ++side) {
        const int lane = side * 3 + k;
        if (k < (side ? endCount : startCount)) {
          const Bound& b = side ? ends[k] : starts[k];
          lq[lane] = b.at.q, lr[lane] = b.at.r, ld[lane] = b.at.den, ldq[lane] = b.down.q,
          ldr[lane] = b.down.r;
        } else {
          lq[lane] = side ? INT32_MAX : 0, lr[lane] = 0, ld[lane] = 1, ldq[lane] = 0, ldr[lane] = 0;
        }
      }
    }
    for (int k = 0; k < 2; ++k) {
      const Axis& a = k ? t : u;
      lq[6 + k] = a.at.q, lr[6 + k] = a.at.r, ld[6 + k] = a.at.den, ldq[6 + k] = a.down.q,
             ldr[6 + k] = a.down.r, lrq[6 + k] = a.right.q, lrr[6 + k] = a.right.r;
    }
    q = load(lq), r = load(lr), den = load(ld), downQ = load(ldq), downR = load(ldr), rightQ = load(lrq),
    rightR = load(lrr);
    below = _mm256_sub_epi32(den, _mm256_set1_epi32(1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(qs), q);
  }
  // The row's first and last columns inside, narrowed from [from, to] by the edges.
  PELMORA_AVX2_FN void Bounds(int32_t& from, int32_t& to) const {
    from = std::max({from, qs[0], qs[1], qs[2]});
    to = std::min({to, qs[3], qs[4], qs[5]});
  }
  PELMORA_AVX2_FN void Add(__m256i dq, __m256i dr) {
    q = _mm256_add_epi32(q, dq), r = _mm256_add_epi32(r, dr);
    const __m256i over = _mm256_cmpgt_epi32(r, below);
    r = _mm256_sub_epi32(r, _mm256_and_si256(over, den));
    q = _mm256_sub_epi32(q, over);
  }
  // The texture coordinates moved from column `at` to column `to`, a column at a time.
  PELMORA_AVX2_FN void MoveTo(int32_t at, int32_t to) {
    for (; at < to; ++at) Add(rightQ, rightR);
    for (; at > to; --at) {
      q = _mm256_sub_epi32(q, rightQ), r = _mm256_sub_epi32(r, rightR);
      const __m256i under = _mm256_cmpgt_epi32(_mm256_setzero_si256(), r);
      r = _mm256_add_epi32(r, _mm256_and_si256(under, den));
      q = _mm256_add_epi32(q, under);
    }
  }
  PELMORA_AVX2_FN void Axes(Stepper& u, Stepper& t) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(qs), q);
    _mm256_store_si256(reinterpret_cast<__m256i*>(rs), r);
    u.q = qs[6], u.r = rs[6], t.q = qs[7], t.r = rs[7];
  }
  PELMORA_AVX2_FN void Down() {
    Add(downQ, downR);
    _mm256_store_si256(reinterpret_cast<__m256i*>(qs), q);
  }
};

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// Pixels laid a piece of a row at a time where the pixels are tinted first.
constexpr int kPiece = 256;

// One triangle row by row; `kWide` with AVX2, each row's texels of one tint laid in the same
// function (the constants of the rows set up once).
template <bool kWide>
__attribute__((always_inline)) inline void DrawTriangleIn(const PixelTarget& target,
                                                          const toolkit::Bitmap& bitmap, const Vertex& v0,
                                                          const Vertex& v1, const Vertex& v2, LayRow lay) {
  const Vertex* v[3] = {&v0, &v1, &v2};
  const int texW = bitmap.width(), texH = bitmap.height();
  Point d[3], s[3];
  for (int k = 0; k < 3; ++k) {
    // The renderer cuts a corner to a whole pixel towards zero, and a texture coordinate to a
    // whole texel.
    d[k] = {static_cast<int64_t>(static_cast<int>(v[k]->pos.x)) * 2,
            static_cast<int64_t>(static_cast<int>(v[k]->pos.y)) * 2};
    s[k] = {static_cast<int>(v[k]->uv.x * static_cast<float>(texW)),
            static_cast<int>(v[k]->uv.y * static_cast<float>(texH))};
  }
  int64_t area = Cross(d[0], d[1], d[2].x, d[2].y);
  if (area == 0) return;
  // The triangle's bounding pixels within the target's part.
  const int64_t minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
  const int64_t minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
  const int64_t left = std::max<int64_t>(minX / 2, target.left),
                right = std::min<int64_t>(maxX / 2, target.right);
  const int64_t top = std::max<int64_t>(minY / 2, target.top),
                bottom = std::min<int64_t>(maxY / 2, target.bottom);
  if (left >= right || top >= bottom) return;
  // The interpolation reaches the largest coordinate itself, so that one is taken a texel in.
  for (auto axis : {&Point::x, &Point::y}) {
    const int64_t lo = std::min({s[0].*axis, s[1].*axis, s[2].*axis});
    const int64_t hi = std::max({s[0].*axis, s[1].*axis, s[2].*axis});
    if (hi > lo)
      for (Point& p : s)
        if (p.*axis == hi) --(p.*axis);
  }
  // Every coordinate interpolated lies between the corners': within the bitmap once they are.
  for (Point& p : s) p = {std::min<int64_t>(p.x, texW - 1), std::min<int64_t>(p.y, texH - 1)};
  const bool clockwise = area > 0;
  const int64_t sign = clockwise ? 1 : -1;
  area = std::abs(area);
  // Each edge's function at the first pixel's centre, and its steps a pixel right and a row down;
  // a pixel is drawn where all three (with their biases) are not negative.
  const int64_t px = left * 2 + 1, py = top * 2 + 1;
  const int64_t atW[3] = {sign * Cross(d[1], d[2], px, py), sign * Cross(d[2], d[0], px, py),
                          sign * Cross(d[0], d[1], px, py)};
  const int64_t stepX[3] = {sign * (d[1].y - d[2].y) * 2, sign * (d[2].y - d[0].y) * 2,
                            sign * (d[0].y - d[1].y) * 2};
  const int64_t stepY[3] = {sign * (d[2].x - d[1].x) * 2, sign * (d[0].x - d[2].x) * 2,
                            sign * (d[1].x - d[0].x) * 2};
  const int64_t bias[3] = {TopLeft(d[1], d[2], clockwise) ? 0 : -1, TopLeft(d[2], d[0], clockwise) ? 0 : -1,
                           TopLeft(d[0], d[1], clockwise) ? 0 : -1};
  // Where each edge bounds the row, moving a row at a time: an edge rising to the right starts the
  // row at ceil(-w / stepX), one falling ends it at floor(w / -stepX); a level edge keeps the rows
  // on its inner side whole.
  struct Bound {
    Stepper at;
    Step down;
  };
  Bound starts[3] = {{Stepper(0, 1), {}}, {Stepper(0, 1), {}}, {Stepper(0, 1), {}}};
  Bound ends[3] = {{Stepper(0, 1), {}}, {Stepper(0, 1), {}}, {Stepper(0, 1), {}}};
  int startCount = 0, endCount = 0;
  int64_t first = top, last = bottom;  // the rows level edges leave
  for (int k = 0; k < 3; ++k) {
    const int64_t w = atW[k] + bias[k];
    if (stepX[k] > 0) {
      starts[startCount++] = {Stepper(-w + stepX[k] - 1, stepX[k]), Step(-stepY[k], stepX[k])};
    } else if (stepX[k] < 0) {
      ends[endCount++] = {Stepper(w, -stepX[k]), Step(stepY[k], -stepX[k])};
    } else if (stepY[k] > 0) {  // w + dy * stepY >= 0 from row top + ceil(-w / stepY) on
      first = std::max(first, top + FloorDiv(-w + stepY[k] - 1, stepY[k]));
    } else if (stepY[k] < 0) {  // up to row top + floor(w / -stepY)
      last = std::min(last, top + FloorDiv(w, -stepY[k]) + 1);
    } else if (w < 0) {
      return;
    }
  }
  // The texture coordinates at the row's first pixel (column `left`): the corners' coordinates
  // weighed by the pixel's share of each, w0 * s0 + w1 * s1 + w2 * s2, over the area.
  const auto axis = [&](int64_t Point::*c) {
    const int64_t a = s[0].*c - s[2].*c, b = s[1].*c - s[2].*c;
    const int64_t perPixel = stepX[0] * a + stepX[1] * b;
    return Axis{Stepper(atW[0] * a + atW[1] * b + s[2].*c * area, area), Step(perPixel, area),
                Step(8 * perPixel, area), Step(stepY[0] * a + stepY[1] * b, area)};
  };
  Axis u = axis(&Point::x), t = axis(&Point::y);
  int32_t at = 0;  // the column u and t stand at
  const Color c0 = v0.color, c1 = v1.color, c2 = v2.color;
  const bool uniform = c0 == c1 && c1 == c2;
  const uint8_t* texels = bitmap.pixels().data();
  const int32_t width = static_cast<int32_t>(right - left);
#ifdef PELMORA_OWN_AVX2
  const bool wide = kWide && uniform;
  LaneSteps lanes;
  if (wide) {
    for (int k = 0; k < 2; ++k) {
      const Axis& a = k ? t : u;
      Stepper x(0, a.at.den);
      for (int i = 0; i < 8; ++i, x.Add(a.right)) lanes.q[k][i] = x.q, lanes.r[k][i] = x.r;
    }
    for (int i = 0; i < 16; i += 4)
      lanes.tint[i] = c0.r, lanes.tint[i + 1] = c0.g, lanes.tint[i + 2] = c0.b, lanes.tint[i + 3] = c0.a;
  }
  if constexpr (kWide) {
    if (wide) {
      RowSteppers rows(starts, startCount, ends, endCount, u, t);
      for (int64_t y = top; y < bottom; ++y) {
        int32_t from = 0, to = y >= first && y < last ? width - 1 : -1;
        rows.Bounds(from, to);
        if (from <= to) {
          rows.MoveTo(at, from);
          at = from;
          rows.Axes(u.at, t.at);
          LayTintedAvx2(texels, texW, u, t, lanes, to + 1 - from,
                        target.pixels + y * target.pitch + (left + from) * 4);
        }
        rows.Down();
      }
      return;
    }
  }
#endif
  alignas(16) uint8_t row[kPiece * 4];
  for (int64_t y = top; y < bottom; ++y) {
    int32_t from = 0, to = y >= first && y < last ? width - 1 : -1;
    for (int k = 0; k < startCount; ++k) from = std::max(from, starts[k].at.q);
    for (int k = 0; k < endCount; ++k) to = std::min(to, ends[k].at.q);
    if (from <= to) {
      // The axes brought to the row's first pixel inside.
      for (; at < from; ++at) u.at.Add(u.right), t.at.Add(t.right);
      for (; at > from; --at) u.at.Sub(u.right), t.at.Sub(t.right);
      uint8_t* out = target.pixels + y * target.pitch + (left + from) * 4;
      {
        Stepper su = u.at, st = t.at;
        // The row's texels, tinted, in pieces of a few hundred pixels, each laid onto the target
        // at once.
        for (int32_t x = from; x <= to;) {
          const int n = std::min(to + 1 - x, kPiece);
          for (int i = 0; i < n; ++i, su.Add(u.right), st.Add(t.right))
            std::memcpy(row + i * 4, texels + (static_cast<size_t>(st.q) * texW + su.q) * 4, 4);
          if (uniform) {
            Tint(row, n, c0);
          } else {
            for (int i = 0; i < n; ++i) {
              // The corners' colours weighed by the pixel's share of each.
              const int64_t col = x + i, dy = y - top;
              const int64_t a = atW[0] + col * stepX[0] + dy * stepY[0],
                            b = atW[1] + col * stepX[1] + dy * stepY[1],
                            c = atW[2] + col * stepX[2] + dy * stepY[2];
              const auto mix = [&](uint8_t p, uint8_t q, uint8_t r) {
                return static_cast<uint8_t>((a * p + b * q + c * r) / area);
              };
              Tint(row + i * 4, 1,
                   {mix(c0.r, c1.r, c2.r), mix(c0.g, c1.g, c2.g), mix(c0.b, c1.b, c2.b),
                    mix(c0.a, c1.a, c2.a)});
            }
          }
          lay(row, out, n);
          out += n * 4;
          x += n;
        }
      }
    }
    // A row down.
    for (int k = 0; k < startCount; ++k) starts[k].at.Add(starts[k].down);
    for (int k = 0; k < endCount; ++k) ends[k].at.Add(ends[k].down);
    u.at.Add(u.down), t.at.Add(t.down);
  }
}

void DrawTriangle(const PixelTarget& target, const toolkit::Bitmap& bitmap, const Vertex& v0,
                  const Vertex& v1, const Vertex& v2, LayRow lay) {
  DrawTriangleIn<false>(target, bitmap, v0, v1, v2, lay);
}

#ifdef PELMORA_OWN_AVX2
__attribute__((target("avx2"))) void DrawTriangleAvx2(const PixelTarget& target,
                                                      const toolkit::Bitmap& bitmap, const Vertex& v0,
                                                      const Vertex& v1, const Vertex& v2, LayRow lay) {
  DrawTriangleIn<true>(target, bitmap, v0, v1, v2, lay);
}
#endif

// Whether the renderer could take the triangle for half of a rectangle: one edge across and one
// down.
bool HalfOfARectangle(const Vertex& a, const Vertex& b, const Vertex& c) {
  const Vertex* v[3] = {&a, &b, &c};
  bool across = false, down = false;
  for (int k = 0; k < 3; ++k) {
    const Vertex& p = *v[k];
    const Vertex& q = *v[(k + 1) % 3];
    across = across || p.pos.y == q.pos.y;
    down = down || p.pos.x == q.pos.x;
  }
  return across && down;
}

}  // namespace

bool DrawOwnTriangles(const PixelTarget& target, const toolkit::Bitmap& bitmap, const Vertex* vertices,
                      int vertexCount, const int* indices, int indexCount, LayRow lay) {
  if (indexCount % 3 != 0 || bitmap.width() == 0 || bitmap.height() == 0) return false;
  // The renderer's fixed point holds corners within a target's size beyond each edge.
  const float w = static_cast<float>(target.width), h = static_cast<float>(target.height);
  for (int i = 0; i < vertexCount; ++i) {
    const Vertex& v = vertices[i];
    if (!(v.pos.x >= -w && v.pos.x <= 2 * w && v.pos.y >= -h && v.pos.y <= 2 * h)) return false;
    if (!(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1)) return false;
  }
  for (int i = 0; i < indexCount; ++i)
    if (indices[i] < 0 || indices[i] >= vertexCount) return false;
  for (int i = 0; i < indexCount; i += 3)
    if (HalfOfARectangle(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]))
      return false;
  if (target.left >= target.right || target.top >= target.bottom) return true;
  auto* draw = &DrawTriangle;
#ifdef PELMORA_OWN_AVX2
  if (HasAvx2()) draw = &DrawTriangleAvx2;
#endif
  for (int i = 0; i < indexCount; i += 3)
    draw(target, bitmap, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]], lay);
  return true;
}
