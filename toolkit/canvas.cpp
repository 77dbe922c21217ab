/*
 * Passes recorded drawings on to a canvas and recognises quads that can be copied pixel for pixel
 * instead of being textured. PixelCopyPlacement first relies on IsUprightQuad for the corner
 * order, and only then reads corners 0 and 2 as opposite ends.
 */
#include "toolkit/canvas.h"

#include <algorithm>
#include <cmath>

#include "toolkit/recorded_frame.h"

namespace toolkit {

void Canvas::DrawRecorded(const std::shared_ptr<const RecordedFrame>& drawing) {
  if (drawing) drawing->ReplayAll(*this);
}

bool IsUprightQuad(const Vertex* v, int vertexCount, const int* indices, int indexCount) {
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  if (vertexCount != 4 || indexCount != 6 || !std::equal(indices, indices + 6, kQuad)) return false;
  return v[1].pos.x == v[2].pos.x && v[1].pos.y == v[0].pos.y && v[3].pos.x == v[0].pos.x &&
         v[3].pos.y == v[2].pos.y;
}

bool PixelCopyPlacement(const Bitmap& bitmap, const Vertex* v, int vertexCount, const int* indices,
                        int indexCount, int& left, int& top) {
  if (!IsUprightQuad(v, vertexCount, indices, indexCount)) return false;
  const Color tint = v[0].color;
  if (tint.r != 255 || tint.g != 255 || tint.b != 255) return false;
  for (int i = 1; i < 4; ++i)
    if (!(v[i].color == tint)) return false;
  const float x0 = v[0].pos.x, y0 = v[0].pos.y, x1 = v[2].pos.x, y1 = v[2].pos.y;
  const bool whole = x0 == std::floor(x0) && y0 == std::floor(y0);
  // The casts below round towards zero, so 10.7 lands on 10, but -0.5 would land on 0 instead of
  // -1; negative fractions are therefore refused. The limit keeps the casts within int, and its
  // negated form refuses NaN too.
  if (!(std::fabs(x0) < 1e6f && std::fabs(y0) < 1e6f) || (!whole && (x0 < 0 || y0 < 0))) return false;
  if (x1 - x0 != static_cast<float>(bitmap.width()) || y1 - y0 != static_cast<float>(bitmap.height()))
    return false;
  if (v[0].uv.x != 0 || v[0].uv.y != 0 || v[2].uv.x != 1 || v[2].uv.y != 1 || v[1].uv.x != 1 ||
      v[1].uv.y != 0 || v[3].uv.x != 0 || v[3].uv.y != 1)
    return false;
  left = static_cast<int>(x0);
  top = static_cast<int>(y0);
  return true;
}

}  // namespace toolkit
