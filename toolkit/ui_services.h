#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/canvas.h"
#include "toolkit/text_engine.h"

namespace toolkit {

// What the toolkit needs from the platform: text layout and image decoding, the language texts are
// shaped for, and where errors go. Set by the host before the UI is used.
struct UiServices {
  TextEngine* text = nullptr;
  ImageDecoder* images = nullptr;
  std::string language = "English";
  // Whether the language reads right to left: views marked Mirror::Root are then laid out mirrored.
  bool rightToLeft = false;
  std::function<void(std::string_view)> logError;
  std::function<std::string(std::string_view)> localize;
  // While set, a drawing not yet made at the size it is drawn at is rasterised on a thread of its
  // own and drawn from the first frame after it is ready (the desktop's first frame does not wait
  // for the splash's drawings); otherwise it is made at once.
  bool decodeInBackground = false;

  // The run's services.
  static UiServices& Get();
};

// A picture of whole pixels an image is drawn as: its size and, for a nine-sliced image, the widths
// in pixels of its left, top, right and bottom slices, all along the image's own sides; and the
// quarter turns clockwise it stands at on screen (a bar standing upright), by which the picture is
// turned.
struct PanelSize {
  int w = 0, h = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  int turns = 0;  // 0 to 3
  friend auto operator<=>(const PanelSize&, const PanelSize&) = default;
};

// An image of a package: its file, its design size and its nine-slice grid. Bitmaps are decoded on
// demand at the pixel size they are drawn at and kept for reuse.
class ImageItem {
 public:
  ImageItem(std::string package, std::string name, std::filesystem::path file, float width, float height,
            std::optional<std::array<float, 4>> scale9);

  const std::string& package() const { return package_; }
  const std::string& name() const { return name_; }
  float width() const { return width_; }
  float height() const { return height_; }
  const std::optional<std::array<float, 4>>& scale9() const { return scale9_; }
  // Images are decoded at most this many pixels wide and high; a larger drawing is scaled up.
  static constexpr int kMaxDecodePixels = 4096;
  // The bitmap at (about) this pixel size; an empty bitmap when the file cannot be read.
  const Bitmap* Get(int pixelWidth, int pixelHeight, bool gray);
  // The image as a picture of exactly `size` (a nine-sliced image's whole panel, its slices built
  // from the image decoded at `sourceScale` pixels a unit), turned by `size.turns` (an odd number
  // of quarter turns gives a picture `size.h` wide and `size.w` high), made once and kept while it
  // is drawn.
  // Null while the drawn size keeps changing (a scale animation: a few new sizes in a short time)
  // or beyond kMaxDecodePixels; the caller then draws a bitmap of Get scaled. An empty picture
  // (0 x 0) while it is rasterised in the background: nothing is drawn. `frame` counts the frames
  // drawn.
  const Bitmap* AtSize(const PanelSize& size, float sourceScale, bool gray, int64_t frame);
  // A drawn extent in whole pixels to decode at: clamped to [0, kMaxDecodePixels] before it is
  // converted (NaN, infinite and huge sizes included, whose conversion would be undefined).
  static int DecodePixels(float extent);

 private:
  std::string package_, name_;
  std::filesystem::path file_;
  float width_, height_;
  std::optional<std::array<float, 4>> scale9_;
  // The sizes of the image kept for reuse: at least kKeptSizes, and more while they hold no more
  // than kKeptBytes of pixels, so that an effect that scales as it plays decodes and scales each
  // size it is drawn at once, however often it plays. The least recently drawn goes first.
  static constexpr size_t kKeptSizes = 6;
  static constexpr size_t kKeptBytes = size_t{4} << 20;
  struct Drawn {
    BitmapPtr bitmap;
    int64_t lastDrawn = 0;
  };
  template <class Map>
  static void KeepWithinBudget(Map& kept);
  std::map<std::pair<int, int>, Drawn> cache_;  // lastDrawn: the count of asks when last asked
  std::map<std::pair<int, int>, Drawn> grayCache_;
  int64_t asks_ = 0;
  BitmapPtr MakeAtSize(const PanelSize& size, float sourceScale);
  std::map<std::pair<PanelSize, bool>, Drawn> atSize_;  // the pictures at drawn sizes, gray or not
  struct Decoded {
    BitmapPtr bitmap;
    std::string error;
  };
  std::map<PanelSize, std::future<Decoded>> decoding_;  // drawings being rasterised in the background
  BitmapPtr raster_;        // a bitmap image (not a drawing) at its own size, once known
  int64_t sizesSince_ = 0;  // the frame from which new drawn sizes are counted
  int sizesMade_ = 0;       // new drawn sizes made since then
  bool failed_ = false;
};

using ImageItemPtr = std::shared_ptr<ImageItem>;

// A grey copy of a bitmap (for grayed objects).
BitmapPtr GrayCopy(const Bitmap& source);
// A copy of a bitmap turned by `quarterTurns` clockwise (counted modulo 4): pixels are moved, never
// resampled.
BitmapPtr TurnedCopy(const Bitmap& source, int quarterTurns);

}  // namespace toolkit

namespace toolkit {
// The localised text of a key (set by the game); without it the key itself is shown.
std::string Localize(std::string_view key);
}  // namespace toolkit
