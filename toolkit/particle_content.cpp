/*
 * Runs a set of particle emitters and an optional trail, and draws them with small white bitmaps
 * computed here. Play clears and restarts them, Advance moves them on in time, Follow re-expresses
 * stored points when the host moves, and Draw turns them into triangles. Points are kept in the
 * effect's own units, so Follow and Draw must apply scale_ to their matrices in the same way. The
 * emitters and the trail share the context's vertex and index buffers, so each batch goes to the
 * canvas before the next one is built.
 */
#include "toolkit/particle_content.h"

#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

constexpr int kSide = 32;

// A white bitmap of kSide pixels whose alpha is `alpha(dx, dy)`, with dx and dy from -1 to 1
// across it.
template <class Alpha>
Bitmap Shaped(Alpha alpha) {
  Bitmap b(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Sampled at pixel centres, so the picture is symmetric: x = 0 gives -0.96875 and x = 31
      // gives 0.96875, never quite -1 or 1.
      const float dx = (static_cast<float>(x) + 0.5f - kSide / 2.0f) / (kSide / 2.0f);
      const float dy = (static_cast<float>(y) + 0.5f - kSide / 2.0f) / (kSide / 2.0f);
      uint8_t* p = &b.pixels()[(static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::clamp(alpha(dx, dy), 0.0f, 1.0f) * 255);
    }
  return b;
}

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

Bitmap MakeChunk() {
  // A shard lit from the top left: brighter there, darker at the bottom right, with a hard edge.
  Bitmap b = Shaped(
      [](float dx, float dy) { return Clamp01((0.92f - std::max(std::fabs(dx), std::fabs(dy))) * 12); });
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &b.pixels()[(static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4];
      // x + y runs from 0 to 62, so the grey falls from 255 at the top left to 168 at the bottom
      // right.
      const float light = 1.0f - 0.35f * static_cast<float>(x + y) / (2.0f * kSide);
      p[0] = p[1] = p[2] = static_cast<uint8_t>(255 * light);
    }
  return b;
}

// The cross-section of a trail: opaque in the middle, soft at both edges.
const Bitmap& Band() {
  // Computed on the first call and kept. The fourth power holds the middle nearly solid: halfway
  // to an edge the alpha is still about 0.94.
  static const Bitmap band = Shaped([](float, float dy) { return 1 - dy * dy * dy * dy; });
  return band;
}

Color ToColor(const engine::RGBA& c, float alpha) {
  return {static_cast<uint8_t>(Clamp01(c.r) * 255), static_cast<uint8_t>(Clamp01(c.g) * 255),
          static_cast<uint8_t>(Clamp01(c.b) * 255), static_cast<uint8_t>(Clamp01(c.a * alpha) * 255)};
}

engine::Affine ToAffine(const Matrix& m) {
  return {m.a, m.b, m.c, m.d, m.tx, m.ty};
}

// Whether the matrix differs from identity by more than rounding noise. Without the tolerance, a
// host standing still could have its points rewritten on every Follow, adding a little error each
// time.
bool Moved(const Matrix& m) {
  constexpr float e = 1e-5f;
  return std::fabs(m.a - 1) > e || std::fabs(m.b) > e || std::fabs(m.c) > e || std::fabs(m.d - 1) > e ||
         std::fabs(m.tx) > e || std::fabs(m.ty) > e;
}

// Gives each emitter of an effect its own seed. Emitter 0 keeps the seed as given, and the odd
// multiplier keeps the other indices from colliding.
uint32_t SeedOf(uint32_t seed, size_t i) {
  return seed ^ (static_cast<uint32_t>(i) * 0x9E3779B9u);
}

}  // namespace

const Bitmap& ParticleContent::Dot() {
  static const Bitmap dot =
      Shaped([](float dx, float dy) { return std::pow(Clamp01(1.0f - std::sqrt(dx * dx + dy * dy)), 1.5f); });
  return dot;
}

const Bitmap& ParticleContent::ShapeBitmap(engine::ParticleShape shape) {
  static const Bitmap ring = Shaped([](float dx, float dy) {
    // Full at radius 0.78, fading to nothing at 0.62 and 0.94.
    return Clamp01(1 - std::fabs(std::sqrt(dx * dx + dy * dy) - 0.78f) / 0.16f);
  });
  static const Bitmap star = Shaped([](float dx, float dy) {
    const float ax = std::fabs(dx), ay = std::fabs(dy);
    const float glow = std::pow(Clamp01(1 - std::sqrt(dx * dx + dy * dy) * 1.8f), 2.0f);
    // A ray thins out along its length and vanishes 1/9 of the half-side from its axis, less than
    // two pixels.
    const float rayX = std::pow(Clamp01(1 - ax), 2.0f) * Clamp01(1 - ay * 9);
    const float rayY = std::pow(Clamp01(1 - ay), 2.0f) * Clamp01(1 - ax * 9);
    return std::max({glow, rayX, rayY});
  });
  static const Bitmap chunk = MakeChunk();
  static const Bitmap disc =
      Shaped([](float dx, float dy) { return Clamp01((1 - std::sqrt(dx * dx + dy * dy)) * 5); });
  switch (shape) {
    case engine::ParticleShape::Disc:
      return disc;
    case engine::ParticleShape::Ring:
      return ring;
    case engine::ParticleShape::Star:
      return star;
    case engine::ParticleShape::Chunk:
      return chunk;
    case engine::ParticleShape::Dot:
    case engine::ParticleShape::Spark:
      break;
  }
  // A spark uses the dot too; DrawSystem stretches the quad instead of the picture.
  return Dot();
}

ParticleContent::ParticleContent(const engine::ParticleTemplate& t, uint32_t seed) {
  systems_.emplace_back(t, seed);
  Play();
}

ParticleContent::ParticleContent(const engine::EffectTemplate& t, uint32_t seed, bool play)
    : scale_(t.scale) {
  systems_.reserve(t.emitters.size());
  for (size_t i = 0; i < t.emitters.size(); ++i) systems_.emplace_back(t.emitters[i], SeedOf(seed, i));
  if (t.trail) trail_.emplace(*t.trail);
  if (play)
    Play();
  else if (trail_)
    trail_->SetEmitting(false);
}

void ParticleContent::Play() {
  for (engine::ParticleSystem& s : systems_) {
    s.Clear();
    s.Play();
  }
  if (trail_) {
    trail_->Clear();
    trail_->SetEmitting(true);
  }
  // The next Follow then only records its frame, so a jump of the host between two plays doesn't
  // shift the new points.
  framed_ = false;  // the first frame of this play is where it starts
}

// Nothing is cleared here, so alive() can stay true until the remaining particles and trail points
// are gone.
void ParticleContent::Stop() {
  for (engine::ParticleSystem& s : systems_) s.Stop();
  if (trail_) trail_->SetEmitting(false);
}

bool ParticleContent::alive() const {
  if (trail_ && (trail_->emitting() || !trail_->points().empty())) return true;
  return std::any_of(systems_.begin(), systems_.end(),
                     [](const engine::ParticleSystem& s) { return s.alive(); });
}

int ParticleContent::liveParticles() const {
  size_t n = 0;
  for (const engine::ParticleSystem& s : systems_) n += s.particles().size();
  return static_cast<int>(n);
}

void ParticleContent::Follow(const Matrix& global) {
  const Matrix frame = global * Matrix::Scale(scale_, scale_);
  // A host scaled to nothing has no frame to re-express points in: they wait for the next one.
  if (std::fabs(frame.a * frame.d - frame.b * frame.c) < 1e-12f) return;
  if (framed_) {
    // Old points in the old frame -> root -> the new frame.
    const Matrix change = frame.Inverse() * frame_;
    if (Moved(change)) {
      const engine::Affine m = ToAffine(change);
      // Emitters not marked `world` keep their coordinates and so ride along with the host.
      for (engine::ParticleSystem& s : systems_)
        if (s.templ().world) s.Reframe(m);
      if (trail_) trail_->Reframe(m);
    }
  }
  frame_ = frame;
  framed_ = true;
}

void ParticleContent::Advance(float dt) {
  for (engine::ParticleSystem& s : systems_) s.Advance(dt);
  if (trail_) trail_->Advance(dt);
}

void ParticleContent::Draw(DrawContext& ctx, const Matrix& world, float alpha) {
  const Matrix m = world * Matrix::Scale(scale_, scale_);
  // The trail goes first, so the particles lie over it.
  if (trail_) DrawTrail(ctx, m, alpha);
  for (const engine::ParticleSystem& s : systems_) DrawSystem(ctx, m, alpha, s);
}

void ParticleContent::DrawSystem(DrawContext& ctx, const Matrix& m, float alpha,
                                 const engine::ParticleSystem& s) const {
  if (s.particles().empty()) return;
  const engine::ParticleTemplate& t = s.templ();
  ctx.vertices.clear();
  ctx.indices.clear();
  constexpr float kDegrees = 3.14159265f / 180.0f;
  for (const engine::Particle& p : s.particles()) {
    const float size = s.SizeOf(p);
    if (size <= 0) continue;
    const Color color = ToColor(s.ColorOf(p), alpha);
    if (color.a == 0) continue;
    // The particle's two half-axes: along its rotation, or along its flight for a spark.
    Vec2 u, v;
    if (t.shape == engine::ParticleShape::Spark) {
      const float speed = std::hypot(p.vx, p.vy);
      // A spark is never shorter than it is wide: size 4, speed 200 and stretch 0.05 give 10 by 4,
      // while a slow one is a 4 by 4 square.
      const float length = std::max(size, speed * t.stretch);
      const Vec2 dir = speed > 1e-4f ? Vec2{p.vx / speed, p.vy / speed} : Vec2{1, 0};
      u = dir * (length / 2);
      v = Vec2{-dir.y, dir.x} * (size / 2);
    } else {
      const float r = p.rotation * kDegrees, cs = std::cos(r) * size / 2, sn = std::sin(r) * size / 2;
      u = {cs, sn};
      v = {-sn, cs};
    }
    const Vec2 c{p.x, p.y};
    // Counted from the vertices, not the particles, because skipped particles add none.
    const int base = static_cast<int>(ctx.vertices.size());
    ctx.vertices.push_back({m.Apply(c - u - v), color, {0, 0}});
    ctx.vertices.push_back({m.Apply(c + u - v), color, {1, 0}});
    ctx.vertices.push_back({m.Apply(c + u + v), color, {1, 1}});
    ctx.vertices.push_back({m.Apply(c - u + v), color, {0, 1}});
    for (int k : {0, 1, 2, 0, 2, 3}) ctx.indices.push_back(base + k);
  }
  if (ctx.indices.empty()) return;
  ctx.canvas.DrawTriangles(&ShapeBitmap(t.shape), ctx.vertices.data(), static_cast<int>(ctx.vertices.size()),
                           ctx.indices.data(), static_cast<int>(ctx.indices.size()));
}

void ParticleContent::DrawTrail(DrawContext& ctx, const Matrix& m, float alpha) const {
  const auto& points = trail_->points();
  if (points.size() < 2) return;
  ctx.vertices.clear();
  ctx.indices.clear();
  for (size_t i = 0; i < points.size(); ++i) {
    // The ribbon's direction at a point: from the point before it to the point after it.
    const auto& a = points[i == 0 ? 0 : i - 1];
    const auto& b = points[i + 1 < points.size() ? i + 1 : i];
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // Neighbours that nearly coincide give no direction, so a fixed normal avoids dividing by
    // zero.
    const Vec2 n = len > 1e-4f ? Vec2{-dy / len, dx / len} : Vec2{0, 1};
    const float half = trail_->WidthAt(points[i].age) / 2;
    const Color color = ToColor(trail_->ColorAt(points[i].age), alpha);
    const Vec2 c{points[i].x, points[i].y};
    // Both sides sample the middle column of the band, which varies only from edge to edge.
    ctx.vertices.push_back({m.Apply(c + n * half), color, {0.5f, 0}});
    ctx.vertices.push_back({m.Apply(c - n * half), color, {0.5f, 1}});
    if (i == 0) continue;
    // Every point adds exactly two vertices, even at zero width, so point i owns 2i and 2i + 1.
    // Point 1 adds the triangles 0, 1, 2 and 2, 1, 3, joining it to point 0.
    const int k = static_cast<int>(2 * i);
    for (int j : {k - 2, k - 1, k, k, k - 1, k + 1}) ctx.indices.push_back(j);
  }
  ctx.canvas.DrawTriangles(&Band(), ctx.vertices.data(), static_cast<int>(ctx.vertices.size()),
                           ctx.indices.data(), static_cast<int>(ctx.indices.size()));
}

}  // namespace toolkit
