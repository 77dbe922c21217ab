#include "toolkit/ui_services.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/run_state.h"
#include "engine/threads.h"

namespace toolkit {
namespace {

// `file` decoded again by the run's decoder, for a bitmap whose pixels were let go; null without a
// bound run or a decoder.
BitmapPtr DecodeAgain(const std::filesystem::path& file, int width, int height) {
  if (!engine::RunState::Current()) return nullptr;
  UiServices& s = UiServices::Get();
  return s.images ? s.images->Decode(file.c_str(), width, height, nullptr) : nullptr;
}

// Gives a bitmap made here a way to be made again. A bitmap shared with someone else (a decoder's
// own) is left as it is.
void SetSourceOf(const BitmapPtr& bitmap, Bitmap::Source source) {
  if (bitmap && bitmap.use_count() == 1)
    std::const_pointer_cast<Bitmap>(bitmap)->SetSource(std::move(source));
}
void SetSourceOf(const std::shared_ptr<Bitmap>& bitmap, Bitmap::Source source) {
  bitmap->SetSource(std::move(source));
}

// The grey copy of `color` that makes itself again from it (and lets the colour pixels go again
// if they had gone).
BitmapPtr GrayOf(BitmapPtr color) {
  BitmapPtr gray = GrayCopy(*color);
  SetSourceOf(gray, [color] {
    const bool had = color->holdsPixels();
    BitmapPtr again = GrayCopy(*color);
    if (!had) color->ReleasePixels();
    return again;
  });
  return gray;
}

// The nine slices of `source` laid into `panel`: corners copied, edges and middle stretched.
// `width`, `height` and `grid` (left, top, right, bottom) are the image's design size and slices.
void NineSlicesInto(const Bitmap& source, float width, float height, const std::array<float, 4>& grid,
                    const PanelSize& size, Bitmap& panel) {
  const auto& g = grid;
  const int sw = source.width(), sh = source.height();
  auto cut = [](float f, int n) { return std::clamp(static_cast<int>(std::lround(f * n)), 0, n); };
  const int sx[4] = {0, cut(g[0] / width, sw), cut(1 - g[2] / width, sw), sw};
  const int sy[4] = {0, cut(g[1] / height, sh), cut(1 - g[3] / height, sh), sh};
  const int dx[4] = {0, size.left, size.w - size.right, size.w};
  const int dy[4] = {0, size.top, size.h - size.bottom, size.h};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      ScaleInto(source, {sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]}, panel,
                {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]});
}

}  // namespace

UiServices& UiServices::Get() {
  return engine::PerRun<UiServices>();
}

std::string Localize(std::string_view key) {
  UiServices& s = UiServices::Get();
  return s.localize ? s.localize(key) : std::string(key);
}

ImageItem::ImageItem(std::string package, std::string name, std::filesystem::path file, float width,
                     float height, std::optional<std::array<float, 4>> scale9)
    : package_(std::move(package)),
      name_(std::move(name)),
      file_(std::move(file)),
      width_(width),
      height_(height),
      scale9_(scale9) {}

template <class Map>
void ImageItem::KeepWithinBudget(Map& kept) {
  const auto bytes = [](const Drawn& d) {
    return d.bitmap ? static_cast<size_t>(d.bitmap->width()) * static_cast<size_t>(d.bitmap->height()) * 4
                    : 0;
  };
  size_t total = 0;
  for (const auto& entry : kept) total += bytes(entry.second);
  while (kept.size() > kKeptSizes && total > kKeptBytes) {
    auto oldest = std::min_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
      return a.second.lastDrawn < b.second.lastDrawn;
    });
    total -= bytes(oldest->second);
    kept.erase(oldest);
  }
}

const Bitmap* ImageItem::Get(int pixelWidth, int pixelHeight, bool gray) {
  static const Bitmap kEmpty(0, 0);
  if (failed_) return &kEmpty;
  // Sizes are rounded up to steps of 32 pixels so that a scaling tween decodes a few sizes only.
  auto step = [](int v) { return std::max(32, (v + 31) / 32 * 32); };
  const std::pair<int, int> key{std::min(step(pixelWidth), kMaxDecodePixels),
                                std::min(step(pixelHeight), kMaxDecodePixels)};
  auto& cache = gray ? grayCache_ : cache_;
  ++asks_;
  if (auto it = cache.find(key); it != cache.end()) {
    it->second.lastDrawn = asks_;
    return it->second.bitmap.get();
  }
  if (gray) {
    const Bitmap* color = Get(pixelWidth, pixelHeight, false);
    BitmapPtr shared = color->weak_from_this().lock();
    Drawn& drawn = grayCache_[key];
    drawn = {shared ? GrayOf(std::move(shared)) : GrayCopy(*color), asks_};
    const Bitmap* made = drawn.bitmap.get();
    KeepWithinBudget(grayCache_);
    return made;
  }
  UiServices& s = UiServices::Get();
  if (!s.images) return &kEmpty;
  std::string error;
  BitmapPtr bitmap = s.images->Decode(file_.c_str(), key.first, key.second, &error);
  if (!bitmap) {
    failed_ = true;
    if (s.logError) s.logError("图片无法读取：" + file_.string() + (error.empty() ? "" : " (" + error + ")"));
    return &kEmpty;
  }
  SetSourceOf(bitmap, [file = file_, key] { return DecodeAgain(file, key.first, key.second); });
  const Bitmap* made = bitmap.get();
  cache_[key] = {std::move(bitmap), asks_};
  KeepWithinBudget(cache_);
  return made;
}

const Bitmap* ImageItem::AtSize(const PanelSize& size, float sourceScale, bool gray, int64_t frame) {
  if (failed_ || size.w <= 0 || size.h <= 0 || size.w > kMaxDecodePixels || size.h > kMaxDecodePixels ||
      size.turns < 0 || size.turns > 3)
    return nullptr;
  const std::pair<PanelSize, bool> key{size, gray};
  if (auto it = atSize_.find(key); it != atSize_.end()) {
    it->second.lastDrawn = frame;
    return it->second.bitmap.get();
  }
  static const Bitmap kNothingYet(0, 0);
  if (auto it = decoding_.find(size); it != decoding_.end() && !gray) {
    if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return &kNothingYet;
  } else if (!gray && !scale9_ && !raster_ && UiServices::Get().decodeInBackground &&
             engine::kThreadsAvailable) {
    if (ImageDecoder* images = UiServices::Get().images)
      decoding_.emplace(size, std::async(std::launch::async, [images, file = file_, size] {
                          Decoded d;
                          d.bitmap = images->Decode(file.c_str(), size.w, size.h, &d.error);
                          return d;
                        }));
    return &kNothingYet;
  }
  // A size that changes every frame is an animation: a new picture for each would cost more than
  // the scaled drawing it saves.
  constexpr int64_t kWindow = 30;
  constexpr int kNewSizesInWindow = 3;
  if (frame - sizesSince_ >= kWindow) sizesSince_ = frame, sizesMade_ = 0;
  if (sizesMade_ >= kNewSizesInWindow) return nullptr;
  ++sizesMade_;
  BitmapPtr bitmap;
  if (gray) {
    const Bitmap* color = AtSize(size, sourceScale, false, frame);
    if (!color || color->width() == 0) return color;
    BitmapPtr shared = color->weak_from_this().lock();
    bitmap = shared ? GrayOf(std::move(shared)) : GrayCopy(*color);
  } else {
    bitmap = MakeAtSize(size, sourceScale);
    if (!bitmap) return nullptr;
    if (size.turns != 0) bitmap = TurnedCopy(*bitmap, size.turns);
  }
  const Bitmap* made = bitmap.get();
  atSize_[key] = {std::move(bitmap), frame};
  KeepWithinBudget(atSize_);
  return made;
}

BitmapPtr ImageItem::MakeAtSize(const PanelSize& size, float sourceScale) {
  if (!scale9_) {
    if (!raster_) {
      // A drawing decodes at the size asked; a bitmap image at its own size, kept to be scaled.
      UiServices& s = UiServices::Get();
      std::string error;
      BitmapPtr decoded;
      if (auto pending = decoding_.find(size); pending != decoding_.end()) {
        Decoded d = pending->second.get();  // ready: AtSize asked
        decoding_.erase(pending);
        decoded = std::move(d.bitmap);
        error = std::move(d.error);
      } else {
        if (!s.images) return nullptr;
        decoded = s.images->Decode(file_.c_str(), size.w, size.h, &error);
      }
      if (!decoded) {
        failed_ = true;
        if (s.logError)
          s.logError("图片无法读取：" + file_.string() + (error.empty() ? "" : " (" + error + ")"));
        return nullptr;
      }
      if (decoded->width() == size.w && decoded->height() == size.h) {
        SetSourceOf(decoded, [file = file_, size] { return DecodeAgain(file, size.w, size.h); });
        return decoded;
      }
      raster_ = std::move(decoded);
    }
    auto panel = std::make_shared<Bitmap>(size.w, size.h);
    ScaleInto(*raster_, {0, 0, raster_->width(), raster_->height()}, *panel, {0, 0, size.w, size.h});
    SetSourceOf(panel, [raster = raster_, size] {
      auto again = std::make_shared<Bitmap>(size.w, size.h);
      ScaleInto(*raster, {0, 0, raster->width(), raster->height()}, *again, {0, 0, size.w, size.h});
      return BitmapPtr(std::move(again));
    });
    return panel;
  }
  // Nine slices of the image at its own size in pixels: corners copied, edges and middle stretched.
  const Bitmap* source = Get(DecodePixels(width_ * sourceScale), DecodePixels(height_ * sourceScale), false);
  if (source->width() == 0) return nullptr;
  auto panel = std::make_shared<Bitmap>(size.w, size.h);
  NineSlicesInto(*source, width_, height_, *scale9_, size, *panel);
  // Made again from a decode of its own, at the source's size.
  SetSourceOf(panel,
              [file = file_, w = source->width(), h = source->height(), width = width_, height = height_,
               grid = *scale9_, size]() -> BitmapPtr {
                BitmapPtr again = DecodeAgain(file, w, h);
                if (!again) return nullptr;
                auto remade = std::make_shared<Bitmap>(size.w, size.h);
                NineSlicesInto(*again, width, height, grid, size, *remade);
                return remade;
              });
  return panel;
}

int ImageItem::DecodePixels(float extent) {
  if (!(extent > 0)) return 0;  // NaN too
  return static_cast<int>(std::ceil(std::min(extent, static_cast<float>(kMaxDecodePixels))));
}

BitmapPtr GrayCopy(const Bitmap& source) {
  auto gray = std::make_shared<Bitmap>(source.width(), source.height());
  const auto& in = source.pixels();
  auto& out = gray->pixels();
  for (size_t i = 0; i + 3 < in.size(); i += 4) {
    const uint8_t l = static_cast<uint8_t>((in[i] * 77 + in[i + 1] * 150 + in[i + 2] * 29) >> 8);
    out[i] = out[i + 1] = out[i + 2] = l;
    out[i + 3] = in[i + 3];
  }
  return gray;
}

BitmapPtr TurnedCopy(const Bitmap& source, int quarterTurns) {
  const int turns = ((quarterTurns % 4) + 4) % 4;
  const int w = source.width(), h = source.height();
  const bool across = turns % 2 == 1;
  auto turned = std::make_shared<Bitmap>(across ? h : w, across ? w : h);
  const int tw = turned->width();
  const auto& in = source.pixels();
  auto& out = turned->pixels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Where the pixel (x, y) lands once turned, y pointing down the screen.
      int tx = x, ty = y;
      if (turns == 1) tx = h - 1 - y, ty = x;
      if (turns == 2) tx = w - 1 - x, ty = h - 1 - y;
      if (turns == 3) tx = y, ty = w - 1 - x;
      const size_t from = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      const size_t to = (static_cast<size_t>(ty) * static_cast<size_t>(tw) + static_cast<size_t>(tx)) * 4;
      std::copy(in.begin() + static_cast<std::ptrdiff_t>(from),
                in.begin() + static_cast<std::ptrdiff_t>(from + 4),
                out.begin() + static_cast<std::ptrdiff_t>(to));
    }
  return turned;
}

}  // namespace toolkit
