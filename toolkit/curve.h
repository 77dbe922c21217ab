#pragma once

#include <array>
#include <cmath>

#include "toolkit/geometry.h"

namespace toolkit {

// The points a flight passes: a quadratic Bezier curve from `start` to `end` whose control point is
// their midpoint moved 10 units back along the unit direction of travel u and `bend` units along
// (u.y, -u.x), sampled at t = 0.1, 0.2, ..., 1. The start itself is no sample; the last sample is
// the end. When start and end meet, every sample is the start.
inline std::array<Vec2, 10> BezierSamples(Vec2 start, Vec2 end, float bend) {
  const Vec2 d = end - start;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  const Vec2 u = len > 0.00001f ? d * (1 / len) : Vec2{};
  const Vec2 v{u.y, -u.x};
  const Vec2 c = (start + end) * 0.5f - u * 10 + v * bend;
  std::array<Vec2, 10> points;
  for (int i = 1; i <= 10; ++i) {
    const float t = static_cast<float>(i) / 10, s = 1 - t;
    points[static_cast<size_t>(i - 1)] = start * (s * s) + c * (2 * s * t) + end * (t * t);
  }
  points.back() = end;
  return points;
}

// Moves `pos` `step` units toward `target`, or onto it when it is closer than that; true when it
// stands on the target.
inline bool StepToward(Vec2& pos, Vec2 target, float step) {
  const Vec2 d = target - pos;
  const float dist = std::sqrt(d.x * d.x + d.y * d.y);
  if (dist <= step) {
    pos = target;
  } else {
    pos = pos + d * (step / dist);
  }
  const Vec2 left = target - pos;
  return left.x * left.x + left.y * left.y < 1e-10f;
}

inline float Distance(Vec2 a, Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace toolkit
