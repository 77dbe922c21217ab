#pragma once

#include <algorithm>
#include <cmath>

#include "engine/vec2.h"

namespace toolkit {

using engine::Vec2;

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A 2D affine transform: (x, y) maps to (a x + c y + tx, b x + d y + ty).
struct Matrix {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const Matrix&) const = default;

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this after other: first `other`, then this.
  Matrix operator*(const Matrix& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Matrix Inverse() const {
    const float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  static Matrix Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Matrix Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Matrix Rotate(float degrees) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }
  // The scale along x and y (lengths of the transformed unit vectors).
  float ScaleX() const { return std::sqrt(a * a + b * b); }
  float ScaleY() const { return std::sqrt(c * c + d * d); }
  // The quarter turns clockwise on screen (y pointing down), 0 to 3, when the transform turns by a
  // whole number of them without mirroring; -1 otherwise. The sine and cosine of a turn by a right
  // angle come out a hair off 0 in floats: a part that small beside the scale counts as 0.
  int QuarterTurns() const {
    const float most = 1e-5f * std::max(std::fabs(a) + std::fabs(b), std::fabs(c) + std::fabs(d));
    const bool straight = std::fabs(b) <= most && std::fabs(c) <= most;
    const bool across = std::fabs(a) <= most && std::fabs(d) <= most;
    if (straight && a > 0 && d > 0) return 0;
    if (across && b > 0 && c < 0) return 1;
    if (straight && a < 0 && d < 0) return 2;
    if (across && b < 0 && c > 0) return 3;
    return -1;
  }
};

}  // namespace toolkit
