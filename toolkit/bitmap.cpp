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

Color Bitmap::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

namespace {

PixelRun RunOf(const uint8_t* row, int width) {
  PixelRun run;
  int begin = 0, end = width;
  while (begin < end && row[begin * 4 + 3] == 0) ++begin;
  while (end > begin && row[(end - 1) * 4 + 3] == 0) --end;
  run.begin = begin, run.end = end;
  run.uniform = begin < end;
  for (int x = begin, stretch = begin; x < end; ++x) {
    if (row[x * 4 + 3] != 255)
      stretch = x + 1;
    else if (x + 1 - stretch > run.solidEnd - run.solidBegin)
      run.solidBegin = stretch, run.solidEnd = x + 1;
    run.uniform = run.uniform && std::memcmp(row + x * 4, row + begin * 4, 4) == 0;
  }
  if (run.solidBegin == run.solidEnd) run.solidBegin = run.solidEnd = begin;
  return run;
}

}  // namespace

const PixelFacts& Bitmap::facts() const {
  if (facts_) return *facts_;
  auto facts = std::make_unique<PixelFacts>();
  facts->rows.resize(static_cast<size_t>(height_));
  bool opaque = width_ > 0 && height_ > 0, uniform = opaque;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) * 4;
    const PixelRun& run = facts->rows[static_cast<size_t>(y)] = RunOf(row, width_);
    opaque = opaque && run.solidBegin == 0 && run.solidEnd == width_;
    uniform = uniform && run.uniform && run.begin == 0 && run.end == width_ &&
              std::memcmp(row, pixels_.data(), 4) == 0;
  }
  facts->opaque = opaque;
  facts->uniform = uniform;
  if (uniform) facts->colour = At(0, 0);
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
