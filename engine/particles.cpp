/*
 * Turns the JSON text of an effect into checked templates, then steps the emitters and trails that
 * run from them. The readers throw on the first bad value, and EffectTemplate::Load turns that
 * into a nullopt and a message, so no half-read template gets out. ParticleSystem and Trail copy
 * their template at construction and work in the effect's own frame, with the origin at the
 * effect. When the effect moves, Reframe carries points over to the new frame, and Advance then
 * ages them and adds new ones at or around the origin. Sizes, widths and colours are not stored
 * but worked out from age when asked for.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>

namespace engine {
namespace {

using nlohmann::json;

constexpr float kDegrees = 3.14159265f / 180.0f;

// What a file may say and how much of it: a larger effect is a mistake, not a wish.
constexpr int kMaxEmitters = 16;
constexpr int kMaxParticles = 4096;
// The messages below spell out eight keys and sixteen emitters in words, so they must change
// together with these limits.
constexpr size_t kMaxKeys = 8;

std::invalid_argument Bad(std::string_view key, std::string_view what) {
  return std::invalid_argument(std::string(key) + " " + std::string(what));
}

// A number may be fine in JSON and still too large for a float: 1e39 becomes infinity in the
// conversion and is refused here.
float Number(const json& j, std::string_view key) {
  if (!j.is_number()) throw Bad(key, "wants a number");
  const float v = j.get<float>();
  if (!std::isfinite(v)) throw Bad(key, "is out of range");
  return v;
}

// An unknown key is an error, so that a misspelt one does not quietly leave its default in force.
// The message carries the path, as in "emitters[0].sped is not a key of an effect"; an empty
// `where` leaves the prefix out.
void CheckKeys(const json& j, std::span<const std::string_view> known, std::string_view where) {
  if (!j.is_object()) throw Bad(where, "wants an object");
  for (const auto& [key, value] : j.items())
    if (std::find(known.begin(), known.end(), key) == known.end())
      throw Bad(std::string(where) + (where.empty() ? "" : ".") + key, "is not a key of an effect");
}

// Reads `key` of `j` into `out` when it is there; it must lie in [lo, hi].
void Read(const json& j, const char* key, float& out, float lo, float hi) {
  // A missing key leaves `out` alone, so the defaults in the template structs are also the
  // defaults of the file format.
  if (!j.contains(key)) return;
  out = Number(j.at(key), key);
  if (out < lo || out > hi) throw Bad(key, "is out of range");
}

RGBA Color(const json& j, std::string_view key) {
  if (!j.is_array() || j.size() != 4) throw Bad(key, "wants four numbers");
  return {Number(j[0], key), Number(j[1], key), Number(j[2], key), Number(j[3], key)};
}

// Keys over life: [[t, v...], ...] with t from 0 to 1, never going back.
template <class Key, class Make>
std::vector<Key> Keys(const json& j, std::string_view key, size_t width, Make make) {
  if (!j.is_array() || j.empty() || j.size() > kMaxKeys) throw Bad(key, "wants one to eight keys");
  std::vector<Key> keys;
  float last = 0;
  for (const json& k : j) {
    if (!k.is_array() || k.size() != width) throw Bad(key, "has a key of the wrong length");
    const float t = Number(k[0], key);
    if (t < last || t > 1) throw Bad(key, "wants times from 0 to 1 in order");
    last = t;
    keys.push_back(make(t, k));
  }
  return keys;
}

constexpr std::string_view kEmitterKeys[] = {
    "duration",    "loop",        "delay",      "rate",     "burst",      "maxParticles", "lifeMin",
    "lifeMax",     "speedMin",    "speedMax",   "angle",    "spread",     "gravity",      "drag",
    "sizeStart",   "sizeEnd",     "sizeJitter", "sizeKeys", "colorStart", "colorEnd",     "colorKeys",
    "rotationMin", "rotationMax", "spinMin",    "spinMax",  "stretch",    "emitWidth",    "emitHeight",
    "emitRadius",  "world",       "shape"};

// Expects the keys of `j` to have been checked by the caller. Each value is checked alone as it is
// read, and the pairs that depend on each other at the end, once defaults and given values stand
// together.
ParticleTemplate Emitter(const json& j) {
  ParticleTemplate t;
  constexpr float kBig = 1e6f;
  Read(j, "duration", t.duration, 0.001f, 3600);
  Read(j, "delay", t.delay, 0, 3600);
  Read(j, "rate", t.rate, 0, 100000);
  Read(j, "lifeMin", t.lifeMin, 0, 3600);
  Read(j, "lifeMax", t.lifeMax, 0, 3600);
  Read(j, "speedMin", t.speedMin, -kBig, kBig);
  Read(j, "speedMax", t.speedMax, -kBig, kBig);
  Read(j, "angle", t.angle, -kBig, kBig);
  Read(j, "spread", t.spread, 0, 360);
  Read(j, "gravity", t.gravity, -kBig, kBig);
  Read(j, "drag", t.drag, 0, 1000);
  Read(j, "sizeStart", t.sizeStart, 0, kBig);
  Read(j, "sizeEnd", t.sizeEnd, 0, kBig);
  Read(j, "sizeJitter", t.sizeJitter, 0, 1);
  Read(j, "rotationMin", t.rotationMin, -kBig, kBig);
  Read(j, "rotationMax", t.rotationMax, -kBig, kBig);
  Read(j, "spinMin", t.spinMin, -kBig, kBig);
  Read(j, "spinMax", t.spinMax, -kBig, kBig);
  Read(j, "stretch", t.stretch, 0, 10);
  Read(j, "emitWidth", t.emitWidth, 0, kBig);
  Read(j, "emitHeight", t.emitHeight, 0, kBig);
  Read(j, "emitRadius", t.emitRadius, 0, kBig);
  // Checked before value() is called, which would throw the JSON library's own type error; Effect
  // catches only invalid_argument to add the emitter's number to the message.
  for (const char* key : {"loop", "world"})
    if (j.contains(key) && !j.at(key).is_boolean()) throw Bad(key, "wants true or false");
  t.loop = j.value("loop", false);
  t.world = j.value("world", false);
  // Whole numbers go through the same float reader and lose their fraction, so 12.7 particles
  // become 12. The range check comes before the cast, so the result always fits an int.
  float max = static_cast<float>(t.maxParticles), burst = 0;
  Read(j, "maxParticles", max, 1, kMaxParticles);
  Read(j, "burst", burst, 0, kMaxParticles);
  t.maxParticles = static_cast<int>(max);
  t.burst = static_cast<int>(burst);
  if (j.contains("colorStart")) t.colorStart = Color(j.at("colorStart"), "colorStart");
  if (j.contains("colorEnd")) t.colorEnd = Color(j.at("colorEnd"), "colorEnd");
  if (j.contains("sizeKeys"))
    t.sizeKeys = Keys<SizeKey>(j.at("sizeKeys"), "sizeKeys", 2, [](float k, const json& v) {
      const float size = Number(v[1], "sizeKeys");
      if (size < 0) throw Bad("sizeKeys", "wants sizes of 0 or more");
      return SizeKey{k, size};
    });
  if (j.contains("colorKeys"))
    t.colorKeys = Keys<ColorKey>(j.at("colorKeys"), "colorKeys", 5, [](float k, const json& v) {
      return ColorKey{k,
                      {Number(v[1], "colorKeys"), Number(v[2], "colorKeys"), Number(v[3], "colorKeys"),
                       Number(v[4], "colorKeys")}};
    });
  if (j.contains("shape")) {
    static constexpr std::pair<std::string_view, ParticleShape> kShapes[] = {
        {"dot", ParticleShape::Dot},   {"disc", ParticleShape::Disc},   {"ring", ParticleShape::Ring},
        {"star", ParticleShape::Star}, {"chunk", ParticleShape::Chunk}, {"spark", ParticleShape::Spark},
    };
    const json& s = j.at("shape");
    // is_string comes first, so that a shape of another type ends in the message below and not in
    // a type error from get.
    const auto* found = std::find_if(std::begin(kShapes), std::end(kShapes), [&](const auto& k) {
      return s.is_string() && s.get<std::string>() == k.first;
    });
    if (found == std::end(kShapes)) throw Bad("shape", "wants dot, disc, ring, star, chunk or spark");
    t.shape = found->second;
  }
  // Defaults count here: a file that gives only lifeMin 2 keeps lifeMax at 1 and is refused. A
  // life above zero also matters later, since SizeOf and ColorOf divide by it.
  if (t.lifeMax < t.lifeMin || t.lifeMin <= 0) throw std::invalid_argument("life must be positive");
  if (t.speedMax < t.speedMin) throw Bad("speedMax", "is below speedMin");
  if (t.rotationMax < t.rotationMin) throw Bad("rotationMax", "is below rotationMin");
  if (t.spinMax < t.spinMin) throw Bad("spinMax", "is below spinMin");
  return t;
}

TrailTemplate TrailOf(const json& j) {
  static constexpr std::string_view kTrailKeys[] = {"time",     "widthStart", "widthEnd",   "colorStart",
                                                    "colorEnd", "maxPoints",  "minDistance"};
  CheckKeys(j, kTrailKeys, "trail");
  TrailTemplate t;
  Read(j, "time", t.time, 0.001f, 60);
  Read(j, "widthStart", t.widthStart, 0, 10000);
  Read(j, "widthEnd", t.widthEnd, 0, 10000);
  Read(j, "minDistance", t.minDistance, 0, 10000);
  float points = static_cast<float>(t.maxPoints);
  Read(j, "maxPoints", points, 2, 256);
  t.maxPoints = static_cast<int>(points);
  if (j.contains("colorStart")) t.colorStart = Color(j.at("colorStart"), "trail.colorStart");
  if (j.contains("colorEnd")) t.colorEnd = Color(j.at("colorEnd"), "trail.colorEnd");
  return t;
}

// Accepts two layouts. With "emitters", the top level may hold only scale, emitters and trail, so
// a "rate" beside the list is refused. Without it, the object is itself the one emitter and may
// carry scale and trail among its keys. Either way the result has at least one emitter.
EffectTemplate Effect(const json& j) {
  EffectTemplate e;
  if (!j.is_object()) throw Bad("the file", "wants an object");
  if (j.contains("emitters")) {
    static constexpr std::string_view kEffectKeys[] = {"scale", "emitters", "trail"};
    CheckKeys(j, kEffectKeys, "");
    const json& list = j.at("emitters");
    if (!list.is_array() || list.empty() || list.size() > kMaxEmitters)
      throw Bad("emitters", "wants one to sixteen emitters");
    for (size_t i = 0; i < list.size(); ++i) {
      // Stays outside the try, because CheckKeys already puts the emitter's number in its message
      // and the catch would add it twice.
      CheckKeys(list[i], kEmitterKeys, "emitters[" + std::to_string(i) + "]");
      try {
        e.emitters.push_back(Emitter(list[i]));
      } catch (const std::invalid_argument& bad) {
        throw std::invalid_argument("emitters[" + std::to_string(i) + "]." + bad.what());
      }
    }
  } else {
    for (const auto& [key, value] : j.items())
      if (key != "scale" && key != "trail" &&
          std::find(std::begin(kEmitterKeys), std::end(kEmitterKeys), key) == std::end(kEmitterKeys))
        throw Bad(key, "is not a key of an effect");
    e.emitters.push_back(Emitter(j));
  }
  Read(j, "scale", e.scale, 0.0001f, 10000);
  if (e.scale <= 0) throw Bad("scale", "is out of range");
  if (j.contains("trail")) e.trail = TrailOf(j.at("trail"));
  return e;
}

// Needs at least one key, in order of time. Before the first key and after the last the value
// holds still. With size 10 at 0 and 20 at 0.5, k = 0.25 gives f = 0.5 and a size of 15. Where two
// keys share a time, the earlier one counts up to and including it, the later one after it.
template <class Key, class Get>
auto Sample(const std::vector<Key>& keys, float k, Get get) {
  if (k <= keys.front().t) return get(keys.front());
  for (size_t i = 1; i < keys.size(); ++i)
    if (k <= keys[i].t) {
      const float span = keys[i].t - keys[i - 1].t;
      const float f = span > 0 ? (k - keys[i - 1].t) / span : 1;
      return get(keys[i - 1]) * (1 - f) + get(keys[i]) * f;
    }
  return get(keys.back());
}

RGBA Mix(RGBA a, RGBA b, float k) {
  auto mix = [k](float x, float y) { return x + (y - x) * k; };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

// The same walk as Sample, written out because RGBA has no arithmetic of its own and blends
// through Mix.
RGBA SampleColor(const std::vector<ColorKey>& keys, float k) {
  if (k <= keys.front().t) return keys.front().color;
  for (size_t i = 1; i < keys.size(); ++i)
    if (k <= keys[i].t) {
      const float span = keys[i].t - keys[i - 1].t;
      return Mix(keys[i - 1].color, keys[i].color, span > 0 ? (k - keys[i - 1].t) / span : 1);
    }
  return keys.back().color;
}

void Map(const Affine& m, float& x, float& y) {
  const float nx = m.a * x + m.c * y + m.tx, ny = m.b * x + m.d * y + m.ty;
  x = nx, y = ny;
}

}  // namespace

std::optional<EffectTemplate> EffectTemplate::Load(const Assets& assets, std::string_view resourcePath,
                                                   std::string& error) {
  auto text = assets.LoadText(resourcePath);
  if (!text) {
    error = "特效不存在：" + std::string(resourcePath);
    return std::nullopt;
  }
  try {
    // Both the parser's errors and those of the readers derive from std::exception, so one catch
    // turns either into the message.
    return Effect(json::parse(*text));
  } catch (const std::exception& e) {
    error = "特效格式错误：" + std::string(resourcePath) + " (" + e.what() + ")";
    return std::nullopt;
  }
}

std::optional<ParticleTemplate> ParticleTemplate::Load(const Assets& assets, std::string_view resourcePath,
                                                       std::string& error) {
  auto effect = EffectTemplate::Load(assets, resourcePath, error);
  if (!effect) return std::nullopt;
  // Gives only the first emitter; the effect's scale, trail and further emitters are dropped.
  // Effect never returns an empty list, so front() is valid.
  return effect->emitters.front();
}

// ParticleSystem ---------------------------------------------------------------------------------

ParticleSystem::ParticleSystem(const ParticleTemplate& t, uint32_t seed) : t_(t), random_(seed) {
  particles_.reserve(static_cast<size_t>(t_.maxParticles));
}

// The clock starts below zero and counts the delay up to 0. With a delay the burst waits until
// Advance sees the clock cross zero; without one that crossing never happens, so the burst is
// queued here.
void ParticleSystem::Play() {
  emitting_ = true;
  clock_ = -t_.delay;
  pending_ = t_.delay > 0 ? 0 : static_cast<float>(t_.burst);
}

void ParticleSystem::Stop() {
  emitting_ = false;
}

void ParticleSystem::Clear() {
  particles_.clear();
}

void ParticleSystem::Emit() {
  // A particle over the limit is dropped, not put off, since Advance counts it as emitted either
  // way. The limit also keeps push_back within the reserved storage.
  if (static_cast<int>(particles_.size()) >= t_.maxParticles) return;
  Particle p;
  // Half the spread lies on each side: angle -90 with spread 60 draws from -120 to -60 degrees.
  // The order of the draws from here on is part of what a seed produces, so moving or adding one
  // changes the effect for the same seed.
  const float a = (t_.angle + random_.Range(-t_.spread / 2, t_.spread / 2)) * kDegrees;
  const float speed = random_.Range(t_.speedMin, t_.speedMax);
  const float cs = std::cos(a), sn = std::sin(a);
  // The radius pushes the start outwards along the direction of flight, so a negative speed sends
  // the particle back inwards.
  p.x = random_.Range(-t_.emitWidth / 2, t_.emitWidth / 2) + cs * t_.emitRadius;
  p.y = random_.Range(-t_.emitHeight / 2, t_.emitHeight / 2) + sn * t_.emitRadius;
  p.vx = cs * speed;
  p.vy = sn * speed;
  p.life = random_.Range(t_.lifeMin, t_.lifeMax);
  p.rotation = random_.Range(t_.rotationMin, t_.rotationMax);
  p.spin = random_.Range(t_.spinMin, t_.spinMax);
  p.sizeScale = 1 - random_.Range(0.0f, t_.sizeJitter);
  particles_.push_back(p);
}

// Living particles move and expire first, which frees places under the limit for the new ones.
// Particles emitted in this step start at age 0 and first move in the next.
void ParticleSystem::Advance(float dt) {
  if (dt <= 0) return;
  // Held at 0, because a long step would otherwise turn the particle round: drag 5 over 0.3
  // seconds gives 1 - 1.5 = -0.5.
  const float keep = std::max(0.0f, 1 - t_.drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.vx *= keep;
    p.vy = p.vy * keep + t_.gravity * dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.rotation += p.spin * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (!emitting_) return;
  const float before = clock_;
  clock_ += dt;
  if (clock_ < 0) return;  // still waiting for its delay
  if (before < 0) pending_ += static_cast<float>(t_.burst);
  // In the step that ends the delay only the time after it counts: from -0.1 with dt 0.25 the
  // clock reaches 0.15, and rate 20 adds about 3 particles, not 5. The fraction left in pending_
  // carries over, so rate 20 at 0.016 seconds a step, 0.32 each, gives its first particle on the
  // fourth.
  pending_ += t_.rate * std::min(dt, clock_);
  while (pending_ >= 1) {
    Emit();
    pending_ -= 1;
  }
  if (clock_ >= t_.duration) {
    if (t_.loop) {
      // Keeps what ran past the end, so rounds do not drift: 1.02 with duration 1 goes on from
      // 0.02. The delay is not repeated, and the new round's burst goes out in the next Advance.
      clock_ -= t_.duration;
      pending_ += static_cast<float>(t_.burst);
    } else {
      emitting_ = false;
    }
  }
}

void ParticleSystem::Reframe(const Affine& m) {
  for (Particle& p : particles_) {
    Map(m, p.x, p.y);
    // A velocity takes the turn and scale of the map but not its shift, which changes where a
    // particle is and not how it flies.
    const float vx = m.a * p.vx + m.c * p.vy, vy = m.b * p.vx + m.d * p.vy;
    p.vx = vx, p.vy = vy;
  }
}

// Size keys replace sizeStart and sizeEnd, while the particle's own jitter factor applies in both
// cases.
float ParticleSystem::SizeOf(const Particle& p) const {
  const float k = std::clamp(p.age / p.life, 0.0f, 1.0f);
  if (!t_.sizeKeys.empty())
    return p.sizeScale * Sample(t_.sizeKeys, k, [](const SizeKey& key) { return key.size; });
  return p.sizeScale * (t_.sizeStart + (t_.sizeEnd - t_.sizeStart) * k);
}

RGBA ParticleSystem::ColorOf(const Particle& p) const {
  const float k = std::clamp(p.age / p.life, 0.0f, 1.0f);
  if (!t_.colorKeys.empty()) return SampleColor(t_.colorKeys, k);
  return Mix(t_.colorStart, t_.colorEnd, k);
}

// Trail ------------------------------------------------------------------------------------------

Trail::Trail(const TrailTemplate& t) : t_(t) {
  points_.reserve(static_cast<size_t>(t_.maxPoints));
}

void Trail::Clear() {
  points_.clear();
}

// Call it after Reframe, so that the head is set on the origin of the new frame. A dt of 0 still
// places the head, unlike in ParticleSystem.
void Trail::Advance(float dt) {
  if (dt < 0) return;
  for (Point& p : points_) p.age += dt;
  std::erase_if(points_, [this](const Point& p) { return p.age >= t_.time; });
  if (!emitting_) return;
  // The head stands on the origin: it moves there while the effect has gone less than the
  // minimum distance from the last point, and a new point starts when it has gone further.
  if (points_.size() >= 2) {
    // Measured from the point before the head, since the head returns to the origin each step and
    // slow movement would never add up. With minDistance 2, a point 1.5 away only moves the head;
    // at 2.5 the old head stays behind as a fixed point and a new one is added.
    const Point& before = points_[points_.size() - 2];
    if (std::hypot(before.x, before.y) < t_.minDistance) {
      points_.back() = {};
      return;
    }
  }
  // The oldest point goes before the new one comes, so the reserved storage is never outgrown.
  if (static_cast<int>(points_.size()) >= t_.maxPoints) points_.erase(points_.begin());
  points_.push_back({});
}

void Trail::Reframe(const Affine& m) {
  for (Point& p : points_) Map(m, p.x, p.y);
}

// With time 0.3 and widths 16 to 0, a point aged 0.15 is 8 wide.
float Trail::WidthAt(float age) const {
  const float k = std::clamp(age / t_.time, 0.0f, 1.0f);
  return t_.widthStart + (t_.widthEnd - t_.widthStart) * k;
}

RGBA Trail::ColorAt(float age) const {
  return Mix(t_.colorStart, t_.colorEnd, std::clamp(age / t_.time, 0.0f, 1.0f));
}

}  // namespace engine
