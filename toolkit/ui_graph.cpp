#include "toolkit/ui_graph.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ui_services.h"

namespace toolkit {
namespace {

Color Lerp(Color a, Color b, float t) {
  auto mix = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t + 0.5f); };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

}  // namespace

std::shared_ptr<UiGraph> UiGraph::Create() {
  return std::make_shared<UiGraph>();
}

void UiGraph::SetShape(Shape s) {
  if (s == shape_) return;
  shape_ = s;
  Edited();
}

void UiGraph::SetFill(Color top, Color bottom) {
  if (top == fillTop_ && bottom == fillBottom_) return;
  fillTop_ = top, fillBottom_ = bottom;
  Edited();
}

void UiGraph::SetRadius(float r) {
  if (r == radius_) return;
  radius_ = r;
  Edited();
}

void UiGraph::SetLine(float width, Color color) {
  if (width == lineWidth_ && color == lineColor_) return;
  lineWidth_ = width, lineColor_ = color;
  Edited();
}

void DrawShapeTriangles(DrawContext& ctx, const Matrix& world, const ShapeLook& look, float alpha,
                        bool gray) {
  const float w = look.w, h = look.h;
  thread_local std::vector<Vec2> outline;
  ShapeOutline(look.shape, {0, 0, w, h}, look.radius, outline);
  auto paint = [&](Color c) { return WithAlpha(gray ? Gray(c) : c, alpha); };
  // Fill: a fan from the centre, coloured by height for the gradient.
  ctx.vertices.clear();
  ctx.indices.clear();
  ctx.vertices.push_back({world.Apply({w / 2, h / 2}), paint(Lerp(look.fillTop, look.fillBottom, 0.5f)), {}});
  for (const Vec2& p : outline)
    ctx.vertices.push_back({world.Apply(p), paint(Lerp(look.fillTop, look.fillBottom, p.y / h)), {}});
  const int n = static_cast<int>(outline.size());
  for (int i = 0; i < n; ++i) {
    ctx.indices.push_back(0);
    ctx.indices.push_back(1 + i);
    ctx.indices.push_back(1 + (i + 1) % n);
  }
  if (look.fillTop.a > 0 || look.fillBottom.a > 0)
    ctx.canvas.DrawTriangles(nullptr, ctx.vertices.data(), static_cast<int>(ctx.vertices.size()),
                             ctx.indices.data(), static_cast<int>(ctx.indices.size()));
  if (look.lineWidth <= 0) return;
  // Outline: a band between the shape and the shape shrunk by the line width.
  const float lw = look.lineWidth;
  thread_local std::vector<Vec2> inner;
  ShapeOutline(look.shape, {lw, lw, w - 2 * lw, h - 2 * lw}, std::max(0.0f, look.radius - lw), inner);
  if (inner.size() != outline.size()) return;
  ctx.vertices.clear();
  ctx.indices.clear();
  const Color lc = paint(look.lineColor);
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

void UiGraph::Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const {
  if (shape_ != Shape::None && w_ > 0 && h_ > 0 && (fillTop_.a > 0 || fillBottom_.a > 0 || lineWidth_ > 0)) {
    const bool gray = grayed || grayed_;
    ShapeLook look{shape_,
                   w_,
                   h_,
                   radius_,
                   lineWidth_,
                   gray ? Gray(fillTop_) : fillTop_,
                   gray ? Gray(fillBottom_) : fillBottom_,
                   gray ? Gray(lineColor_) : lineColor_};
    // Unturned and unmirrored, the shape stands on whole pixels (as the renderer puts the corners
    // of triangles) and its picture is copied one to one; otherwise the picture is drawn at the
    // shape's scale under the turn.
    const bool upright = world.b == 0 && world.c == 0 && world.a > 0 && world.d > 0;
    Rect box{0, 0, w_, h_};
    Matrix to = world;
    if (upright) {
      const float x0 = std::floor(world.tx), y0 = std::floor(world.ty);
      look.scaleX = world.a;
      look.scaleY = world.d;
      look.pixelWidth = static_cast<int>(std::floor(w_ * world.a));
      look.pixelHeight = static_cast<int>(std::floor(h_ * world.d));
      box = {x0, y0, static_cast<float>(look.pixelWidth), static_cast<float>(look.pixelHeight)};
      to = Matrix{};
    } else {
      look.scaleX = world.ScaleX();
      look.scaleY = world.ScaleY();
      look.pixelWidth = ImageItem::DecodePixels(std::floor(w_ * look.scaleX));
      look.pixelHeight = ImageItem::DecodePixels(std::floor(h_ * look.scaleY));
    }
    // A size that changed in the last few frames is an animation, unless nothing but the size
    // had been seen before (the first frame of a shape gets its picture at once).
    ShapeLook resized = look;
    resized.scaleX = seen_.scaleX, resized.scaleY = seen_.scaleY;
    resized.pixelWidth = seen_.pixelWidth, resized.pixelHeight = seen_.pixelHeight;
    const bool sizeOnly = seenOnce_ && !(look == seen_) && resized == seen_;
    if (!seenOnce_ || !(look == seen_)) {
      seenSince_ = sizeOnly ? ctx.frame : ctx.frame - kSteadyFrames;
      seen_ = look;
      seenOnce_ = true;
    }
    const bool animating = ctx.frame - seenSince_ < kSteadyFrames;
    // Drawn as triangles while the size changes, and from its picture a few frames after it
    // holds: a drawing that holds the triangles is made afresh until then.
    if (animating) ctx.provisional = true;
    const int most = ImageItem::kMaxDecodePixels;
    if (!(std::fabs(box.x) < 1e7f && std::fabs(box.y) < 1e7f) || look.pixelWidth > most ||
        look.pixelHeight > most || animating) {
      // Larger than any picture we keep, or changing size: the triangles, cut to the screen.
      DrawShapeTriangles(ctx, world, look, alpha, false);
    } else if (look.pixelWidth > 0 && look.pixelHeight > 0) {
      const Color tint = WithAlpha({255, 255, 255, 255}, alpha);
      const bool filled = look.fillTop.a > 0 || look.fillBottom.a > 0;
      ShapeCache& shapes = ShapeCache::Get();
      if (filled && look.lineWidth > 0) {
        // Faded, the outline shows the fill through as much as the fill shows what is below: the
        // two are laid down one after the other, each faded. The whole picture and the two parts
        // are made and kept together (a few outlined shapes), so that neither the start nor the
        // end of a fade rasterises in its frame.
        ShapeLook fill = look, line = look;
        fill.lineWidth = 0;
        line.fillTop.a = line.fillBottom.a = 0;
        const BitmapPtr& whole = shapes.Find(look);
        const BitmapPtr& under = shapes.Find(fill);
        const BitmapPtr& over = shapes.Find(line);
        if (alpha < 1) {
          DrawQuad(ctx, to, box, under.get(), {0, 0, 1, 1}, tint);
          DrawQuad(ctx, to, box, over.get(), {0, 0, 1, 1}, tint);
        } else {
          DrawQuad(ctx, to, box, whole.get(), {0, 0, 1, 1}, tint);
        }
      } else {
        DrawQuad(ctx, to, box, shapes.Find(look).get(), {0, 0, 1, 1}, tint);
      }
    }
  }
  if (content_) {
    ctx.provisional = true;  // a hosted effect moves from frame to frame
    content_->Draw(ctx, world, alpha);
  }
}

void UiGraph::Advance(float dt) {
  if (!content_) return;
  content_->Follow(GlobalMatrix());
  content_->Advance(dt);
}

}  // namespace toolkit
