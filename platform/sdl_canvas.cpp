#include "platform/sdl_canvas.h"

#include <SDL.h>

#include "platform/own_triangles.h"

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The two triangles of a quad whose corners go clockwise from the top left.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// A vertex while it is cut: every attribute as a float, so that a cut interpolates them all.
struct Corner {
  std::array<float, 8> a;  // x, y, r, g, b, a, u, v
};

Corner CornerOf(const SDL_Vertex& v) {
  return {{v.position.x, v.position.y, static_cast<float>(v.color.r), static_cast<float>(v.color.g),
           static_cast<float>(v.color.b), static_cast<float>(v.color.a), v.tex_coord.x, v.tex_coord.y}};
}

SDL_Vertex VertexOf(const Corner& c) {
  const auto channel = [](float f) { return static_cast<Uint8>(std::clamp(std::lround(f), 0L, 255L)); };
  return {{c.a[0], c.a[1]},
          {channel(c.a[2]), channel(c.a[3]), channel(c.a[4]), channel(c.a[5])},
          {c.a[6], c.a[7]}};
}

// Cuts the convex polygon `poly` to the side of one edge of the target where `distance` is not
// negative; what lies across is replaced by the points where the polygon's edges meet the border.
template <class Distance>
void CutAt(std::vector<Corner>& poly, std::vector<Corner>& out, Distance distance) {
  out.clear();
  for (size_t i = 0; i < poly.size(); ++i) {
    const Corner& p = poly[i];
    const Corner& q = poly[(i + 1) % poly.size()];
    const float dp = distance(p), dq = distance(q);
    if (dp >= 0) out.push_back(p);
    if ((dp >= 0) != (dq >= 0)) {
      const float t = dp / (dp - dq);
      Corner cut;
      for (size_t k = 0; k < cut.a.size(); ++k) cut.a[k] = p.a[k] + (q.a[k] - p.a[k]) * t;
      out.push_back(cut);
    }
  }
  poly.swap(out);
}

// The triangles cut to the target of `width` x `height` pixels, as a fan of each triangle's
// remains. Attributes vary linearly over a triangle on screen, so what is drawn stays the same.
void CutToTarget(const SDL_Vertex* vertices, const int* indices, int indexCount, float width, float height,
                 std::vector<SDL_Vertex>& outVertices, std::vector<int>& outIndices) {
  outVertices.clear();
  outIndices.clear();
  std::vector<Corner> poly, scratch;
  for (int t = 0; t + 2 < indexCount; t += 3) {
    poly.clear();
    bool finite = true;
    for (int k = 0; k < 3; ++k) {
      const SDL_Vertex& v = vertices[indices[t + k]];
      finite = finite && std::isfinite(v.position.x) && std::isfinite(v.position.y);
      poly.push_back(CornerOf(v));
    }
    if (!finite) continue;  // nothing sensible to draw
    CutAt(poly, scratch, [](const Corner& c) { return c.a[0]; });
    CutAt(poly, scratch, [width](const Corner& c) { return width - c.a[0]; });
    CutAt(poly, scratch, [](const Corner& c) { return c.a[1]; });
    CutAt(poly, scratch, [height](const Corner& c) { return height - c.a[1]; });
    if (poly.size() < 3) continue;
    const int first = static_cast<int>(outVertices.size());
    for (const Corner& c : poly) outVertices.push_back(VertexOf(c));
    for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k)
      outIndices.insert(outIndices.end(), {first, first + k, first + k + 1});
  }
}

// One pixel of `from` (RGBA, not premultiplied, its alpha times `fade` / 255) laid over one of
// `to`, rounded as the renderer blends: the source weighed by its alpha and the target by the rest,
// each out of 255 and each rounded down. The target stays as opaque as it was or becomes more so.
inline uint32_t Div255(uint32_t x) {
  return (x + 1 + (x >> 8)) >> 8;
}  // x / 255 for x up to 255 * 255

inline void BlendPixel(const uint8_t* from, uint8_t* to, uint32_t fade) {
  const uint32_t a = fade == 255 ? from[3] : Div255(from[3] * fade);
  if (a == 0) return;
  for (int k = 0; k < 3; ++k) to[k] = static_cast<uint8_t>(Div255(from[k] * a) + Div255((255 - a) * to[k]));
  to[3] = static_cast<uint8_t>(a + Div255((255 - a) * to[3]));
}

#ifdef __SSE2__
// x / 255 rounded down, in each 16-bit lane, for x up to 255 * 255.
inline __m128i Div255(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
#endif

// Rows laid four pixels at a time (SSE2) or eight (AVX2, where the processor has it); the rest a
// pixel at a time. Every form rounds as BlendPixel does, so they draw the same pixels.
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#define PELMORA_AVX2 1
__attribute__((target("avx2"))) inline __m256i Div255x8(__m256i x) {
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// Source and target channels (16-bit lanes) weighed by the source's alpha `a` and the rest.
__attribute__((target("avx2"))) inline __m256i Mix8(__m256i source, __m256i target, __m256i a) {
  return _mm256_add_epi16(Div255x8(_mm256_mullo_epi16(source, a)),
                          Div255x8(_mm256_mullo_epi16(target, _mm256_sub_epi16(_mm256_set1_epi16(255), a))));
}

// Eight pixels of `from` over eight of `to` at a time; answers how many pixels it laid.
__attribute__((target("avx2"))) int BlendRowAvx2(const uint8_t* from, uint8_t* to, int n, uint32_t fade) {
  const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i fades = _mm256_set1_epi16(static_cast<short>(fade));
  const __m256i full = _mm256_set1_epi32(255);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i * 4));
    __m256i alpha = _mm256_srli_epi32(s, 24);
    if (_mm256_testz_si256(alpha, alpha)) continue;  // eight clear pixels
    uint8_t* d = to + i * 4;
    if (fade == 255 && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, full)) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), s);  // eight opaque pixels
      continue;
    }
    alpha = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
    __m256i alo = _mm256_unpacklo_epi32(alpha, alpha), ahi = _mm256_unpackhi_epi32(alpha, alpha);
    if (fade != 255)
      alo = Div255x8(_mm256_mullo_epi16(alo, fades)), ahi = Div255x8(_mm256_mullo_epi16(ahi, fades));
    s = _mm256_or_si256(s, opaque);
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i lo = Mix8(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(t, zero), alo);
    const __m256i hi = Mix8(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(t, zero), ahi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_packus_epi16(lo, hi));
  }
  return i;
}

// One colour, already weighed by its alpha (`weighed`, per 16-bit lane) over eight pixels at a time.
__attribute__((target("avx2"))) int BlendColourRowAvx2(const __m128i weighed, const __m128i rest, uint8_t* to,
                                                       int n) {
  const __m256i w = _mm256_broadcastsi128_si256(weighed), r = _mm256_broadcastsi128_si256(rest);
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint8_t* d = to + i * 4;
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i lo = _mm256_add_epi16(w, Div255x8(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), r)));
    const __m256i hi = _mm256_add_epi16(w, Div255x8(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), r)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_packus_epi16(lo, hi));
  }
  return i;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Four pixels of two source pixels apiece (16-bit lanes) mixed, the second weighing `share` / 256,
// then tinted (the tint out of 255, rounded down; the alpha lane's tint is 255).
__attribute__((target("avx2"))) inline __m256i Stretch4(__m256i a, __m256i b, __m256i share, __m256i by,
                                                        bool plain) {
  const __m256i mixed = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(_mm256_set1_epi16(256), share)),
                       _mm256_mullo_epi16(b, share)),
      8);
  return plain ? mixed : Div255x8(_mm256_mullo_epi16(mixed, by));
}

// Two rows mixed 32 bytes at a time, the first weighing `up` / 256 and the second the rest, as
// the scalar loop mixes them. Answers how many bytes it mixed.
__attribute__((target("avx2"))) size_t MixRowsAvx2(const uint8_t* upper, const uint8_t* lower, uint32_t up,
                                                   size_t bytes, uint8_t* out) {
  const __m256i ups = _mm256_set1_epi16(static_cast<short>(up)),
                downs = _mm256_set1_epi16(static_cast<short>(256 - up)), zero = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i));
    const __m256i lo =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), ups),
                                           _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), downs)),
                          8);
    const __m256i hi =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), ups),
                                           _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), downs)),
                          8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}

// A source row stretched across eight pixels at a time, as the scalar loop of StretchOnTarget
// stretches it: `samples` holds three numbers a pixel (the first and second source pixel, the
// second's share). Answers how many pixels it made.
__attribute__((target("avx2"))) int StretchRowAvx2(const uint8_t* from, const int* samples, int n,
                                                   toolkit::Color tint, uint8_t* out) {
  const __m256i apart = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21), zero = _mm256_setzero_si256();
  const __m256i by = _mm256_setr_epi16(tint.r, tint.g, tint.b, 255, tint.r, tint.g, tint.b, 255, tint.r,
                                       tint.g, tint.b, 255, tint.r, tint.g, tint.b, 255);
  const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255;
  const auto* source = reinterpret_cast<const int*>(from);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const int* s = samples + i * 3;
    const __m256i a = _mm256_i32gather_epi32(source, _mm256_i32gather_epi32(s, apart, 4), 4);
    const __m256i b = _mm256_i32gather_epi32(source, _mm256_i32gather_epi32(s + 1, apart, 4), 4);
    __m256i share = _mm256_i32gather_epi32(s + 2, apart, 4);
    share = _mm256_or_si256(share, _mm256_slli_epi32(share, 16));
    const __m256i lo = Stretch4(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero),
                                _mm256_unpacklo_epi32(share, share), by, plain);
    const __m256i hi = Stretch4(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero),
                                _mm256_unpackhi_epi32(share, share), by, plain);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), _mm256_packus_epi16(lo, hi));
  }
  return i;
}
#endif

// A row of `n` pixels laid over another.
void BlendRow(const uint8_t* from, uint8_t* to, int n, uint32_t fade) {
  int i = 0;
#ifdef PELMORA_AVX2
  if (HasAvx2()) i = BlendRowAvx2(from, to, n, fade);
#endif
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i all = _mm_set1_epi16(255), fades = _mm_set1_epi16(static_cast<short>(fade));
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * 4));
    __m128i alpha = _mm_srli_epi32(s, 24);                                    // one alpha a 32-bit lane
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;  // four clear pixels
    uint8_t* d = to + i * 4;
    if (fade == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), s);  // four opaque pixels
      continue;
    }
    // Each alpha in the four 16-bit lanes of its pixel, faded.
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    __m128i alo = _mm_unpacklo_epi32(alpha, alpha), ahi = _mm_unpackhi_epi32(alpha, alpha);
    if (fade != 255) alo = Div255(_mm_mullo_epi16(alo, fades)), ahi = Div255(_mm_mullo_epi16(ahi, fades));
    s = _mm_or_si128(s, opaque);  // in the alpha lane: a + (255 - a) * target / 255
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    auto mix = [&](__m128i sv, __m128i tv, __m128i a) {
      return _mm_add_epi16(Div255(_mm_mullo_epi16(sv, a)),
                           Div255(_mm_mullo_epi16(tv, _mm_sub_epi16(all, a))));
    };
    const __m128i lo = mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(t, zero), alo);
    const __m128i hi = mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(t, zero), ahi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) BlendPixel(from + i * 4, to + i * 4, fade);
}

// `n` pixels of one colour (`c`, its alpha times `fade` / 255) laid over a row: the colour's share
// is the same for every pixel, so only the target's is worked out.
void BlendColourRow(toolkit::Color c, uint8_t* to, int n, uint32_t fade) {
  const uint32_t a = fade == 255 ? c.a : c.a * fade / 255;
  if (a == 0) return;
  const uint8_t pixel[4] = {c.r, c.g, c.b, c.a};
  int i = 0;
#ifdef __SSE2__
  if (a == 255) {
    int word;
    std::memcpy(&word, pixel, 4);
    const __m128i four = _mm_set1_epi32(word);
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * 4), four);
    for (; i < n; ++i) std::memcpy(to + i * 4, pixel, 4);
    return;
  }
  // The colour's share per channel (the alpha lane's share is `a` itself), and the target's weight.
  const auto share = [&](int k) { return static_cast<short>(k == 3 ? a : pixel[k] * a / 255); };
  const __m128i weighed =
      _mm_setr_epi16(share(0), share(1), share(2), share(3), share(0), share(1), share(2), share(3));
  const __m128i rest = _mm_set1_epi16(static_cast<short>(255 - a)), zero = _mm_setzero_si128();
#ifdef PELMORA_AVX2
  if (HasAvx2()) i = BlendColourRowAvx2(weighed, rest, to, n);
#endif
  for (; i + 4 <= n; i += 4) {
    uint8_t* d = to + i * 4;
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i lo = _mm_add_epi16(weighed, Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), rest)));
    const __m128i hi = _mm_add_epi16(weighed, Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), rest)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
  }
#endif
  const uint8_t faded[4] = {c.r, c.g, c.b, static_cast<uint8_t>(a)};
  for (; i < n; ++i) BlendPixel(faded, to + i * 4, 255);
}

// Where `count` columns (or rows) of a stretched copy, from the `skip`-th of `toCount`, sample
// the `fromCount` source pixels from `from`: the two neighbouring source pixels and the share of
// the second, out of 256. Pixel centres map onto pixel centres, and the edges repeat the border
// pixels, as SDL's linear stretch does.
template <class Sample>
void Samples(int from, int fromCount, int toCount, int skip, int count, std::vector<Sample>& out) {
  out.resize(static_cast<size_t>(std::max(0, count)));
  const double step = static_cast<double>(fromCount) / static_cast<double>(toCount);
  const int last = from + fromCount - 1;
  for (int i = 0; i < count; ++i) {
    const double at = static_cast<double>(from) + (i + skip + 0.5) * step - 0.5;
    const double whole = std::floor(at);
    int first = static_cast<int>(whole);
    uint32_t share = static_cast<uint32_t>((at - whole) * 256.0);
    if (first < from) first = from, share = 0;
    if (first >= last) first = last, share = 0;
    out[static_cast<size_t>(i)] = {first, std::min(first + 1, last), std::min(share, 255u)};
  }
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, SDL_Surface* target) : renderer_(renderer), target_(target) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (target_) {
    // A stretched copy's samples reach across the target at most (padded to a group of eight):
    // held from the start, a copy larger than any before it allocates nothing mid-frame.
    const size_t across = static_cast<size_t>(target_->w) + 8;
    columns_.reserve(across);
    rows_.reserve(static_cast<size_t>(target_->h));
    mixed_.reserve(across * 4);
  }
}

SdlCanvas::~SdlCanvas() {
  for (auto& [id, c] : textures_) SDL_DestroyTexture(c.texture);
}

SDL_Texture* SdlCanvas::TextureOf(const toolkit::Bitmap& bitmap) {
  if (auto it = textures_.find(bitmap.id()); it != textures_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                     bitmap.width(), bitmap.height());
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, bitmap.pixels().data(), bitmap.width() * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  // The window's renderer draws from its texture alone: pixels that can be made again go.
  if (!target_) bitmap.ReleasePixels();
  std::weak_ptr<const toolkit::Bitmap> owner = bitmap.weak_from_this();
  const bool shared = !owner.expired();
  const size_t bytes = static_cast<size_t>(bitmap.width()) * static_cast<size_t>(bitmap.height()) * 4;
  textures_[bitmap.id()] = {t, frame_, std::move(owner), shared, bytes};
  textureBytes_ += bytes;
  return t;
}

void SdlCanvas::ForgetTextures() {
  for (auto& [id, c] : textures_) SDL_DestroyTexture(c.texture);
  textures_.clear();
  textureBytes_ = 0;
}

void SdlCanvas::Forget(std::unordered_map<uint64_t, Cached>::iterator& it) {
  SDL_DestroyTexture(it->second.texture);
  textureBytes_ -= it->second.bytes;
  it = textures_.erase(it);
}

bool SdlCanvas::CopyOneToOne(const toolkit::Bitmap& bitmap, const toolkit::Vertex* v, int vertexCount,
                             const int* indices, int indexCount) {
  int left = 0, top = 0;
  if (!toolkit::PixelCopyPlacement(bitmap, v, vertexCount, indices, indexCount, left, top)) return false;
  const toolkit::Color tint = v[0].color;
  // The part inside the clip and the surface.
  int right = left + bitmap.width(), bottom = top + bitmap.height();
  int cl = 0, ct = 0, cr = target_->w, cb = target_->h;
  if (!clips_.empty()) {
    const toolkit::Rect& c = clips_.back();
    cl = std::max(cl, static_cast<int>(c.x));
    ct = std::max(ct, static_cast<int>(c.y));
    cr = std::min(cr, static_cast<int>(c.x) + std::max(0, static_cast<int>(c.w + 0.999f)));
    cb = std::min(cb, static_cast<int>(c.y) + std::max(0, static_cast<int>(c.h + 0.999f)));
  }
  const int fromX = std::max(left, cl) - left, fromY = std::max(top, ct) - top;
  left = std::max(left, cl), top = std::max(top, ct), right = std::min(right, cr),
  bottom = std::min(bottom, cb);
  if (left >= right || top >= bottom || tint.a == 0) return true;
  // What the renderer has queued lands first.
  SDL_RenderFlush(renderer_);
  const toolkit::PixelFacts& facts = bitmap.facts();
  for (int y = top; y < bottom; ++y) {
    uint8_t* to = static_cast<uint8_t*>(target_->pixels) + static_cast<size_t>(y) * target_->pitch +
                  static_cast<size_t>(left) * 4;
    // The row's stretches within the part drawn: one colour filled or blended without reading
    // its pixels, opaque pixels copied, others blended. Columns below are the bitmap's.
    const int row = y - top + fromY, last = fromX + (right - left);
    const uint8_t* from = bitmap.pixels().data() + static_cast<size_t>(row) * bitmap.width() * 4;
    for (uint32_t i = facts.rowStarts[static_cast<size_t>(row)];
         i < facts.rowStarts[static_cast<size_t>(row) + 1]; ++i) {
      const toolkit::PixelSpan& span = facts.spans[i];
      const int begin = std::max(span.begin, fromX), end = std::min(span.end, last);
      if (begin >= end) continue;
      uint8_t* at = to + static_cast<size_t>(begin - fromX) * 4;
      if (span.kind == toolkit::PixelSpan::Kind::Colour)
        BlendColourRow(span.colour, at, end - begin, tint.a);
      else if (span.kind == toolkit::PixelSpan::Kind::Opaque && tint.a == 255)
        std::memcpy(at, from + begin * 4, static_cast<size_t>(end - begin) * 4);
      else
        BlendRow(from + begin * 4, at, end - begin, tint.a);
    }
  }
  return true;
}

void SdlCanvas::TargetClip(int& left, int& top, int& right, int& bottom) const {
  left = 0, top = 0, right = target_->w, bottom = target_->h;
  if (clips_.empty()) return;
  const toolkit::Rect& c = clips_.back();
  left = std::max(left, static_cast<int>(c.x));
  top = std::max(top, static_cast<int>(c.y));
  right = std::min(right, static_cast<int>(c.x) + std::max(0, static_cast<int>(c.w + 0.999f)));
  bottom = std::min(bottom, static_cast<int>(c.y) + std::max(0, static_cast<int>(c.h + 0.999f)));
}

bool SdlCanvas::StretchOnTarget(const toolkit::Bitmap& bitmap, const toolkit::Vertex* v, bool cut) {
  const toolkit::Color tint = v[0].color;
  for (int i = 1; i < 4; ++i)
    if (!(v[i].color == tint)) return false;  // drawn as triangles, whose colours blend across
  // The corners on whole pixels, as the software renderer puts an upright quad's: each edge at its
  // nearest (as this canvas hands a quad of its own to the renderer), or the corner and the size
  // each cut towards zero (as the renderer places a quad among other triangles).
  if (!(std::fabs(v[0].pos.x) < 1e6f && std::fabs(v[0].pos.y) < 1e6f && std::fabs(v[2].pos.x) < 1e6f &&
        std::fabs(v[2].pos.y) < 1e6f))
    return false;
  const auto whole = [](float f) { return std::floor(f + 0.5f); };
  float fx0 = whole(v[0].pos.x), fy0 = whole(v[0].pos.y), fx1 = whole(v[2].pos.x), fy1 = whole(v[2].pos.y);
  if (cut) {
    fx0 = std::trunc(v[0].pos.x), fy0 = std::trunc(v[0].pos.y);
    fx1 = fx0 + std::trunc(v[2].pos.x - v[0].pos.x), fy1 = fy0 + std::trunc(v[2].pos.y - v[0].pos.y);
  }
  const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0), x1 = static_cast<int>(fx1),
            y1 = static_cast<int>(fy1);
  // The part of the bitmap the quad shows, in whole pixels.
  const int w = bitmap.width(), h = bitmap.height();
  const int u0 = static_cast<int>(std::lround(v[0].uv.x * static_cast<float>(w)));
  const int u1 = static_cast<int>(std::lround(v[2].uv.x * static_cast<float>(w)));
  const int t0 = static_cast<int>(std::lround(v[0].uv.y * static_cast<float>(h)));
  const int t1 = static_cast<int>(std::lround(v[2].uv.y * static_cast<float>(h)));
  if (x1 <= x0 || y1 <= y0 || u1 <= u0 || t1 <= t0 || u0 < 0 || t0 < 0 || u1 > w || t1 > h)
    return false;  // mirrored or outside the bitmap: left to the renderer
  int cl, ct, cr, cb;
  TargetClip(cl, ct, cr, cb);
  const int left = std::max(x0, cl), top = std::max(y0, ct), right = std::min(x1, cr),
            bottom = std::min(y1, cb);
  if (left >= right || top >= bottom || tint.a == 0) return true;
  SDL_RenderFlush(renderer_);
  const int n = right - left;
  Samples(u0, u1 - u0, x1 - x0, left - x0, n, columns_);
  Samples(t0, t1 - t0, y1 - y0, top - y0, bottom - top, rows_);
  // The source rows the part drawn reads, each stretched across and tinted once, when first read;
  // each row padded to whole groups of eight pixels (the last column's sample repeated), which
  // are stretched and mixed eight at a time.
  const int padded = (n + 7) / 8 * 8;
  columns_.resize(static_cast<size_t>(padded), columns_.back());
  const size_t rowBytes = static_cast<size_t>(padded) * 4;
  slotOf_.assign(static_cast<size_t>(t1 - t0), -1);
  int slots = 0;
  for (const auto& row : rows_)
    for (int r : {row.first, row.second})
      if (slotOf_[static_cast<size_t>(r - t0)] < 0) slotOf_[static_cast<size_t>(r - t0)] = slots++;
  if (stretched_.size() < static_cast<size_t>(slots) * rowBytes)
    stretched_.resize(static_cast<size_t>(slots) * rowBytes);
  if (mixed_.size() < rowBytes) mixed_.resize(rowBytes);
  const uint8_t* pixels = bitmap.pixels().data();
  const size_t stride = static_cast<size_t>(w) * 4;
  const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255;
  for (int r = t0; r < t1; ++r) {
    const int slot = slotOf_[static_cast<size_t>(r - t0)];
    if (slot < 0) continue;
    const uint8_t* from = pixels + static_cast<size_t>(r) * stride;
    uint8_t* out = stretched_.data() + static_cast<size_t>(slot) * rowBytes;
    int i = 0;
#ifdef PELMORA_AVX2
    static_assert(sizeof(SampleAt) == 3 * sizeof(int));
    if (HasAvx2()) i = StretchRowAvx2(from, &columns_[0].first, padded, tint, out);
    out += i * 4;
#endif
    for (; i < n; ++i, out += 4) {
      const auto& col = columns_[static_cast<size_t>(i)];
      const uint8_t* a = from + col.first * 4;
      const uint8_t* b = from + col.second * 4;
      const uint32_t second = col.share, first = 256 - second;
      for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>((a[k] * first + b[k] * second) >> 8);
      if (!plain) {
        out[0] = static_cast<uint8_t>(Div255(out[0] * tint.r));
        out[1] = static_cast<uint8_t>(Div255(out[1] * tint.g));
        out[2] = static_cast<uint8_t>(Div255(out[2] * tint.b));
      }
    }
  }
  for (int y = top; y < bottom; ++y) {
    const auto& row = rows_[static_cast<size_t>(y - top)];
    const uint8_t* upper =
        stretched_.data() + static_cast<size_t>(slotOf_[static_cast<size_t>(row.first - t0)]) * rowBytes;
    const uint8_t* lower =
        stretched_.data() + static_cast<size_t>(slotOf_[static_cast<size_t>(row.second - t0)]) * rowBytes;
    const uint8_t* line = upper;
    if (row.share != 0 && upper != lower) {
      // The two rows mixed, their second weighing share / 256.
      const uint32_t down = row.share, up = 256 - down;
      size_t i = 0;
#ifdef PELMORA_AVX2
      if (HasAvx2()) i = MixRowsAvx2(upper, lower, up, rowBytes, mixed_.data());
#endif
#ifdef __SSE2__
      const __m128i ups = _mm_set1_epi16(static_cast<short>(up)),
                    downs = _mm_set1_epi16(static_cast<short>(down));
      const __m128i zero = _mm_setzero_si128();
      for (; i + 16 <= rowBytes; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), ups),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), downs)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), ups),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), downs)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed_.data() + i), _mm_packus_epi16(lo, hi));
      }
#endif
      for (; i < rowBytes; ++i) mixed_[i] = static_cast<uint8_t>((upper[i] * up + lower[i] * down) >> 8);
      line = mixed_.data();
    }
    uint8_t* to = static_cast<uint8_t*>(target_->pixels) + static_cast<size_t>(y) * target_->pitch +
                  static_cast<size_t>(left) * 4;
    BlendRow(line, to, n, tint.a);
  }
  return true;
}

void SdlCanvas::DrawTriangles(const toolkit::Bitmap* bitmap, const toolkit::Vertex* vertices, int vertexCount,
                              const int* indices, int indexCount) {
  if (bitmap) {
    if (bitmap->width() == 0 || bitmap->height() == 0) return;
    if (target_ && CopyOneToOne(*bitmap, vertices, vertexCount, indices, indexCount)) return;
    // On the target's own pixels, a bitmap stretched onto an upright quad is laid by the game's
    // own drawing: no texture, no surface of the renderer's for each copy, nothing allocated
    // once warm.
    if (target_ && toolkit::IsUprightQuad(vertices, vertexCount, indices, indexCount) &&
        StretchOnTarget(*bitmap, vertices))
      return;
    if (target_ && software_ && DrawOwn(*bitmap, vertices, vertexCount, indices, indexCount)) return;
  }
  DrawWithRenderer(bitmap, vertices, vertexCount, indices, indexCount);
}

bool SdlCanvas::DrawOwn(const toolkit::Bitmap& bitmap, const toolkit::Vertex* vertices, int vertexCount,
                        const int* indices, int indexCount) {
  // Other textured triangles (turned pictures, particles) are laid by the game's own drawing as the
  // renderer lays them, without its surface and blend set up for each triangle.
  int left, top, right, bottom;
  TargetClip(left, top, right, bottom);
  const PixelTarget pixels{static_cast<uint8_t*>(target_->pixels),
                           target_->pitch,
                           target_->w,
                           target_->h,
                           left,
                           top,
                           right,
                           bottom};
  SDL_RenderFlush(renderer_);
  const LayRow lay = [](const uint8_t* from, uint8_t* to, int n) { BlendRow(from, to, n, 255); };
  // A batch of quads (particles) is drawn quad by quad, as the renderer draws it: an upright one is
  // a stretched copy, any other two triangles.
  const int quads = indexCount / 6;
  bool batch = indexCount > 6 && indexCount % 6 == 0 && vertexCount == 4 * quads;
  for (int q = 0; q < quads && batch; ++q)
    for (int k = 0; k < 6 && batch; ++k) batch = indices[q * 6 + k] == 4 * q + kQuadIndices[k];
  if (!batch) return DrawOwnTriangles(pixels, bitmap, vertices, vertexCount, indices, indexCount, lay);
  for (int q = 0; q < quads; ++q) {
    const toolkit::Vertex* quad = vertices + 4 * q;
    const bool drawn = toolkit::IsUprightQuad(quad, 4, kQuadIndices, 6)
                           ? StretchOnTarget(bitmap, quad, true)
                           : DrawOwnTriangles(pixels, bitmap, quad, 4, kQuadIndices, 6, lay);
    if (!drawn) DrawWithRenderer(&bitmap, quad, 4, kQuadIndices, 6);
  }
  return true;
}

void SdlCanvas::DrawWithRenderer(const toolkit::Bitmap* bitmap, const toolkit::Vertex* vertices,
                                 int vertexCount, const int* indices, int indexCount) {
  SDL_Texture* texture = nullptr;
  if (bitmap) {
    texture = TextureOf(*bitmap);
    if (!texture) return;
  }
  scratch_.resize(sizeof(SDL_Vertex) * static_cast<size_t>(vertexCount));
  auto* out = reinterpret_cast<SDL_Vertex*>(scratch_.data());
  for (int i = 0; i < vertexCount; ++i) {
    const toolkit::Vertex& v = vertices[i];
    out[i].position = {v.pos.x, v.pos.y};
    out[i].color = {v.color.r, v.color.g, v.color.b, v.color.a};
    out[i].tex_coord = {v.uv.x, v.uv.y};
  }
  // SDL's software renderer draws an upright quad as a rectangle copy whose corner and size are
  // each cut to whole pixels, so two quads meeting between pixels (the slices of a nine-sliced
  // panel as it scales) leave a column or row unpainted between them. Each edge goes to its
  // nearest whole pixel instead: an edge two quads share lands on the same pixel for both. (A
  // graphics driver draws the triangles themselves, which meet without a gap.)
  if (software_ && toolkit::IsUprightQuad(vertices, vertexCount, indices, indexCount)) {
    for (int i = 0; i < 4; ++i)
      out[i].position = {std::floor(out[i].position.x + 0.5f), std::floor(out[i].position.y + 0.5f)};
    if (out[0].position.x == out[2].position.x || out[0].position.y == out[2].position.y) return;
  }
  // The software renderer sets aside memory for the whole bounding box of a textured triangle, and
  // its fixed-point edges overflow far off the target: triangles reaching further than one target
  // size beyond an edge are cut to the target first. Anything nearer is drawn as it is.
  const float w = static_cast<float>(width()), h = static_cast<float>(height());
  bool near = true;
  for (int i = 0; i < vertexCount && near; ++i)
    near = out[i].position.x >= -w && out[i].position.x <= 2 * w && out[i].position.y >= -h &&
           out[i].position.y <= 2 * h;
  if (near) {
    SDL_RenderGeometry(renderer_, texture, out, vertexCount, indices, indexCount);
    return;
  }
  thread_local std::vector<SDL_Vertex> cutVertices;
  thread_local std::vector<int> cutIndices;
  CutToTarget(out, indices, indexCount, w, h, cutVertices, cutIndices);
  if (cutIndices.empty()) return;
  SDL_RenderGeometry(renderer_, texture, cutVertices.data(), static_cast<int>(cutVertices.size()),
                     cutIndices.data(), static_cast<int>(cutIndices.size()));
}

void SdlCanvas::ApplyClip() {
  if (clips_.empty()) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const toolkit::Rect& r = clips_.back();
  const SDL_Rect rect{static_cast<int>(r.x), static_cast<int>(r.y),
                      std::max(0, static_cast<int>(r.w + 0.999f)),
                      std::max(0, static_cast<int>(r.h + 0.999f))};
  SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlCanvas::PushClip(const toolkit::Rect& r) {
  toolkit::Rect clip = r;
  if (!clips_.empty()) {
    const toolkit::Rect& o = clips_.back();
    const float x0 = std::max(o.x, r.x), y0 = std::max(o.y, r.y);
    const float x1 = std::min(o.x + o.w, r.x + r.w), y1 = std::min(o.y + o.h, r.y + r.h);
    clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  clips_.push_back(clip);
  ApplyClip();
}

void SdlCanvas::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
  ApplyClip();
}

int SdlCanvas::width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlCanvas::height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void SdlCanvas::EndFrame() {
  // The texture of a bitmap that is gone goes at once (a closed window's go with it); one not
  // drawn for a while goes too.
  const int64_t next = frame_ + 1;
  const bool sweepUnused = next % 120 == 0;
  for (auto it = textures_.begin(); it != textures_.end();) {
    const Cached& c = it->second;
    if ((c.shared && c.bitmap.expired()) || (sweepUnused && next - c.lastUsed > 600))
      Forget(it);
    else
      ++it;
  }
  // Beyond the budget, the textures not drawn in this frame go, least recently drawn first: a
  // scale animation leaves a texture of each size behind, and a screen left keeps its own.
  const size_t budget = static_cast<size_t>(std::max(0, width())) *
                        static_cast<size_t>(std::max(0, height())) * 4 * kBudgetScreens;
  if (textureBytes_ > budget) {
    std::vector<std::pair<int64_t, uint64_t>> unused;  // last drawn, bitmap id
    for (const auto& [id, c] : textures_)
      if (c.lastUsed < frame_) unused.emplace_back(c.lastUsed, id);
    std::sort(unused.begin(), unused.end());
    for (size_t i = 0; i < unused.size() && textureBytes_ > budget; ++i) {
      auto it = textures_.find(unused[i].second);
      Forget(it);
    }
  }
  frame_ = next;
}
