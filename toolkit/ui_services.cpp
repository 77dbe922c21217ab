#include "toolkit/ui_services.h"

#include <algorithm>
#include <cmath>

#include "engine/run_state.h"

namespace toolkit {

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

const Bitmap* ImageItem::Get(int pixelWidth, int pixelHeight, bool gray) {
  static const Bitmap kEmpty(0, 0);
  if (failed_) return &kEmpty;
  // Sizes are rounded up to steps of 32 pixels so that a scaling tween decodes a few sizes only.
  auto step = [](int v) { return std::max(32, (v + 31) / 32 * 32); };
  const std::pair<int, int> key{std::min(step(pixelWidth), kMaxDecodePixels),
                                std::min(step(pixelHeight), kMaxDecodePixels)};
  auto& cache = gray ? grayCache_ : cache_;
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  if (gray) {
    const Bitmap* color = Get(pixelWidth, pixelHeight, false);
    return (grayCache_[key] = GrayCopy(*color)).get();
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
  if (cache_.size() >= 6) cache_.erase(cache_.begin());  // keep a few sizes
  return (cache_[key] = std::move(bitmap)).get();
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

}  // namespace toolkit
