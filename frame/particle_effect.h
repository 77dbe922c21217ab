#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/particles.h"
#include "engine/random.h"
#include "engine/vec2.h"
#include "frame/pool.h"

namespace toolkit {
class ParticleContent;
class UiGraph;
}  // namespace toolkit

// The effects' own random stream, seeded from the engine's seed when a run first uses it: what
// the effects draw (their particles, the bend of a flight) never changes the game's sequence, and a
// seeded session still looks the same every time.
engine::Random& EffectRandom();
// A seed for one new effect instance, from that stream.
uint32_t EffectSeed();

// The named particle effects of the run ("Effect/ClearBlockEff_0"), each read on first use and
// kept. A file that is missing or malformed is logged once, naming it and what is wrong; the effect
// then plays nothing, and the game goes on.
class EffectLibrary {
 public:
  // Null when the file cannot be used.
  static const engine::EffectTemplate* Find(std::string_view resourcePath);
  // Logs `line` as an error unless this run logged it before.
  static void ReportOnce(const std::string& line);
};

// A pooled particle effect, the shape the board's bursts and debris, the bomb's blast and the
// victory fireworks share. On first use its named effect is hosted in a graph of its own (kept with
// the pooled object); each start puts the graph on top of the UI root at a point of root
// coordinates, plays every emitter and gives the effect back to its pool after a fixed time. Reset
// stops the emitters and detaches the graph. An effect whose file cannot be used, or that starts
// with no UI, plays nothing and goes back to its pool at once.
class ParticleEffect : public IPoolable {
 public:
  ~ParticleEffect() override;
  // False when nothing plays (the effect is back in its pool already).
  bool Start(engine::Vec2 pos, float scaleX = 1, float scaleY = 1);
  void Reset() override;

  const char* asset() const { return Asset_; }
  float seconds() const { return Seconds_; }
  bool playing() const { return Playing_; }
  toolkit::UiGraph* graph() const { return Graph_.get(); }
  toolkit::ParticleContent* content() const { return Content_; }

 protected:
  ParticleEffect(const char* asset, float seconds) : Asset_(asset), Seconds_(seconds) {}

 private:
  bool Build();

  const char* Asset_;  // the resource path, a literal
  float Seconds_;      // from the start until the effect goes back to its pool
  std::shared_ptr<toolkit::UiGraph> Graph_;
  toolkit::ParticleContent* Content_ = nullptr;  // owned by Graph_
  bool Playing_ = false;
};

// Takes an effect of kind T from its pool and starts it; false when nothing plays.
template <class T>
bool PlayEffect(engine::Vec2 pos, float scale = 1) {
  return PoolMgr::Get<T>()->Start(pos, scale, scale);
}

// The two halves of the win's fireworks, rising from the screen's left and right edges. Their
// particles are spent in a few seconds; each goes back to its pool after 30 s.
class Victory_Left final : public ParticleEffect {
 public:
  Victory_Left() : ParticleEffect("Effect/Victory_Left", 30) {}
  // At (x, y) of the UI root with the scale given.
  static void Spawn(float x, float y, float scaleX, float scaleY);
};

class Victory_Right final : public ParticleEffect {
 public:
  Victory_Right() : ParticleEffect("Effect/Victory_Right", 30) {}
  static void Spawn(float x, float y, float scaleX, float scaleY);
};
