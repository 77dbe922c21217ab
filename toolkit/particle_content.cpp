#include "toolkit/particle_content.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

const Bitmap& ParticleContent::Dot() {
  static const Bitmap dot = [] {
    constexpr int n = 32;
    Bitmap b(n, n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f - n / 2.0f) / (n / 2.0f);
        const float dy = (static_cast<float>(y) + 0.5f - n / 2.0f) / (n / 2.0f);
        const float d = std::sqrt(dx * dx + dy * dy);
        const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
        uint8_t* p = &b.pixels()[(static_cast<size_t>(y) * n + static_cast<size_t>(x)) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<uint8_t>(std::pow(a, 1.5f) * 255);
      }
    return b;
  }();
  return dot;
}

void ParticleContent::Draw(DrawContext& ctx, const Matrix& world, float alpha) {
  const Bitmap& dot = Dot();
  for (const engine::Particle& p : system_.particles()) {
    const float size = system_.SizeOf(p);
    if (size <= 0) continue;
    const engine::RGBA c = system_.ColorOf(p);
    const Color color{static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255),
                      static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255),
                      static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255),
                      static_cast<uint8_t>(std::clamp(c.a * alpha, 0.0f, 1.0f) * 255)};
    DrawQuad(ctx, world, {p.x - size / 2, p.y - size / 2, size, size}, &dot, {0, 0, 1, 1}, color);
  }
}

}  // namespace toolkit
