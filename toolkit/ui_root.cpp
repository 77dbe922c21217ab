#include "toolkit/ui_root.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "toolkit/shape_cache.h"
#include "toolkit/transition.h"
#include "toolkit/ui_graph.h"
#include "toolkit/ui_services.h"
#include "toolkit/ui_text_field.h"

namespace toolkit {
namespace {
constexpr float kClickSlop = 20;  // design units a press may move and still click
}  // namespace

UiRoot* UiRoot::Inst() {
  return engine::FindInstanceOf<UiRoot>();
}

UiRoot::UiRoot() {
  name = "GRoot";
  engine::InstanceOf<UiRoot>() = this;
}

UiRoot::~UiRoot() {
  if (Inst() == this) engine::InstanceOf<UiRoot>() = nullptr;
}

void UiRoot::SetContentScale(float scale, int screenWidth, int screenHeight) {
  contentScale_ = scale > 0 ? scale : 1;
  SetSize(static_cast<float>(screenWidth) / contentScale_, static_cast<float>(screenHeight) / contentScale_);
}

UiObject* UiRoot::ObjectAt(Vec2 p) {
  return HitTest(p);
}

void UiRoot::Bubble(EventType type, UiObject* from, Vec2 p, int id, UiObject* initiator) {
  std::vector<std::shared_ptr<UiObject>> chain;  // kept alive while listeners run
  std::vector<UiObject*> raw;
  for (UiObject* o = from; o; o = o->parent())
    if (o->HasListener(type)) {
      chain.push_back(o->shared_from_this());
      raw.push_back(o);
    }
  EventContext ctx;
  ctx.type = type;
  ctx.initiator = initiator ? initiator : from;
  ctx.pos = p;
  ctx.touchId = id;
  ctx.chain = &raw;
  for (auto& o : chain) {
    ctx.sender = o.get();
    o->on(type).Call(ctx);
    if (ctx.stopped) break;
  }
}

void UiRoot::TouchBegin(Vec2 p, int id) {
  UiObject* hit = HitTest(p);
  if (!hit) hit = this;
  UiTextField::TouchedDown(hit);
  captured_ = hit->shared_from_this();
  downPos_ = p;
  clickCancelled_ = false;
  dragging_ = false;
  dragged_.reset();
  for (UiObject* o = hit; o; o = o->parent())
    if (o->draggable) {
      dragged_ = o->shared_from_this();
      dragStartXY_ = o->xy();
      break;
    }
  Bubble(EventType::TouchBegin, hit, p, id);
}

void UiRoot::TouchMove(Vec2 p, int id) {
  auto target = captured_.lock();
  if (!target) return;
  if (std::hypot(p.x - downPos_.x, p.y - downPos_.y) > kClickSlop) clickCancelled_ = true;
  Bubble(EventType::TouchMove, target.get(), p, id);
  if (auto dragged = dragged_.lock(); dragged && !dragged->isDisposed()) {
    if (!dragging_ && clickCancelled_) {
      dragging_ = true;
      Bubble(EventType::DragStart, dragged.get(), p, id);
    }
    if (dragging_) {
      // Move by the touch's travel, measured in the parent's coordinates (the other way along x
      // when the object stands mirrored).
      const UiObject* parent = dragged->parent();
      const Vec2 a = parent ? parent->GlobalToLocal(downPos_) : downPos_;
      const Vec2 b = parent ? parent->GlobalToLocal(p) : p;
      const float dx = dragged->mirrored() ? a.x - b.x : b.x - a.x;
      dragged->SetXY(dragStartXY_.x + dx, dragStartXY_.y + b.y - a.y);
      Bubble(EventType::DragMove, dragged.get(), p, id);
    }
  }
}

void UiRoot::TouchEnd(Vec2 p, int id) {
  auto target = captured_.lock();
  captured_.reset();
  if (!target) return;
  Bubble(EventType::TouchEnd, target.get(), p, id);
  if (auto dragged = dragged_.lock(); dragged && dragging_) Bubble(EventType::DragEnd, dragged.get(), p, id);
  dragged_.reset();
  dragging_ = false;
  if (clickCancelled_ || target->isDisposed()) return;
  // A click when the touch ends over the object it began on (or one of its children).
  UiObject* up = HitTest(p);
  if (!up) up = this;
  for (UiObject* o = up; o; o = o->parent())
    if (o == target.get()) {
      Bubble(EventType::Click, target.get(), p, id);
      return;
    }
}

void UiRoot::Update(float dt) {
  TweenManager::Update(dt);
  AdvanceTransitions(dt);
  Advance(dt);
}

namespace {

// Whether `r` (in pixels) covers a target of `w` x `h` pixels.
bool CoversAll(const Rect& r, float w, float h) {
  return r.x <= 0 && r.y <= 0 && r.x + r.w >= w && r.y + r.h >= h;
}

// Whether `object`, drawn under `m` (its parent's transform into pixels), paints every pixel of a
// target of `w` x `h` opaque: an unfaded, unturned opaque rectangle over all of it (a window's
// backdrop), or a component holding one within `depth` levels below it (a window, or the layer of
// windows holding it), unfaded and unturned all the way.
bool PaintsAll(const UiObject& object, const Matrix& m, float w, float h, int depth) {
  if (!object.visible() || object.alpha() < 1 || object.rotation() != 0 || object.scale() != Vec2{1, 1})
    return false;
  // Only a shape or a component with levels left below it may paint it all (told apart before its
  // transform is worked out: most of a window's children are neither).
  const auto* g = dynamic_cast<const UiGraph*>(&object);
  const auto* component = g || depth <= 0 ? nullptr : dynamic_cast<const UiComponent*>(&object);
  if (!g && !component) return false;
  const Matrix om = m * object.LocalMatrix();
  const Vec2 a = om.Apply({0, 0}), b = om.Apply({object.width(), object.height()});
  if (g) {
    if (g->shape() != Shape::Rect || g->radius() > 0.5f || g->fillTop().a < 255 || g->fillBottom().a < 255)
      return false;
    // Its picture stands on the whole pixels from the one its corner falls in; drawn as triangles
    // (while its size changes) it fills the pixels whose centres it covers.
    const float right = std::floor(a.x) + std::floor(b.x - a.x),
                bottom = std::floor(a.y) + std::floor(b.y - a.y);
    return CoversAll({a.x, a.y, b.x - a.x, b.y - a.y}, w, h) && right >= w && bottom >= h;
  }
  // A component that clips its children to a rectangle smaller than the target shows only part
  // of them.
  if (component->clip && !CoversAll({a.x, a.y, b.x - a.x, b.y - a.y}, w, h)) return false;
  for (const UiObjectPtr& c : component->children())
    if (PaintsAll(*c, om, w, h, depth - 1)) return true;
  return false;
}

// Windows stand in a layer of their own under the root: from the root's child (the layer) a
// window's backdrop lies two levels down.
constexpr int kBackdropDepth = 2;

}  // namespace

void UiRoot::Render(Canvas& canvas, float pixelScale, Vec2 offset) {
  DrawContext ctx{canvas,   pixelScale, UiServices::Get().text, std::move(vertices_), std::move(indices_),
                  ++frames_};
  const Matrix world = Matrix::Translate(offset.x, offset.y) * Matrix::Scale(pixelScale, pixelScale);
  // What lies under a child of the root that paints the whole screen (a window with an opaque
  // backdrop, or the layer of windows holding one) is not drawn.
  const Matrix unshifted = Matrix::Scale(pixelScale, pixelScale);
  const float sw = std::floor(w_ * pixelScale), sh = std::floor(h_ * pixelScale);
  size_t first = children_.size();
  while (first > 0 && !PaintsAll(*children_[first - 1], unshifted, sw, sh, kBackdropDepth)) --first;
  DrawChildrenFrom(ctx, world, 1, false, first > 0 ? first - 1 : 0);
  ShapeCache::Get().EndFrame();
  vertices_ = std::move(ctx.vertices);
  indices_ = std::move(ctx.indices);
}

void Stage::Awake() {
  root_ = std::make_shared<UiRoot>();
  engine::Engine& e = engine::Engine::Inst();
  e.input().SetTouchListener([this](const engine::TouchEvent& t) {
    const Vec2 p{t.x / root_->contentScale(), t.y / root_->contentScale()};
    switch (t.phase) {
      case engine::TouchPhase::Began:
        root_->TouchBegin(p, t.id);
        break;
      case engine::TouchPhase::Moved:
        root_->TouchMove(p, t.id);
        break;
      case engine::TouchPhase::Ended:
        root_->TouchEnd(p, t.id);
        break;
    }
  });
  e.input().SetTextListener([](const engine::TextEvent& t) { UiTextField::Deliver(t); });
}

void Stage::Update() {
  root_->Update(static_cast<float>(engine::Engine::Inst().deltaTime()));
}

Stage::~Stage() {
  if (engine::Engine::Exists()) {
    engine::Engine::Inst().input().SetTouchListener(nullptr);
    engine::Engine::Inst().input().SetTextListener(nullptr);
  }
  if (root_) root_->Dispose();
  root_.reset();
  TweenManager::Reset();
  ResetTransitions();
}

}  // namespace toolkit
