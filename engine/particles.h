#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/random.h"

namespace engine {

struct RGBA {
  float r = 1, g = 1, b = 1, a = 1;
};

// How an effect emits and moves its particles; read from a JSON text asset ("Effect/Block").
struct ParticleTemplate {
  float duration = 1;  // seconds of emission; with `loop` it starts over
  bool loop = false;
  float rate = 20;  // particles a second
  int burst = 0;    // particles at the start of each round
  int maxParticles = 64;
  float lifeMin = 0.5f, lifeMax = 1;   // seconds
  float speedMin = 20, speedMax = 60;  // units a second
  float angle = -90;                   // degrees of the mean direction (0 right, -90 up)
  float spread = 360;                  // degrees around it
  float gravity = 0;                   // units a second squared, downwards
  float sizeStart = 12, sizeEnd = 0;
  RGBA colorStart, colorEnd{1, 1, 1, 0};
  float emitWidth = 0, emitHeight = 0;  // particles start anywhere in this box around the origin

  // Nullopt with `error` set when the asset is missing or malformed.
  static std::optional<ParticleTemplate> Load(const Assets& assets, std::string_view resourcePath,
                                              std::string& error);
};

struct Particle {
  float x = 0, y = 0, vx = 0, vy = 0, age = 0, life = 1;
};

// One running effect. Its random draws are its own, so effects never change the game's sequence.
class ParticleSystem {
 public:
  ParticleSystem(const ParticleTemplate& t, uint32_t seed);

  void Play();
  void Stop();  // no new particles; the living ones fade out
  void Advance(float dt);
  bool alive() const { return emitting_ || !particles_.empty(); }

  const std::vector<Particle>& particles() const { return particles_; }
  const ParticleTemplate& templ() const { return t_; }
  // Size and colour of a particle at its age.
  float SizeOf(const Particle& p) const;
  RGBA ColorOf(const Particle& p) const;

 private:
  void Emit();

  ParticleTemplate t_;
  Random random_;
  std::vector<Particle> particles_;
  float clock_ = 0, pending_ = 0;
  bool emitting_ = false;
};

}  // namespace engine
