#include "toolkit/bitmap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace toolkit {
namespace {
std::atomic<uint64_t> gNextId{1};
}

Bitmap::Bitmap(int width, int height)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      id_(gNextId++),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

const std::vector<uint8_t>& Bitmap::pixels() const {
  if (!released_) return pixels_;
  released_ = false;
  const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
  const BitmapPtr again = source_ ? source_() : nullptr;
  if (again && again.get() != this && again->width() == width_ && again->height() == height_) {
    pixels_ = again->pixels();
  } else {
    pixels_.assign(size, 0);
    facts_.reset();  // no longer the pixels they were worked out from
  }
  return pixels_;
}

bool Bitmap::ReleasePixels() const {
  if (!source_ || released_ || pixels_.empty()) return false;
  facts();  // known before the pixels go, for drawing them later without making them again
  std::vector<uint8_t>().swap(pixels_);
  released_ = true;
  return true;
}

Color Bitmap::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const std::vector<uint8_t>& px = pixels();
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

namespace {

// Runs of one colour at least this long are drawn as that colour, and runs of clear pixels at
// least this long are left out; shorter ones go with the pixels around them.
constexpr int kLongColourRun = 16;
constexpr int kLongClearRun = 4;

// Appends the stretches of one row.
void AddRow(const uint8_t* row, int width, std::vector<PixelSpan>& spans) {
  int open = -1;  // where the stretch of other pixels being gathered began
  bool openOpaque = true;
  const auto close = [&](int end) {
    if (open >= 0)
      spans.push_back({open, end, openOpaque ? PixelSpan::Kind::Opaque : PixelSpan::Kind::Mixed, {}});
    open = -1;
    openOpaque = true;
  };
  for (int x = 0; x < width;) {
    int r = x + 1;
    while (r < width && std::memcmp(row + r * 4, row + x * 4, 4) == 0) ++r;
    const uint8_t alpha = row[x * 4 + 3];
    if (alpha == 0 && (r - x >= kLongClearRun || x == 0 || r == width)) {
      close(x);
    } else if (r - x >= kLongColourRun) {
      close(x);
      const uint8_t* p = row + x * 4;
      spans.push_back({x, r, PixelSpan::Kind::Colour, {p[0], p[1], p[2], p[3]}});
    } else {
      if (open < 0) open = x;
      openOpaque = openOpaque && alpha == 255;
    }
    x = r;
  }
  close(width);
}

}  // namespace

const PixelFacts& Bitmap::facts() const {
  if (facts_) return *facts_;
  auto facts = std::make_unique<PixelFacts>();
  facts->rowStarts.reserve(static_cast<size_t>(height_) + 1);
  facts->spans.reserve(static_cast<size_t>(height_));  // a stretch a row at least, where anything shows
  bool opaque = width_ > 0 && height_ > 0;
  // Pixels let go before their facts were asked tell nothing: no row is known.
  const int rows =
      pixels_.size() == static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4 ? height_ : 0;
  if (rows < height_) opaque = false;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) * 4;
    const size_t first = facts->spans.size();
    facts->rowStarts.push_back(static_cast<uint32_t>(first));
    AddRow(row, width_, facts->spans);
    // Opaque: the row's stretches leave no gap and hold only opaque pixels.
    int reached = 0;
    for (size_t i = first; i < facts->spans.size(); ++i) {
      const PixelSpan& s = facts->spans[i];
      const bool solid =
          s.kind == PixelSpan::Kind::Opaque || (s.kind == PixelSpan::Kind::Colour && s.colour.a == 255);
      if (!solid || s.begin != reached) opaque = false;
      reached = s.end;
    }
    opaque = opaque && reached == width_;
  }
  facts->rowStarts.resize(static_cast<size_t>(height_) + 1, static_cast<uint32_t>(facts->spans.size()));
  facts->opaque = opaque;
  facts_ = std::move(facts);
  return *facts_;
}

void ScaleInto(const Bitmap& source, PixelRect from, Bitmap& target, PixelRect to) {
  if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) return;
  if (from.x < 0 || from.y < 0 || from.x + from.w > source.width() || from.y + from.h > source.height())
    return;
  if (to.x < 0 || to.y < 0 || to.x + to.w > target.width() || to.y + to.h > target.height()) return;
  // Where each target column samples: the two source columns and the weight of the second.
  struct Tap {
    int a, b;
    float t;
  };
  auto taps = [](int n, int src, int offset) {
    std::vector<Tap> out(static_cast<size_t>(n));
    const float ratio = static_cast<float>(src) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
      const float s =
          std::clamp((static_cast<float>(i) + 0.5f) * ratio - 0.5f, 0.0f, static_cast<float>(src - 1));
      const int a = static_cast<int>(s);
      out[static_cast<size_t>(i)] = {offset + a, offset + std::min(a + 1, src - 1),
                                     s - static_cast<float>(a)};
    }
    return out;
  };
  const std::vector<Tap> xs = taps(to.w, from.w, from.x), ys = taps(to.h, from.h, from.y);
  const auto& in = source.pixels();
  auto& out = target.pixels();
  const size_t inRow = static_cast<size_t>(source.width()) * 4,
               outRow = static_cast<size_t>(target.width()) * 4;
  for (int j = 0; j < to.h; ++j) {
    const Tap& ty = ys[static_cast<size_t>(j)];
    const uint8_t* r0 = in.data() + static_cast<size_t>(ty.a) * inRow;
    const uint8_t* r1 = in.data() + static_cast<size_t>(ty.b) * inRow;
    uint8_t* o = out.data() + static_cast<size_t>(to.y + j) * outRow + static_cast<size_t>(to.x) * 4;
    for (int i = 0; i < to.w; ++i, o += 4) {
      const Tap& tx = xs[static_cast<size_t>(i)];
      const size_t a = static_cast<size_t>(tx.a) * 4, b = static_cast<size_t>(tx.b) * 4;
      for (int k = 0; k < 4; ++k) {
        const float top = r0[a + k] + (r0[b + k] - r0[a + k]) * tx.t;
        const float bottom = r1[a + k] + (r1[b + k] - r1[a + k]) * tx.t;
        o[k] = static_cast<uint8_t>(top + (bottom - top) * ty.t + 0.5f);
      }
    }
  }
}

}  // namespace toolkit
