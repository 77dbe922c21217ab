/*
 * Turns linear progress into eased progress and finds easings by name. Evaluate settles both ends
 * before choosing a curve, so each easing starts at exactly 0 and finishes at exactly 1.
 */
#include "toolkit/easing.h"

#include <cmath>

namespace toolkit {
namespace {

constexpr float kPi = 3.14159265358979f;

float BounceOut(float t) {
  // Four parabolas share one steepness; the later ones shift t to their low point and lift it. For
  // t = 0.5 the second applies: t becomes about -0.045, giving 0.0156 + 0.75 = 0.766.
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // Sets how far the Back curves swing out: BackIn dips to about -0.1 and BackOut peaks near 1.1.
  constexpr float s = 1.70158f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::QuadIn:
      return t * t;
    case Ease::QuadOut:
      return t * (2 - t);
    case Ease::QuadInOut:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::CubicOut: {
      const float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::SineInOut:
      return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::BackIn:
      return t * t * ((s + 1) * t - s);
    case Ease::BackOut: {
      const float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::ElasticOut:
      // At t = 0.15 this gives about 1.35. The swing has not quite died out at t = 1, where the
      // formula leaves about 1.0005; the early return hides that.
      return std::pow(2.0f, -10 * t) * std::sin((t - 0.075f) * (2 * kPi) / 0.3f) + 1;
    case Ease::BounceOut:
      return BounceOut(t);
  }
  return t;
}

std::optional<Ease> FindEase(std::string_view name) {
  struct Named {
    std::string_view name;
    Ease ease;
  };
  static constexpr Named kNames[] = {
      {"Linear", Ease::Linear},       {"QuadIn", Ease::QuadIn},     {"QuadOut", Ease::QuadOut},
      {"QuadInOut", Ease::QuadInOut}, {"CubicOut", Ease::CubicOut}, {"SineInOut", Ease::SineInOut},
      {"BackIn", Ease::BackIn},       {"BackOut", Ease::BackOut},   {"ElasticOut", Ease::ElasticOut},
      {"BounceOut", Ease::BounceOut},
  };
  for (const Named& n : kNames)
    if (n.name == name) return n.ease;
  return std::nullopt;
}

Ease EaseFromName(std::string_view name, Ease fallback) {
  return FindEase(name).value_or(fallback);
}

}  // namespace toolkit
