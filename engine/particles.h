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

// What a particle looks like; the drawing side gives each shape its picture.
enum class ParticleShape {
  Dot,    // a soft round glow
  Disc,   // a solid round drop with a soft rim
  Ring,   // a thin ring
  Star,   // a four-pointed sparkle
  Chunk,  // a hard-edged shard (wood, stone)
  Spark,  // a soft dot stretched along its velocity
};

// A value over a particle's life: keys at fractions of the life from 0 to 1, linear between them.
struct SizeKey {
  float t = 0, size = 0;
};
struct ColorKey {
  float t = 0;
  RGBA color;
};

// One emitter of an effect: how it emits and moves its particles. An effect file names one emitter
// ("Effect/Block") or several under "emitters".
struct ParticleTemplate {
  float duration = 1;  // seconds of emission; with `loop` it starts over
  bool loop = false;
  float delay = 0;  // seconds after the start before the emitter begins
  float rate = 20;  // particles a second
  int burst = 0;    // particles at the start of each round
  int maxParticles = 64;
  float lifeMin = 0.5f, lifeMax = 1;   // seconds
  float speedMin = 20, speedMax = 60;  // units a second
  float angle = -90;                   // degrees of the mean direction (0 right, -90 up)
  float spread = 360;                  // degrees around it
  float gravity = 0;                   // units a second squared, downwards
  float drag = 0;                      // the share of its speed a particle loses each second
  float sizeStart = 12, sizeEnd = 0;
  float sizeJitter = 0;           // each particle's size is scaled by a draw in [1 - jitter, 1]
  std::vector<SizeKey> sizeKeys;  // when given, the size over life instead of start and end
  RGBA colorStart, colorEnd{1, 1, 1, 0};
  std::vector<ColorKey> colorKeys;         // when given, colour and alpha over life instead
  float rotationMin = 0, rotationMax = 0;  // degrees at birth
  float spinMin = 0, spinMax = 0;          // degrees a second
  float stretch = 0;  // a spark's length: its speed times this many seconds (at least its size)
  float emitWidth = 0, emitHeight = 0;  // particles start anywhere in this box around the origin
  float emitRadius = 0;                 // ... moved this far out along their direction
  bool world = false;                   // particles stay where they were emitted when the effect moves
  ParticleShape shape = ParticleShape::Dot;

  // Nullopt with `error` set when the asset is missing or malformed.
  static std::optional<ParticleTemplate> Load(const Assets& assets, std::string_view resourcePath,
                                              std::string& error);
};

// The ribbon a moving effect leaves behind: a line through the places it passed in the last `time`
// seconds, narrowing and fading towards its old end.
struct TrailTemplate {
  float time = 0.3f;
  float widthStart = 16, widthEnd = 0;  // at the head and at the tail
  RGBA colorStart, colorEnd{1, 1, 1, 0};
  int maxPoints = 48;
  float minDistance = 2;  // a new point when the head moved this far
};

// A named effect: its emitters, its trail, and the scale its numbers are drawn at (an effect that
// callers ask at a large scale is written at the inverse one, so that its numbers read as design
// units).
struct EffectTemplate {
  float scale = 1;
  std::vector<ParticleTemplate> emitters;
  std::optional<TrailTemplate> trail;

  // Reads "Effect/<Name>" (a JSON text asset). A file of one emitter is an effect of that emitter.
  // Nullopt with `error` naming the file when it is missing or malformed: unreadable JSON, a key
  // it does not know, a value of the wrong type or out of range.
  static std::optional<EffectTemplate> Load(const Assets& assets, std::string_view resourcePath,
                                            std::string& error);
};

struct Particle {
  float x = 0, y = 0, vx = 0, vy = 0, age = 0, life = 1;
  float rotation = 0, spin = 0;  // degrees, degrees a second
  float sizeScale = 1;           // this particle's share of the template's size
};

// A 2D affine map of an effect's points, (x, y) to (a x + c y + tx, b x + d y + ty): how the points
// that stay in the world move in the effect's own frame when the effect moves.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// One running emitter. Its random draws are its own, so effects never change the game's sequence.
// Its particles live in storage reserved at construction: a running emitter allocates nothing.
class ParticleSystem {
 public:
  ParticleSystem(const ParticleTemplate& t, uint32_t seed);

  void Play();   // starts emitting from the start (the delay first); living particles stay
  void Stop();   // no new particles; the living ones fade out
  void Clear();  // every particle goes
  void Advance(float dt);
  // Re-expresses every particle in a moved frame (world emitters only are given it).
  void Reframe(const Affine& m);
  bool alive() const { return emitting_ || !particles_.empty(); }
  bool emitting() const { return emitting_; }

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

// A running trail. The head is the effect's origin; older points stay in the world as the effect
// moves (Reframe). Points live in storage reserved at construction.
class Trail {
 public:
  struct Point {
    float x = 0, y = 0, age = 0;
  };
  explicit Trail(const TrailTemplate& t);

  void Clear();
  void SetEmitting(bool on) { emitting_ = on; }
  bool emitting() const { return emitting_; }
  void Advance(float dt);
  void Reframe(const Affine& m);
  const std::vector<Point>& points() const { return points_; }  // oldest first
  const TrailTemplate& templ() const { return t_; }
  // Width and colour at a point of the given age.
  float WidthAt(float age) const;
  RGBA ColorAt(float age) const;

 private:
  TrailTemplate t_;
  std::vector<Point> points_;
  bool emitting_ = true;
};

}  // namespace engine
