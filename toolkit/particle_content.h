#pragma once

#include <memory>

#include "engine/particles.h"
#include "toolkit/ui_graph.h"

namespace toolkit {

// A particle effect hosted in a graph: advanced with the UI and drawn as soft dots centred on the
// graph.
class ParticleContent final : public GraphContent {
 public:
  ParticleContent(const engine::ParticleTemplate& t, uint32_t seed) : system_(t, seed) { system_.Play(); }
  void Advance(float dt) override { system_.Advance(dt); }
  void Draw(DrawContext& ctx, const Matrix& world, float alpha) override;
  engine::ParticleSystem& system() { return system_; }
  // The soft round dot every particle is drawn with.
  static const Bitmap& Dot();

 private:
  engine::ParticleSystem system_;
};

}  // namespace toolkit
