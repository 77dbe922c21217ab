#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/bitmap.h"
#include "toolkit/geometry.h"

namespace toolkit {

class RecordedFrame;

// One corner of a triangle: a position in pixels, a colour that multiplies the texture (or is the
// colour where there is none) and a texture coordinate from 0 to 1.
struct Vertex {
  Vec2 pos;
  Color color;
  Vec2 uv;
};

// What the toolkit draws through: textured or coloured triangles, and a clip rectangle.
// Everything on screen (images, nine-slice panels, shapes, texts) is made of these.
class Canvas {
 public:
  virtual ~Canvas() = default;

  // Triangles: every three indices form one. `bitmap` may be null for plain colour.
  virtual void DrawTriangles(const Bitmap* bitmap, const Vertex* vertices, int vertexCount,
                             const int* indices, int indexCount) = 0;
  // Drawing is limited to the intersection of every pushed rectangle (pixels).
  virtual void PushClip(const Rect& pixels) = 0;
  virtual void PopClip() = 0;
  // Draws every call of a drawing recorded before (and kept while it did not change), in order.
  virtual void DrawRecorded(const std::shared_ptr<const RecordedFrame>& drawing);
  // The size of the target in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
};

// Whether the triangles are the quad of DrawQuad: four corners clockwise from the top left, in
// two triangles (0, 1, 2) and (0, 2, 3), standing upright on screen.
bool IsUprightQuad(const Vertex* vertices, int vertexCount, const int* indices, int indexCount);

// Where a quad lays `bitmap` pixel for pixel: the quad of DrawQuad (corners clockwise from the top
// left) over the whole bitmap at its own size, one tint that keeps the colours (its alpha fades
// them). `left` and `top` are the whole pixel its corner lands on: rounded towards zero, as a
// renderer places a copy at a fraction of a pixel (left of or above the target only whole
// positions are taken). False when the quad is anything else.
bool PixelCopyPlacement(const Bitmap& bitmap, const Vertex* vertices, int vertexCount, const int* indices,
                        int indexCount, int& left, int& top);

// Decodes image files. SVG images are rasterised at the size asked for (so they stay sharp at any
// scale); other images decode at their own size and the size is ignored.
class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  // Null (and an error for the log in `error`) when the file cannot be read.
  virtual BitmapPtr Decode(const char* path, int pixelWidth, int pixelHeight, std::string* error) = 0;
  // The image's own size in its units (an SVG's width and height); false when unreadable.
  virtual bool NaturalSize(const char* path, int& width, int& height) = 0;
};

}  // namespace toolkit
