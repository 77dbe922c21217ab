#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/particles.h"
#include "toolkit/ui_graph.h"

namespace toolkit {

// A particle effect hosted in a graph: its emitters and its trail, advanced with the UI and drawn
// centred on the graph, each emitter's particles in one batch of triangles. Emitters marked
// `world` and the trail leave what they emitted where it was when the graph moves.
class ParticleContent final : public GraphContent {
 public:
  // One emitter, playing.
  ParticleContent(const engine::ParticleTemplate& t, uint32_t seed);
  // A named effect; playing when `play`.
  ParticleContent(const engine::EffectTemplate& t, uint32_t seed, bool play = true);

  void Follow(const Matrix& global) override;
  void Advance(float dt) override;
  void Draw(DrawContext& ctx, const Matrix& world, float alpha) override;

  // Every emitter starts over and the trail grows again; what was left of a former play goes.
  void Play();
  // No emitter emits any more and the trail stops growing; what lives fades out.
  void Stop();
  bool alive() const;
  int liveParticles() const;

  engine::ParticleSystem& system(size_t i = 0) { return systems_[i]; }
  size_t systemCount() const { return systems_.size(); }
  engine::Trail* trail() { return trail_ ? &*trail_ : nullptr; }
  float scale() const { return scale_; }

  // The soft round dot every particle of the shape Dot is drawn with.
  static const Bitmap& Dot();
  // The picture of a shape (white, shaped by its alpha; the particle's colour tints it).
  static const Bitmap& ShapeBitmap(engine::ParticleShape shape);

 private:
  void DrawSystem(DrawContext& ctx, const Matrix& m, float alpha, const engine::ParticleSystem& s) const;
  void DrawTrail(DrawContext& ctx, const Matrix& m, float alpha) const;

  std::vector<engine::ParticleSystem> systems_;
  std::optional<engine::Trail> trail_;
  float scale_ = 1;
  Matrix frame_;  // the effect's own frame in root coordinates at the last Follow
  bool framed_ = false;
};

}  // namespace toolkit
