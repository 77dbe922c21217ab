#pragma once

#include <cstdint>
#include <iterator>
#include <utility>

namespace engine {

// The engine's seeded random generator (xorshift128). One seed gives one sequence on every host,
// so a seeded session replays exactly.
class Random {
 public:
  explicit Random(uint32_t seed = 1) { InitState(seed); }

  void InitState(uint32_t seed);

  // A whole number in [min, max): the upper bound is exclusive; equal bounds give min.
  int Range(int min, int max);
  // A float in [min, max], both bounds included.
  float Range(float min, float max);
  // A float in [0, 1].
  float Value();
  // Puts [first, last) in a random order (Fisher-Yates over Range). std::shuffle orders differently
  // in each standard library; this gives every build the same order from the same seed.
  template <class It>
  void Shuffle(It first, It last) {
    const auto n = std::distance(first, last);
    for (auto i = n - 1; i > 0; --i) {
      using std::swap;
      swap(first[i], first[Range(0, static_cast<int>(i) + 1)]);
    }
  }

 private:
  uint32_t Next();
  uint32_t x_ = 0, y_ = 0, z_ = 0, w_ = 0;
};

}  // namespace engine
