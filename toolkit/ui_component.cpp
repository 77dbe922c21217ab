/*
 * Runs a node of the UI tree that owns a list of children and passes drawing, touches, time and
 * size changes down through it. Adding or moving a child ends in KeepLayerOrder, so list order
 * doubles as paint order, and HitTest reads it backwards. Drawing either walks the children
 * directly or goes through DrawKept, which replays recorded blocks; changes to the list report to
 * KeptStale so that those recordings are not replayed out of date. Advance stops walking a subtree
 * once it has settled. A Controller added here applies its selected page to the children of its
 * owner.
 */
#include "toolkit/ui_component.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <unordered_set>

#include "toolkit/recorded_frame.h"
#include "toolkit/transition.h"
#include "toolkit/ui_services.h"

namespace toolkit {

// The kept drawing of the children: the children in blocks of kBlock, each block's drawing
// recorded apart, and what they were recorded under (they are drawn again only under the same).
struct UiComponent::Kept {
  // The block count is rounded up: 130 children give (130 + 63) / 64 = 3 blocks, the last holding
  // children 128 and 129. A change to the child in slot 70 re-records only block 70 / 64 = 1.
  static constexpr size_t kBlock = 64;
  // Equality covers every field, so a new input that affects how children draw has to be added
  // here or old recordings would be replayed under it.
  struct Under {
    Matrix world;
    float alpha = 0;
    bool grayed = false;
    int width = 0, height = 0;
    bool rightToLeft = false;
    bool operator==(const Under&) const = default;
  };
  struct Block {
    std::shared_ptr<RecordedFrame> drawing;
    bool fresh = false;  // recorded since its children last changed, and nothing in it provisional
  };
  Under under;
  std::string language;  // decides how texts are drawn
  std::vector<Block> blocks;
  // Starts true so that the first draw records everything, even if its conditions happen to equal
  // the defaults of Under.
  bool allStale = true;                       // the children themselves changed, or nothing is recorded
  // May hold pointers to children already removed; they are followed only while allStale is false,
  // and a removal sets it.
  std::unordered_set<const UiObject*> stale;  // the children whose drawing changed
};

UiComponentPtr UiComponent::Create() {
  return std::make_shared<UiComponent>();
}

UiComponent::UiComponent() = default;

// Children are shared and may outlive this component, so their raw parent pointers are cleared
// before it goes.
UiComponent::~UiComponent() {
  for (auto& t : transitions_) t->Stop(false, false);
  for (auto& c : children_) c->parent_ = nullptr;
}

UiObject* UiComponent::AddChild(UiObjectPtr child) {
  return AddChildAt(std::move(child), numChildren());
}

// A child already here is only moved. Otherwise it leaves its old parent first, and the by-value
// pointer keeps it alive in between. parent_ is set before Stir and Edited because both reach the
// ancestors through it. The index is clamped, and the layer order may still shift the child from
// where it was asked to stand.
UiObject* UiComponent::AddChildAt(UiObjectPtr child, int index) {
  UiObject* raw = child.get();
  if (raw->parent_ == this) {
    SetChildIndex(raw, index);
    return raw;
  }
  if (raw->parent_) raw->parent_->RemoveChild(raw);
  raw->parent_ = this;
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, std::move(child));
  KeepLayerOrder(index);
  raw->Stir();
  raw->Edited();
  KeptStale(nullptr);
  return raw;
}

void UiComponent::RemoveChild(UiObject* child, bool dispose) {
  // From the top down: removing every child from the last (RemoveChildren) stays linear.
  auto top = std::find_if(children_.rbegin(), children_.rend(),
                          [child](const UiObjectPtr& c) { return c.get() == child; });
  if (top == children_.rend()) return;
  // A reverse iterator's base() is one past its element, hence the step: for the last of 3
  // children this yields index 2, not the end.
  auto it = std::next(top).base();
  UiObjectPtr keep = *it;  // the child may be the last owner of itself
  // Has to come before parent_ is cleared, while the ancestors can still be reached.
  child->Edited();
  KeptStale(nullptr);
  child->parent_ = nullptr;
  children_.erase(it);
  if (dispose) child->Dispose();
}

void UiComponent::RemoveChildren(bool dispose) {
  while (!children_.empty()) RemoveChild(children_.back().get(), dispose);
}

// The index counts positions after the child is taken out: moving A to 2 in A, B, C, D gives B, C,
// A, D. Does nothing for an object that is not a child.
void UiComponent::SetChildIndex(UiObject* child, int index) {
  const int from = GetChildIndex(child);
  if (from < 0) return;
  UiObjectPtr keep = children_[static_cast<size_t>(from)];
  children_.erase(children_.begin() + from);
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, std::move(keep));
  KeepLayerOrder(index);
  child->Edited();
  KeptStale(nullptr);
}

// Relies on the other children being in layer order already, so at most one of the loops moves
// anything. The comparisons are strict, so the child stops at the near edge of its layer: layer 0
// placed last after layers 0, 0, 5, 5 ends at index 2.
void UiComponent::KeepLayerOrder(int index) {
  if (index < 0 || index >= numChildren()) return;
  KeptStale(nullptr);  // the order may change
  size_t i = static_cast<size_t>(index);
  while (i > 0 && children_[i - 1]->layer() > children_[i]->layer()) {
    std::swap(children_[i - 1], children_[i]);
    --i;
  }
  while (i + 1 < children_.size() && children_[i + 1]->layer() < children_[i]->layer()) {
    std::swap(children_[i + 1], children_[i]);
    ++i;
  }
}

int UiComponent::GetChildIndex(const UiObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

UiObject* UiComponent::GetChildAt(int index) const {
  return index >= 0 && index < numChildren() ? children_[static_cast<size_t>(index)].get() : nullptr;
}

UiObject* UiComponent::GetChild(std::string_view n) const {
  for (const auto& c : children_)
    if (c->name == n) return c.get();
  return nullptr;
}

UiObject* UiComponent::RequireChild(std::string_view n) const {
  UiObject* child = GetChild(n);
  if (!child) throw MissingPiece("component " + name + " has no child " + std::string(n));
  return child;
}

UiObject* UiComponent::FindDescendant(std::string_view n) const {
  // Depth first; a shown match wins over a hidden one found earlier.
  UiObject* hidden = nullptr;
  // Tests a child before its descendants and also looks below hidden ones. Only the first hidden
  // match is remembered, and it is returned only if the whole walk finds no shown one.
  std::function<UiObject*(const UiComponent*)> walk = [&](const UiComponent* c) -> UiObject* {
    for (const auto& child : c->children_) {
      if (child->name == n) {
        if (child->shown()) return child.get();
        if (!hidden) hidden = child.get();
      }
      if (auto* sub = dynamic_cast<const UiComponent*>(child.get()))
        if (UiObject* found = walk(sub)) return found;
    }
    return nullptr;
  };
  if (UiObject* found = walk(this)) return found;
  return hidden;
}

Controller* UiComponent::GetController(std::string_view n) const {
  for (const auto& c : controllers_)
    if (c->name() == n) return c.get();
  return nullptr;
}

// The returned pointer stays valid as the vector grows, since the vector moves the owning pointers
// and not the controllers.
Controller* UiComponent::AddController(std::unique_ptr<Controller> c) {
  c->owner_ = this;
  controllers_.push_back(std::move(c));
  return controllers_.back().get();
}

Transition* UiComponent::GetTransition(std::string_view n) const {
  for (const auto& t : transitions_)
    if (t->name() == n) return t.get();
  return nullptr;
}

Transition* UiComponent::AddTransition(std::unique_ptr<Transition> t) {
  t->owner_ = this;
  transitions_.push_back(std::move(t));
  return transitions_.back().get();
}

// The children's own flags stay untouched; DrawRange combines the gray with theirs as it draws.
void UiComponent::SetGrayed(bool g) {
  if (g == grayed_) return;
  grayed_ = g;
  Edited();
}

void UiComponent::Dispose() {
  if (isDisposed()) return;
  for (auto& t : transitions_) t->Stop(false, false);
  // Children go first, from the top down.
  while (!children_.empty()) {
    // Each child is unlinked before it is disposed of, and this copy keeps it alive until its
    // Dispose returns.
    UiObjectPtr child = children_.back();
    child->Edited();
    KeptStale(nullptr);
    children_.pop_back();
    child->parent_ = nullptr;
    child->Dispose();
  }
  UiObject::Dispose();
}

// Takes `p` in this component's own coordinates and maps it into each child's through the inverse
// matrix. Without `clip`, children beyond the rectangle can still be hit. An invisible or
// untouchable child is skipped with everything below it.
UiObject* UiComponent::HitTest(Vec2 p) {
  const bool inside = p.x >= 0 && p.y >= 0 && p.x < w_ && p.y < h_;
  if (clip && !inside) return nullptr;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    UiObject* c = it->get();
    if (!c->visible() || !c->touchable()) continue;
    const Vec2 local = c->LocalMatrix().Inverse().Apply(p);
    if (UiObject* hit = c->HitTest(local)) return hit;
  }
  return opaque ? UiObject::HitTest(p) : nullptr;
}

void UiComponent::DrawChildren(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const {
  DrawChildrenFrom(ctx, world, alpha, grayed, 0);
}

void UiComponent::DrawChildrenFrom(DrawContext& ctx, const Matrix& world, float alpha, bool grayed,
                                   size_t first) const {
  if (clip) PushClipOf(ctx, world);
  DrawRange(ctx, world, alpha, grayed, first, children_.size());
  if (clip) ctx.canvas.PopClip();
}

void UiComponent::PushClipOf(DrawContext& ctx, const Matrix& world) const {
  // The minimum and absolute value handle mirroring: with x scale -1, tx 100 and width 40, the
  // corners fall at 100 and 60, giving a clip from 60 that is 40 wide.
  const Vec2 a = world.Apply({0, 0}), b = world.Apply({w_, h_});
  ctx.canvas.PushClip({std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)});
}

void UiComponent::DrawRange(DrawContext& ctx, const Matrix& world, float alpha, bool grayed, size_t first,
                            size_t end) const {
  for (size_t i = first; i < end; ++i) {
    const UiObject* c = children_[i].get();
    if (!c->visible() || c->alpha() <= 0) continue;
    c->Draw(ctx, world * c->LocalMatrix(), alpha * c->alpha(), grayed || c->grayed());
  }
}

void UiComponent::Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const {
  if (kept_)
    DrawKept(ctx, world, alpha, grayed);
  else
    DrawChildren(ctx, world, alpha, grayed);
}

void UiComponent::SetKeepDrawing(bool on) {
  if (on && !kept_)
    kept_ = std::make_unique<Kept>();
  else if (!on)
    kept_.reset();
}

void UiComponent::KeptStale(const UiObject* child) {
  if (!kept_ || kept_->allStale) return;
  if (child)
    kept_->stale.insert(child);
  else
    kept_->allStale = true;
}

// First decides which blocks are out of date, then re-records those and replays all of them in
// child order. The clip is pushed around the replay and is not part of the recordings.
void UiComponent::DrawKept(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const {
  const UiServices& s = UiServices::Get();
  Kept& kept = *kept_;
  const Kept::Under under{world, alpha, grayed, ctx.canvas.width(), ctx.canvas.height(), s.rightToLeft};
  if (!(kept.under == under) || kept.language != s.language) {
    kept.allStale = true;
    kept.under = under;
    kept.language = s.language;
  }
  const size_t n = children_.size();
  const size_t blocks = (n + Kept::kBlock - 1) / Kept::kBlock;
  if (kept.blocks.size() != blocks) kept.blocks.resize(blocks), kept.allStale = true;
  if (kept.allStale) {
    for (Kept::Block& b : kept.blocks) b.fresh = false;
    // Slots are renumbered only here, so whatever changes the order of children must mark
    // everything stale, or a later change would refresh the wrong block.
    for (size_t i = 0; i < n; ++i) children_[i]->keptSlot_ = static_cast<uint32_t>(i);
  } else {
    // The children stand where they stood when their slots were set (a change to the children
    // makes everything stale).
    for (const UiObject* child : kept.stale) kept.blocks[child->keptSlot_ / Kept::kBlock].fresh = false;
  }
  kept.stale.clear();
  kept.allStale = false;
  if (clip) PushClipOf(ctx, world);
  for (size_t b = 0; b < blocks; ++b) {
    Kept::Block& block = kept.blocks[b];
    if (!block.fresh) {
      // A drawing still held by the canvas of a frame is left to it; the new one is recorded apart.
      if (!block.drawing || block.drawing.use_count() > 1)
        block.drawing = std::make_shared<RecordedFrame>(under.width, under.height);
      block.drawing->Begin(under.width, under.height, 0);
      // The scratch vertex and index buffers are lent to the recording and moved back below, so
      // their storage is reused from block to block.
      DrawContext part{*block.drawing,          ctx.pixelScale,         ctx.text,
                       std::move(ctx.vertices), std::move(ctx.indices), ctx.frame};
      DrawRange(part, world, alpha, grayed, b * Kept::kBlock, std::min(n, (b + 1) * Kept::kBlock));
      ctx.vertices = std::move(part.vertices);
      ctx.indices = std::move(part.indices);
      // A provisional block is recorded again on the next draw, and the flag is passed up so that
      // a kept drawing further up does the same.
      block.fresh = !part.provisional;
      ctx.provisional = ctx.provisional || part.provisional;
    }
    ctx.canvas.DrawRecorded(block.drawing);
  }
  if (clip) ctx.canvas.PopClip();
}

void UiComponent::Advance(float dt) {
  if (settled_) return;
  // A stir during the walk changes the count, so the component stays unsettled and is walked again
  // next time, even if each child reported still.
  const uint64_t stirs = stirs_;
  bool still = true;
  for (size_t i = 0; i < children_.size(); ++i) {
    children_[i]->Advance(dt);
    still = still && children_[i]->Still();
  }
  settled_ = still && stirs == stirs_;
}

// Shifts children by the change in size, not from a stored layout. If the width grows from 200 to
// 260, a Right child at x 150 moves to 210, a Center child moves by 30, and a Width child of 80
// becomes 140.
void UiComponent::OnSizeChanged(float dw, float dh) {
  for (auto& c : children_) {
    float nx = c->x(), ny = c->y(), nw = c->width(), nh = c->height();
    switch (c->relationX) {
      case RelationX::Left:
        break;
      case RelationX::Center:
        nx += dw / 2;
        break;
      case RelationX::Right:
        nx += dw;
        break;
      case RelationX::Width:
        nw += dw;
        break;
    }
    switch (c->relationY) {
      case RelationY::Top:
        break;
      case RelationY::Middle:
        ny += dh / 2;
        break;
      case RelationY::Bottom:
        ny += dh;
        break;
      case RelationY::Height:
        nh += dh;
        break;
    }
    c->SetXY(nx, ny);
    if (nw != c->width() || nh != c->height()) c->SetSize(nw, nh);
  }
}

// An index out of range is ignored. Gears are applied even when the page stays the same, which
// allows them to be reapplied, but listeners hear only a real change. The selection is stored
// first, so both see the new page.
void Controller::SetSelectedIndex(int index) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  const bool changed = index != selected_;
  selected_ = index;
  if (owner_)
    for (const auto& c : owner_->children()) c->ApplyGears(*this);
  if (changed && !onChanged.empty()) {
    EventContext ctx;
    ctx.type = EventType::Changed;
    ctx.sender = owner_;
    ctx.initiator = owner_;
    onChanged.Call(ctx);
  }
}

// Empty when there are no pages, as the index then still stands at 0. The view points into the
// controller's own strings.
std::string_view Controller::selectedPage() const {
  return selected_ >= 0 && selected_ < static_cast<int>(pages_.size())
             ? std::string_view(pages_[static_cast<size_t>(selected_)])
             : std::string_view{};
}

int Controller::PageIndex(std::string_view page) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] == page) return static_cast<int>(i);
  return -1;
}

void Controller::SetSelectedPage(std::string_view page) {
  // An unknown page gives -1, which SetSelectedIndex ignores, so the current page stays.
  SetSelectedIndex(PageIndex(page));
}

}  // namespace toolkit
