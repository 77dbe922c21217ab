#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

std::optional<ParticleTemplate> ParticleTemplate::Load(const Assets& assets, std::string_view resourcePath,
                                                       std::string& error) {
  auto text = assets.LoadText(resourcePath);
  if (!text) {
    error = "特效不存在：" + std::string(resourcePath);
    return std::nullopt;
  }
  try {
    const nlohmann::json j = nlohmann::json::parse(*text);
    ParticleTemplate t;
    auto num = [&](const char* key, float& out) {
      if (j.contains(key)) out = j.at(key).get<float>();
    };
    auto color = [&](const char* key, RGBA& out) {
      if (!j.contains(key)) return;
      const auto v = j.at(key).get<std::vector<float>>();
      if (v.size() != 4) throw std::invalid_argument(std::string(key) + " wants four numbers");
      out = {v[0], v[1], v[2], v[3]};
    };
    num("duration", t.duration);
    t.loop = j.value("loop", false);
    num("rate", t.rate);
    t.burst = j.value("burst", 0);
    t.maxParticles = std::clamp(j.value("maxParticles", 64), 1, 4096);
    num("lifeMin", t.lifeMin);
    num("lifeMax", t.lifeMax);
    num("speedMin", t.speedMin);
    num("speedMax", t.speedMax);
    num("angle", t.angle);
    num("spread", t.spread);
    num("gravity", t.gravity);
    num("sizeStart", t.sizeStart);
    num("sizeEnd", t.sizeEnd);
    num("emitWidth", t.emitWidth);
    num("emitHeight", t.emitHeight);
    color("colorStart", t.colorStart);
    color("colorEnd", t.colorEnd);
    if (t.lifeMax < t.lifeMin || t.lifeMin <= 0) throw std::invalid_argument("life must be positive");
    return t;
  } catch (const std::exception& e) {
    error = "特效格式错误：" + std::string(resourcePath) + " (" + e.what() + ")";
    return std::nullopt;
  }
}

ParticleSystem::ParticleSystem(const ParticleTemplate& t, uint32_t seed) : t_(t), random_(seed) {
  particles_.reserve(static_cast<size_t>(t_.maxParticles));
}

void ParticleSystem::Play() {
  emitting_ = true;
  clock_ = 0;
  pending_ = static_cast<float>(t_.burst);
}

void ParticleSystem::Stop() {
  emitting_ = false;
}

void ParticleSystem::Emit() {
  if (static_cast<int>(particles_.size()) >= t_.maxParticles) return;
  Particle p;
  const float a = (t_.angle + random_.Range(-t_.spread / 2, t_.spread / 2)) * 3.14159265f / 180.0f;
  const float speed = random_.Range(t_.speedMin, t_.speedMax);
  p.x = random_.Range(-t_.emitWidth / 2, t_.emitWidth / 2);
  p.y = random_.Range(-t_.emitHeight / 2, t_.emitHeight / 2);
  p.vx = std::cos(a) * speed;
  p.vy = std::sin(a) * speed;
  p.life = random_.Range(t_.lifeMin, t_.lifeMax);
  particles_.push_back(p);
}

void ParticleSystem::Advance(float dt) {
  if (dt <= 0) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.vy += t_.gravity * dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (!emitting_) return;
  clock_ += dt;
  pending_ += t_.rate * dt;
  while (pending_ >= 1) {
    Emit();
    pending_ -= 1;
  }
  if (clock_ >= t_.duration) {
    if (t_.loop) {
      clock_ -= t_.duration;
      pending_ += static_cast<float>(t_.burst);
    } else {
      emitting_ = false;
    }
  }
}

float ParticleSystem::SizeOf(const Particle& p) const {
  const float k = std::clamp(p.age / p.life, 0.0f, 1.0f);
  return t_.sizeStart + (t_.sizeEnd - t_.sizeStart) * k;
}

RGBA ParticleSystem::ColorOf(const Particle& p) const {
  const float k = std::clamp(p.age / p.life, 0.0f, 1.0f);
  auto mix = [k](float a, float b) { return a + (b - a) * k; };
  return {mix(t_.colorStart.r, t_.colorEnd.r), mix(t_.colorStart.g, t_.colorEnd.g),
          mix(t_.colorStart.b, t_.colorEnd.b), mix(t_.colorStart.a, t_.colorEnd.a)};
}

}  // namespace engine
