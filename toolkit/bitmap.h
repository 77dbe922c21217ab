#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace toolkit {

// An RGBA colour, 8 bits a channel, not premultiplied.
struct Color {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(Color, Color) = default;
};

// Decoded pixels in memory: the form every image and every rendered text takes before a canvas
// draws it. Row-major RGBA, 4 bytes a pixel, not premultiplied. Each bitmap has an id of its own,
// so a canvas can keep one uploaded texture per bitmap. One that is shared (BitmapPtr) can be held
// on to by what only saw a pointer to it (weak_from_this).
class Bitmap : public std::enable_shared_from_this<Bitmap> {
 public:
  Bitmap(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  uint64_t id() const { return id_; }
  std::vector<uint8_t>& pixels() { return pixels_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  Color At(int x, int y) const;

 private:
  int width_, height_;
  uint64_t id_;
  std::vector<uint8_t> pixels_;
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
