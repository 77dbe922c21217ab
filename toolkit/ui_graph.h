#pragma once

#include <memory>

#include "toolkit/shape_cache.h"
#include "toolkit/ui_object.h"

namespace toolkit {

// Something an engine hosts inside a graph (a particle effect): advanced every frame and drawn in
// the graph's place.
class GraphContent {
 public:
  virtual ~GraphContent() = default;
  // Where the graph stands this frame (its transform into root coordinates), before Advance: a
  // content that leaves what it emitted in the world as the graph moves reads it.
  virtual void Follow(const Matrix&) {}
  virtual void Advance(float dt) = 0;
  virtual void Draw(DrawContext& ctx, const Matrix& world, float alpha) = 0;
};

// A drawn shape: a rectangle (with rounded corners) or an ellipse, filled with a colour or a
// vertical gradient, with an optional outline. It may host an engine object. The shape is drawn
// as one picture of its pixels, rasterised once at the size it is drawn at (see ShapeCache).
class UiGraph : public UiObject {
 public:
  static std::shared_ptr<UiGraph> Create();
  std::string_view typeName() const override { return "graph"; }

  // The look; each setter that changes it tells the kept drawings above.
  Shape shape() const { return shape_; }
  Color fillTop() const { return fillTop_; }
  Color fillBottom() const { return fillBottom_; }
  float radius() const { return radius_; }
  float lineWidth() const { return lineWidth_; }
  Color lineColor() const { return lineColor_; }
  void SetShape(Shape s);
  void SetFill(Color top, Color bottom);
  void SetRadius(float r);
  void SetLine(float width, Color color);
  void SetLineWidth(float width) { SetLine(width, lineColor_); }

  std::optional<Color> color() const override { return fillTop_; }
  void SetColor(Color c) override { SetFill(c, c); }
  void SetContent(std::shared_ptr<GraphContent> content) {
    content_ = std::move(content);
    Stir();
    Edited();
  }
  GraphContent* content() const { return content_.get(); }

  void Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const override;
  void Advance(float dt) override;
  bool Still() const override { return !content_; }  // a hosted effect plays on

 private:
  Shape shape_ = Shape::Rect;
  Color fillTop_{255, 255, 255, 255};
  Color fillBottom_{255, 255, 255, 255};
  float radius_ = 0;
  float lineWidth_ = 0;
  Color lineColor_{0, 0, 0, 255};
  std::shared_ptr<GraphContent> content_;
  // While the shape's drawn size keeps changing (a scale animation) it is drawn as triangles, as
  // a picture for each size would be made once and drawn once; once the size has held for a few
  // frames it is drawn from its picture.
  static constexpr int64_t kSteadyFrames = 3;
  mutable ShapeLook seen_;         // the look drawn last
  mutable int64_t seenSince_ = 0;  // the draw pass from which it has been drawn
  mutable bool seenOnce_ = false;
};

// Draws `look` (its design size) under `world` as triangles of its outline, the fill's gradient in
// the corners' colours: for a shape too large for one picture, and what a picture must match.
void DrawShapeTriangles(DrawContext& ctx, const Matrix& world, const ShapeLook& look, float alpha, bool gray);

}  // namespace toolkit
