#include "toolkit/ui_graph.h"

#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

constexpr float kPi = 3.14159265358979f;

Color Lerp(Color a, Color b, float t) {
  auto mix = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t + 0.5f); };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

}  // namespace

std::shared_ptr<UiGraph> UiGraph::Create() {
  return std::make_shared<UiGraph>();
}

void ShapeOutline(Shape shape, Rect r, float radius, std::vector<Vec2>& out) {
  out.clear();
  if (shape == Shape::Ellipse) {
    const int n = 48;
    for (int i = 0; i < n; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / n;
      out.push_back({r.x + r.w / 2 + std::cos(a) * r.w / 2, r.y + r.h / 2 + std::sin(a) * r.h / 2});
    }
    return;
  }
  const float rad = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
  if (rad <= 0.5f) {
    out = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    return;
  }
  const int steps = 8;
  const Vec2 centres[4] = {{r.x + r.w - rad, r.y + rad},
                           {r.x + r.w - rad, r.y + r.h - rad},
                           {r.x + rad, r.y + r.h - rad},
                           {r.x + rad, r.y + rad}};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i <= steps; ++i) {
      const float a = -kPi / 2 + kPi / 2 * (static_cast<float>(c) + static_cast<float>(i) / steps);
      out.push_back({centres[c].x + std::cos(a) * rad, centres[c].y + std::sin(a) * rad});
    }
}

void UiGraph::Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const {
  if (shape != Shape::None && w_ > 0 && h_ > 0) {
    thread_local std::vector<Vec2> outline;
    ShapeOutline(shape, {0, 0, w_, h_}, radius, outline);
    auto paint = [&](Color c) { return WithAlpha(grayed || grayed_ ? Gray(c) : c, alpha); };
    // Fill: a fan from the centre, coloured by height for the gradient.
    ctx.vertices.clear();
    ctx.indices.clear();
    ctx.vertices.push_back({world.Apply({w_ / 2, h_ / 2}), paint(Lerp(fillTop, fillBottom, 0.5f)), {}});
    for (const Vec2& p : outline)
      ctx.vertices.push_back({world.Apply(p), paint(Lerp(fillTop, fillBottom, p.y / h_)), {}});
    const int n = static_cast<int>(outline.size());
    for (int i = 0; i < n; ++i) {
      ctx.indices.push_back(0);
      ctx.indices.push_back(1 + i);
      ctx.indices.push_back(1 + (i + 1) % n);
    }
    if (fillTop.a > 0 || fillBottom.a > 0)
      ctx.canvas.DrawTriangles(nullptr, ctx.vertices.data(), static_cast<int>(ctx.vertices.size()),
                               ctx.indices.data(), static_cast<int>(ctx.indices.size()));
    if (lineWidth > 0) {
      // Outline: a band between the shape and the shape shrunk by the line width.
      thread_local std::vector<Vec2> inner;
      ShapeOutline(shape, {lineWidth, lineWidth, w_ - 2 * lineWidth, h_ - 2 * lineWidth},
                   std::max(0.0f, radius - lineWidth), inner);
      if (inner.size() == outline.size()) {
        ctx.vertices.clear();
        ctx.indices.clear();
        const Color lc = paint(lineColor);
        for (size_t i = 0; i < outline.size(); ++i) {
          ctx.vertices.push_back({world.Apply(outline[i]), lc, {}});
          ctx.vertices.push_back({world.Apply(inner[i]), lc, {}});
        }
        for (int i = 0; i < n; ++i) {
          const int a = 2 * i, b = 2 * i + 1, c = 2 * ((i + 1) % n), d = 2 * ((i + 1) % n) + 1;
          for (int k : {a, b, c, c, b, d}) ctx.indices.push_back(k);
        }
        ctx.canvas.DrawTriangles(nullptr, ctx.vertices.data(), static_cast<int>(ctx.vertices.size()),
                                 ctx.indices.data(), static_cast<int>(ctx.indices.size()));
      }
    }
  }
  if (content_) content_->Draw(ctx, world, alpha);
}

void UiGraph::Advance(float dt) {
  if (!content_) return;
  content_->Follow(GlobalMatrix());
  content_->Advance(dt);
}

}  // namespace toolkit
