/*
 * A seeded xorshift generator with four words of state: InitState must fill them before the draws,
 * and equal seeds with equal calls give equal sequences.
 */
#include "engine/random.h"

namespace engine {

void Random::InitState(uint32_t seed) {
  x_ = seed;
  y_ = x_ * 1812433253u + 1;
  z_ = y_ * 1812433253u + 1;
  w_ = z_ * 1812433253u + 1;
}

uint32_t Random::Next() {
  const uint32_t t = x_ ^ (x_ << 11);
  x_ = y_;
  y_ = z_;
  z_ = w_;
  w_ = w_ ^ (w_ >> 19) ^ t ^ (t >> 8);
  return w_;
}

// `max` is excluded: Range(0, 3) gives 0 to 2. An empty range returns `min` without using up a
// draw.
int Random::Range(int min, int max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(int64_t{max} - int64_t{min});
  return static_cast<int>(int64_t{min} + static_cast<int64_t>(Next() % span));
}

// Keeps 23 bits and divides by their largest value, so both 0 and 1 can come up.
float Random::Value() {
  return static_cast<float>(Next() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu);
}

float Random::Range(float min, float max) {
  return min + (max - min) * Value();
}

}  // namespace engine
