#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "toolkit/bitmap.h"
#include "toolkit/geometry.h"

namespace toolkit {

enum class Shape { None, Rect, Ellipse };

// Everything that decides the pixels of a drawn shape: its outline at its size, its fill (a
// vertical gradient from top to bottom), its outline band, its pixels per design unit and its size
// in whole pixels.
struct ShapeLook {
  Shape shape = Shape::Rect;
  float w = 0, h = 0;  // design units
  float radius = 0, lineWidth = 0;
  Color fillTop, fillBottom, lineColor;
  float scaleX = 1, scaleY = 1;
  int pixelWidth = 0, pixelHeight = 0;
  friend bool operator==(const ShapeLook&, const ShapeLook&) = default;
};

// The pixels of a shape standing on whole pixels, filled as the renderer fills the triangles of its
// outline: the outline's corners are put on whole pixels and every pixel whose centre lies inside
// is filled, no softened edge; the fill's gradient by the pixel's height; the outline band laid
// over the fill.
BitmapPtr RasteriseShape(const ShapeLook& look);

// The outline of a rounded rectangle or an ellipse as a polygon, in local design units.
void ShapeOutline(Shape shape, Rect r, float radius, std::vector<Vec2>& out);

// Shapes rasterised once at the size they are drawn at, shared by every graph of the run that
// looks the same: a list's rows, a window's panels. What is not drawn for a while is let go.
class ShapeCache {
 public:
  // The run's cache.
  static ShapeCache& Get();

  // The bitmap of `look`, rasterised on first use.
  const BitmapPtr& Find(const ShapeLook& look);
  // One frame has been drawn: shapes not drawn for kKeepFrames frames are let go.
  void EndFrame();
  size_t size() const { return entries_.size(); }

  static constexpr int64_t kKeepFrames = 120;

 private:
  struct Hash {
    size_t operator()(const ShapeLook& look) const;
  };
  struct Entry {
    BitmapPtr bitmap;
    int64_t lastDrawn = 0;
  };
  std::unordered_map<ShapeLook, Entry, Hash> entries_;
  int64_t frame_ = 0;
};

}  // namespace toolkit
