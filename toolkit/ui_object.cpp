/*
 * Implements the state and geometry common to the nodes of the UI tree, plus the quad and colour
 * helpers used for drawing. The plain property setters ignore an unchanged value, and otherwise
 * store it and call Edited, which climbs the parents and marks the drawings they keep as stale; a
 * new visual property has to do the same or old pixels stay on screen. LocalMatrix turns position,
 * pivot, rotation, scale and mirroring into one transform, and GlobalMatrix, GlobalRect and the
 * point conversions build on it.
 */
#include "toolkit/ui_object.h"

#include <algorithm>
#include <charconv>

#include "toolkit/ui_component.h"
#include "toolkit/ui_services.h"

namespace toolkit {

UiObject::UiObject() = default;

// Tween callbacks hold a bare pointer to this object, so they must end before it goes.
UiObject::~UiObject() {
  TweenManager::Kill(this);
}

EventListener& UiObject::on(EventType type) {
  if (!listeners_)
    listeners_ = std::make_unique<std::array<EventListener, static_cast<size_t>(EventType::kCount)>>();
  return (*listeners_)[static_cast<size_t>(type)];
}

void UiObject::SetXY(float x, float y) {
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  Edited();
}

void UiObject::SetSize(float w, float h) {
  const float dw = w - w_, dh = h - h_;
  if (dw == 0 && dh == 0) return;
  w_ = w;
  h_ = h;
  Edited();
  // Called last, so an override already sees the new size along with the change.
  OnSizeChanged(dw, dh);
}

void UiObject::SetPivot(float px, float py, bool asAnchor) {
  if (pivot_.x == px && pivot_.y == py && pivotAsAnchor_ == asAnchor) return;
  pivot_ = {px, py};
  pivotAsAnchor_ = asAnchor;
  Edited();
}

void UiObject::SetScale(float sx, float sy) {
  if (sx == scaleX_ && sy == scaleY_) return;
  scaleX_ = sx, scaleY_ = sy;
  Edited();
}

void UiObject::SetRotation(float degrees) {
  if (degrees == rotation_) return;
  rotation_ = degrees;
  Edited();
}

void UiObject::SetAlpha(float a) {
  if (a == alpha_) return;
  alpha_ = a;
  Edited();
}

void UiObject::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Edited();
}

void UiObject::OnSizeChanged(float, float) {}

// Null when the topmost object is not a component, as for a lone image without a parent.
UiComponent* UiObject::root() const {
  const UiObject* o = this;
  while (o->parent_) o = o->parent_;
  return const_cast<UiComponent*>(dynamic_cast<const UiComponent*>(o));
}

void UiObject::Dispose() {
  if (disposed_) return;
  // Set before anything else, so a repeated call returns at once.
  disposed_ = true;
  TweenManager::Kill(this);
  RemoveFromParent();
}

void UiObject::SetLayer(int layer) {
  if (layer != layer_) Edited();
  layer_ = layer;
  if (parent_) parent_->KeepLayerOrder(parent_->GetChildIndex(this));
}

void UiObject::RemoveFromParent() {
  if (parent_) parent_->RemoveChild(this);
}

bool UiObject::shown() const {
  for (const UiObject* o = this; o; o = o->parent_)
    if (!o->visible_) return false;
  return true;
}

bool UiObject::onStage() const {
  return !disposed_ && shown();
}

// The nearest ancestor marked Root or Off decides. The search starts at the parent, so an object
// marked Root is not mirrored by its own mark, only its descendants are.
bool UiObject::mirrored() const {
  if (!parent_ || mirror == Mirror::Off) return false;
  for (const UiObject* o = parent_; o; o = o->parent_) {
    if (o->mirror == Mirror::Off) return false;
    if (o->mirror == Mirror::Root) return UiServices::Get().rightToLeft;
  }
  return false;
}

Matrix UiObject::LocalMatrix() const {
  float x = x_, pivotX = pivot_.x;
  // In a parent 300 wide, a box 50 wide at x = 20 moves to 300 - 20 - 50 = 230, and so keeps its
  // 20 units from the other edge. As an anchor x is the pivot's own place, so the width is not
  // taken off.
  if (mirrored()) {
    // The box stands where its mirror image across the parent's width would, and scales and turns
    // around the mirrored pivot; what it shows is not flipped.
    x = pivotAsAnchor_ ? parent_->width() - x_ : parent_->width() - x_ - w_;
    pivotX = 1 - pivot_.x;
  }
  const float px = pivotX * w_, py = pivot_.y * h_;
  Matrix m = pivotAsAnchor_ ? Matrix::Translate(x, y_) : Matrix::Translate(x + px, y_ + py);
  if (rotation_ != 0) m = m * Matrix::Rotate(rotation_);
  if (scaleX_ != 1 || scaleY_ != 1) m = m * Matrix::Scale(scaleX_, scaleY_);
  // Read from right to left: the pivot is moved to the origin, the box is scaled, then rotated,
  // then put in place. Another order would make it swing around its corner.
  return m * Matrix::Translate(-px, -py);
}

Vec2 UiObject::XYPlacing(Vec2 inParent, Vec2 local) const {
  // The position moves the point one for one, or against it when mirrored.
  const Vec2 now = LocalMatrix().Apply(local);
  const float dx = inParent.x - now.x;
  return {x_ + (mirrored() ? -dx : dx), y_ + inParent.y - now.y};
}

Matrix UiObject::GlobalMatrix() const {
  Matrix m = LocalMatrix();
  // Stops short of the topmost ancestor, whose own transform is left out: the result is in that
  // ancestor's coordinates.
  for (const UiObject* o = parent_; o && o->parent_; o = o->parent_) m = o->LocalMatrix() * m;
  return m;
}

Rect UiObject::GlobalRect() const {
  const Matrix m = GlobalMatrix();
  const Vec2 corners[4] = {m.Apply({0, 0}), m.Apply({w_, 0}), m.Apply({0, h_}), m.Apply({w_, h_})};
  float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  // Once rotated, any corner can be the outermost one, so all four are compared.
  for (const Vec2& c : corners) {
    minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

Tweener& UiObject::TweenMove(Vec2 to, float duration) {
  // The target ties the tween to this object, which is how Kill finds it on disposal. Going
  // through the setter marks kept drawings stale at each step.
  return TweenManager::To(xy(), to, duration).SetTarget(this).OnUpdate([this](const Tweener& t) {
    SetXY(t.vec2());
  });
}

Tweener& UiObject::TweenScale(Vec2 to, float duration) {
  return TweenManager::To(scale(), to, duration).SetTarget(this).OnUpdate([this](const Tweener& t) {
    SetScale(t.value(0), t.value(1));
  });
}

Tweener& UiObject::TweenRotate(float to, float duration) {
  return TweenManager::To(rotation_, to, duration).SetTarget(this).OnUpdate([this](const Tweener& t) {
    SetRotation(t.value());
  });
}

Tweener& UiObject::TweenFade(float to, float duration) {
  return TweenManager::To(alpha_, to, duration).SetTarget(this).OnUpdate([this](const Tweener& t) {
    SetAlpha(t.value());
  });
}

// A page that a list does not reach, or that holds no value, leaves the property as it is. A
// negative index turns into a huge size_t and so matches no page.
void UiObject::ApplyGears(const Controller& controller) {
  const size_t page = static_cast<size_t>(controller.selectedIndex());
  for (const Gear& g : gears) {
    if (g.controller != controller.name()) continue;
    if (page < g.visible.size() && g.visible[page]) SetVisible(*g.visible[page]);
    if (page < g.xy.size() && g.xy[page]) SetXY(*g.xy[page]);
    if (page < g.color.size() && g.color[page]) SetColor(*g.color[page]);
    if (page < g.text.size() && g.text[page]) SetText(*g.text[page]);
    if (page < g.icon.size() && g.icon[page]) SetIcon(*g.icon[page]);
  }
}

UiObject* UiObject::HitTest(Vec2 p) {
  // The right and bottom edges are outside, so a point on the border of two adjoining boxes
  // belongs to just one.
  return p.x >= 0 && p.y >= 0 && p.x < w_ && p.y < h_ ? this : nullptr;
}

void UiObject::Draw(DrawContext&, const Matrix&, float, bool) const {}

void UiObject::Advance(float) {}

void UiObject::Stir() {
  for (UiComponent* p = parent_; p; p = p->parent_) p->settled_ = false, ++p->stirs_;
}

void UiObject::Edited() {
  const UiObject* below = this;
  // Each ancestor that keeps a drawing is told which of its direct children the change lies under,
  // not which object changed deep below.
  for (UiComponent* p = parent_; p; below = p, p = p->parent_)
    if (p->kept_) p->KeptStale(below);
}

// Fills the scratch buffers of the context afresh, so nothing left in them survives this call. The
// corners run around the rectangle, and the two triangles share the diagonal from corner 0 to
// corner 2.
void DrawQuad(DrawContext& ctx, const Matrix& world, Rect r, const Bitmap* bitmap, Rect uv, Color color) {
  ctx.vertices.clear();
  ctx.indices.clear();
  const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  const Vec2 uvs[4] = {{uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
  for (int i = 0; i < 4; ++i) ctx.vertices.push_back({world.Apply(corners[i]), color, uvs[i]});
  for (int i : {0, 1, 2, 0, 2, 3}) ctx.indices.push_back(i);
  ctx.canvas.DrawTriangles(bitmap, ctx.vertices.data(), 4, ctx.indices.data(), 6);
}

std::optional<Color> ParseColor(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  auto hex = [&](size_t i, uint8_t& out) {
    unsigned v = 0;
    auto [p, ec] = std::from_chars(text.data() + i, text.data() + i + 2, v, 16);
    out = static_cast<uint8_t>(v);
    // Parsing stops at the first character that is not a hex digit, so both must have been
    // consumed: "1G" would otherwise pass as 1.
    return ec == std::errc() && p == text.data() + i + 2;
  };
  Color c;
  if (!hex(1, c.r) || !hex(3, c.g) || !hex(5, c.b)) return std::nullopt;
  if (text.size() == 9 && !hex(7, c.a)) return std::nullopt;
  return c;
}

Color WithAlpha(Color c, float alpha) {
  // Scales the colour's own alpha instead of replacing it. The clamp keeps the result within a
  // byte, and adding a half rounds it: 255 at 0.5 gives 128.
  const float a = static_cast<float>(c.a) * std::clamp(alpha, 0.0f, 1.0f);
  c.a = static_cast<uint8_t>(a + 0.5f);
  return c;
}

Color Gray(Color c) {
  // The weights add up to 256, so the shift by 8 divides by their sum: white stays 255, and pure
  // red becomes 255 * 77 / 256 = 76.
  const uint8_t l = static_cast<uint8_t>((c.r * 77 + c.g * 150 + c.b * 29) >> 8);
  return {l, l, l, c.a};
}

}  // namespace toolkit
