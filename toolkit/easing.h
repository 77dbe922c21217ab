#pragma once

#include <optional>
#include <string_view>

namespace toolkit {

enum class Ease {
  Linear,
  QuadIn,
  QuadOut,
  QuadInOut,
  CubicOut,
  SineInOut,
  BackIn,
  BackOut,
  ElasticOut,
  BounceOut
};

// The eased progress for a linear progress t in [0, 1] (BackOut and ElasticOut overshoot 1).
float Evaluate(Ease ease, float t);
// The easing called `name` ("QuadOut", ...); `fallback` or nullopt when there is none.
Ease EaseFromName(std::string_view name, Ease fallback = Ease::QuadOut);
std::optional<Ease> FindEase(std::string_view name);

}  // namespace toolkit
