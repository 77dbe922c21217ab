#include "toolkit/ui_root.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "toolkit/shape_cache.h"
#include "toolkit/transition.h"
#include "toolkit/ui_graph.h"
#include "toolkit/ui_services.h"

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
      // Move by the touch's travel, measured in the parent's coordinates.
      const UiObject* parent = dragged->parent();
      const Vec2 a = parent ? parent->GlobalToLocal(downPos_) : downPos_;
      const Vec2 b = parent ? parent->GlobalToLocal(p) : p;
      dragged->SetXY(dragStartXY_.x + b.x - a.x, dragStartXY_.y + b.y - a.y);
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

// Whether `r` (in the root's units) covers the root of `w` x `h`.
bool CoversAll(const Rect& r, float w, float h) {
  return r.x <= 0 && r.y <= 0 && r.x + r.w >= w && r.y + r.h >= h;
}

// A window (a child of the root) that hides everything below it: shown whole, unfaded, unturned,
// standing over the whole screen, with an opaque rectangle over the whole screen among its own
// children (its backdrop).
bool HidesBelow(const UiObject& child, float w, float h) {
  const auto* window = dynamic_cast<const UiComponent*>(&child);
  if (!window || !window->visible() || window->alpha() < 1 || window->rotation() != 0 ||
      window->scale() != Vec2{1, 1})
    return false;
  const Matrix m = window->LocalMatrix();
  for (const UiObjectPtr& c : window->children()) {
    const auto* g = dynamic_cast<const UiGraph*>(c.get());
    if (!g || !g->visible() || g->alpha() < 1 || g->rotation() != 0 || g->scale() != Vec2{1, 1}) continue;
    if (g->shape != Shape::Rect || g->radius > 0.5f || g->fillTop.a < 255 || g->fillBottom.a < 255) continue;
    const Matrix gm = m * g->LocalMatrix();
    const Vec2 a = gm.Apply({0, 0}), b = gm.Apply({g->width(), g->height()});
    if (CoversAll({a.x, a.y, b.x - a.x, b.y - a.y}, w, h)) return true;
  }
  return false;
}

}  // namespace

void UiRoot::Render(Canvas& canvas, float pixelScale, Vec2 offset) {
  DrawContext ctx{canvas,   pixelScale, UiServices::Get().text, std::move(vertices_), std::move(indices_),
                  ++frames_};
  const Matrix world = Matrix::Translate(offset.x, offset.y) * Matrix::Scale(pixelScale, pixelScale);
  // Windows under one that hides the whole screen are not drawn.
  size_t first = children_.size();
  while (first > 0 && !HidesBelow(*children_[first - 1], w_, h_)) --first;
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
}

void Stage::Update() {
  root_->Update(static_cast<float>(engine::Engine::Inst().deltaTime()));
}

Stage::~Stage() {
  if (engine::Engine::Exists()) engine::Engine::Inst().input().SetTouchListener(nullptr);
  if (root_) root_->Dispose();
  root_.reset();
  TweenManager::Reset();
  ResetTransitions();
}

}  // namespace toolkit
