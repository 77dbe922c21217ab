#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace toolkit {

// An RGBA colour, 8 bits a channel, not premultiplied.
struct Color {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(Color, Color) = default;
};

// A stretch of one row of a bitmap, [begin, end): pixels of one `colour`, opaque pixels, or any
// pixels. Pixels of a row outside its stretches are clear.
struct PixelSpan {
  enum class Kind : uint8_t { Colour, Opaque, Mixed };
  int begin = 0, end = 0;
  Kind kind = Kind::Mixed;
  Color colour{0, 0, 0, 0};  // of a Colour stretch
};

// What a bitmap's pixels are like, for drawing them quickly: whether every pixel is opaque, and
// each row as stretches (long runs of one colour, runs of other pixels; long runs of clear pixels
// left out).
struct PixelFacts {
  bool opaque = false;              // every pixel's alpha is 255 (and the bitmap is not empty)
  std::vector<PixelSpan> spans;     // row after row, left to right
  std::vector<uint32_t> rowStarts;  // row y's stretches: spans[rowStarts[y]] to spans[rowStarts[y + 1]]
};

// Decoded pixels in memory: the form every image and every rendered text takes before a canvas
// draws it. Row-major RGBA, 4 bytes a pixel, not premultiplied. Each bitmap has an id of its own,
// so a canvas can keep one uploaded texture per bitmap. One that is shared (BitmapPtr) can be held
// on to by what only saw a pointer to it (weak_from_this).
//
// A bitmap that knows how it was made (its source: a decode, a rasterised shape, a rendered text)
// may let its pixels go once a canvas keeps them as a texture of its own; reading them again makes
// them anew from the source.
class Bitmap : public std::enable_shared_from_this<Bitmap> {
 public:
  // Makes a bitmap of the same pixels again; null when it no longer can.
  using Source = std::function<std::shared_ptr<const Bitmap>()>;

  Bitmap(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  uint64_t id() const { return id_; }
  std::vector<uint8_t>& pixels() {
    static_cast<const Bitmap*>(this)->pixels();
    return pixels_;
  }
  // The pixels, made again from the source if they were let go (transparent when the source can
  // no longer make them).
  const std::vector<uint8_t>& pixels() const;
  Color At(int x, int y) const;
  // The facts of the pixels, worked out when first asked on the drawing thread. A bitmap's
  // pixels are written while it is made, before it is first drawn, and never after.
  const PixelFacts& facts() const;

  void SetSource(Source source) { source_ = std::move(source); }
  bool hasSource() const { return static_cast<bool>(source_); }
  // Lets the pixels go when a source can make them again; true if they went.
  bool ReleasePixels() const;
  // Whether the pixels are in memory (not let go).
  bool holdsPixels() const { return !released_; }

 private:
  int width_, height_;
  uint64_t id_;
  mutable std::vector<uint8_t> pixels_;
  Source source_;
  mutable bool released_ = false;
  mutable std::unique_ptr<PixelFacts> facts_;
};

using BitmapPtr = std::shared_ptr<const Bitmap>;

// A block of whole pixels of a bitmap.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Scales the block `from` of `source` into the block `to` of `target`, sampling linearly between
// the pixels of `from` (as a renderer's linear scaling does) and never outside it.
void ScaleInto(const Bitmap& source, PixelRect from, Bitmap& target, PixelRect to);

}  // namespace toolkit
