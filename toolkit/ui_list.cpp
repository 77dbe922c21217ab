/*
 * Lays out, scrolls and recycles a list's items. Touch handlers and the inertia in Advance both
 * move the list through SetScrollPos, which clamps the position and then places the children:
 * LayoutItems for a plain list, UpdateVirtual for a virtual one. Children sit at their slot minus
 * scroll_, so any change of scroll, size or count must be followed by one of those two passes. In
 * a virtual list count_ is the data size, while alive_ pairs the few live children with their
 * indices and must stay parallel to children_. Items that leave go to pool_, and GetFromPool hands
 * them out again before a new one is made.
 */
#include "toolkit/ui_list.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"

namespace toolkit {
namespace {
constexpr float kDragThreshold = 12;  // design units a press moves before it scrolls
constexpr int kExtraRows = 0;         // rows alive beyond the ones (partly) in view
// Items a virtual list keeps alive at most: far more than any screen shows, far fewer than a list
// of tiny items in a huge view would otherwise make.
constexpr int kMaxAliveItems = 1000;
}  // namespace

std::shared_ptr<UiList> UiList::Create() {
  return std::make_shared<UiList>();
}

UiList::UiList() {
  opaque = true;
  clip = true;
  // A press only records where it began and stops any inertia. scrollable is read here alone,
  // since the move handler ignores anything without a recorded press.
  onTouchBegin().Add([this](EventContext& e) {
    if (!scrollable) return;
    const Vec2 local = GlobalToLocal(e.pos);
    pressed_ = true;
    dragging_ = false;
    velocity_ = 0;
    pressAxis_ = lastAxis_ = Vertical() ? local.y : local.x;
    pressScroll_ = scroll_;
  });
  onTouchMove().Add([this](EventContext& e) {
    if (!pressed_) return;
    const Vec2 local = GlobalToLocal(e.pos);
    const float axis = Vertical() ? local.y : local.x;
    // Small movements still count as a click. Past the threshold the press becomes a drag for
    // good, and the pending click is cancelled so that releasing does not also activate an item.
    if (!dragging_ && std::fabs(axis - pressAxis_) > kDragThreshold) {
      dragging_ = true;
      if (UiRoot* r = UiRoot::Inst()) r->CancelClick();
    }
    if (dragging_) {
      // Half the old speed plus half the new one: from rest, a move of 4 units gives 4 * 0.5 * 60
      // = 120.
      velocity_ = velocity_ * 0.5f + (lastAxis_ - axis) * 0.5f * 60.0f;  // units a second, smoothed
      // Measured from the press point rather than added up move by move, so clamping at an end
      // leaves no drift: pressed at 300 with scroll 100, a finger now at 260 gives 140.
      SetScrollPos(pressScroll_ - (axis - pressAxis_));
    }
    lastAxis_ = axis;
  });
  // After a drag velocity_ is left as it is, and Advance carries the list on from it.
  onTouchEnd().Add([this](EventContext&) {
    pressed_ = false;
    if (!dragging_) velocity_ = 0;
    dragging_ = false;
  });
  onClick().Add([this](EventContext& e) {
    if (onClickItem.empty()) return;
    // The item the click started in, or the item under the point (items need not catch touches).
    UiObject* hit = nullptr;
    // Climbs from the object hit to the ancestor that is a direct child of this list, which is the
    // item itself.
    for (UiObject* o = e.initiator; o && !hit; o = o->parent())
      if (o->parent() == this) hit = o;
    if (!hit) {
      const Vec2 local = GlobalToLocal(e.pos);
      // There is no early exit: where items overlap the later child wins, as it is the one drawn
      // on top.
      for (const auto& c : children_)
        if (local.x >= c->x() && local.y >= c->y() && local.x < c->x() + c->width() &&
            local.y < c->y() + c->height())
          hit = c.get();
    }
    if (!hit) return;
    // Works on a copy, so other listeners of the original click still see its own sender and
    // initiator.
    EventContext item = e;
    item.sender = this;
    item.initiator = hit;
    onClickItem.Call(item);
  });
}

// The count is taken before the children go to the pool, since removing them would leave nothing
// to count. There is no way back to a plain list.
void UiList::SetVirtual() {
  if (virtual_) return;
  count_ = numChildren();
  RemoveChildrenToPool();
  virtual_ = true;
  UpdateVirtual();
}

UiObjectPtr UiList::MakeItem() {
  if (defaultItem.empty()) return nullptr;
  return UiPackage::CreateObjectFromURL(defaultItem);
}

// A reused item only has its visibility restored; everything else is as its last use left it, so a
// renderer must set all that it varies. Returns null when the pool is empty and no item can be
// made.
UiObjectPtr UiList::GetFromPool() {
  if (!pool_.empty()) {
    UiObjectPtr item = std::move(pool_.back());
    pool_.pop_back();
    item->SetVisible(true);
    return item;
  }
  return MakeItem();
}

void UiList::ReturnToPool(UiObjectPtr item) {
  if (item) pool_.push_back(std::move(item));
}

UiObject* UiList::AddItemFromPool() {
  UiObjectPtr item = GetFromPool();
  if (!item) return nullptr;
  UiObject* raw = AddChild(std::move(item));
  LayoutItems();
  return raw;
}

void UiList::RemoveChildrenToPool() {
  while (numChildren() > 0) {
    // Holds a reference of its own, so the item outlives its removal from the parent.
    UiObjectPtr item = children_.back();
    RemoveChild(item.get());
    ReturnToPool(std::move(item));
  }
  alive_.clear();
}

// Takes one item from the pool to measure it and puts it back. The size is kept from then on, and
// virtual and Flow layouts treat every item as that large. Without an item to measure, a row 40
// units high and as wide as the list stands in.
Vec2 UiList::ItemSize() {
  if (!itemSize_) {
    UiObjectPtr probe = GetFromPool();
    itemSize_ = probe ? Vec2{probe->width(), probe->height()} : Vec2{w_, 40};
    ReturnToPool(std::move(probe));
  }
  return *itemSize_;
}

int UiList::Columns() {
  if (layout != ListLayout::Flow) return 1;
  const Vec2 s = ItemSize();
  // The last column needs no gap after it, hence the extra columnGap: width 320, items of 100 and
  // a gap of 10 give 330 / 110 = 3 columns. Clamping before the cast keeps a huge quotient within
  // int.
  const float fit = (w_ + columnGap) / std::max(1.0f, s.x + columnGap);
  return static_cast<int>(std::clamp(fit, 1.0f, static_cast<float>(kMaxAliveItems)));
}

Vec2 UiList::SlotPosition(int index) {
  const Vec2 s = ItemSize();
  switch (layout) {
    case ListLayout::Column:
      return {0, static_cast<float>(index) * (s.y + gap)};
    case ListLayout::Row:
      return {static_cast<float>(index) * (s.x + gap), 0};
    case ListLayout::Flow: {
      const int cols = Columns();
      return {static_cast<float>(index % cols) * (s.x + columnGap),
              static_cast<float>(index / cols) * (s.y + gap)};
    }
  }
  return {};
}

float UiList::ContentLength() {
  if (virtual_) {
    if (count_ == 0) return 0;
    const Vec2 s = ItemSize();
    // Rounds up to whole lines: 10 items in 3 columns make 12 / 3 = 4 lines.
    const int lines = (count_ + Columns() - 1) / Columns();
    return static_cast<float>(lines) * ((Vertical() ? s.y : s.x) + gap) - gap;
  }
  float length = 0;
  for (const auto& c : children_) length += (Vertical() ? c->height() : c->width()) + gap;
  return children_.empty() ? 0 : length - gap;
}

// Zero when the content is shorter than the view. The cast is needed because measuring may create
// an item and store its size.
float UiList::maxScroll() const {
  return std::max(0.0f, const_cast<UiList*>(this)->ContentLength() - (Vertical() ? h_ : w_));
}

void UiList::SetScrollPos(float pos) {
  scroll_ = std::clamp(pos, 0.0f, maxScroll());
  if (virtual_)
    UpdateVirtual();
  else
    LayoutItems();
}

void UiList::LayoutItems() {
  if (virtual_) return;
  float pos = -scroll_;
  int i = 0;
  for (const auto& c : children_) {
    if (layout == ListLayout::Flow) {
      const Vec2 slot = SlotPosition(i++);
      c->SetXY(slot.x, slot.y - scroll_);
      continue;
    }
    if (Vertical()) {
      c->SetXY(0, pos);
      pos += c->height() + gap;
    } else {
      c->SetXY(pos, 0);
      pos += c->width() + gap;
    }
  }
}

void UiList::UpdateVirtual() {
  if (!virtual_) return;
  const Vec2 s = ItemSize();
  const float lineLength = (Vertical() ? s.y : s.x) + gap;
  const int cols = Columns();
  const float view = Vertical() ? h_ : w_;
  // Lines and indices in 64 bits: a huge view of tiny items must not overflow.
  const auto lineAt = [&](float pos) {
    return static_cast<int64_t>(
        std::clamp(pos / std::max(1.0f, lineLength), 0.0f, static_cast<float>(count_)));
  };
  const int64_t firstLine = std::max<int64_t>(0, lineAt(scroll_) - kExtraRows);
  const int64_t lastLine = lineAt(scroll_ + view) + kExtraRows;
  const int first = static_cast<int>(std::min<int64_t>(firstLine * cols, count_));
  const int last = static_cast<int>(std::min<int64_t>(
      {int64_t{count_} - 1, (lastLine + 1) * cols - 1, int64_t{first} + kMaxAliveItems - 1}));
  // Items that left the view go back to the pool.
  size_t kept = 0;
  // Compacts alive_ in place, keeping the order of the survivors.
  for (size_t k = 0; k < alive_.size(); ++k) {
    auto [index, item] = alive_[k];
    if (index < first || index > last) {
      UiObjectPtr keep = item->shared_from_this();
      RemoveChild(item);
      ReturnToPool(std::move(keep));
    } else {
      alive_[kept++] = alive_[k];
    }
  }
  alive_.resize(kept);
  // Items that came into view; alive_ stays sorted by index, and so do the children: an item that
  // reaches into its neighbour's slot (a level map's road bend) is drawn under the later item,
  // whichever way the list was scrolled.
  size_t k = 0;
  // k is the place in alive_ and among the children alike, so a new item is inserted at the same k
  // in both.
  for (int i = first; i <= last; ++i) {
    while (k < alive_.size() && alive_[k].first < i) ++k;
    UiObject* item = k < alive_.size() && alive_[k].first == i ? alive_[k].second : nullptr;
    const bool fresh = !item;
    if (fresh) {
      UiObjectPtr made = GetFromPool();
      if (!made) continue;
      item = AddChildAt(std::move(made), static_cast<int>(k));
      alive_.insert(alive_.begin() + static_cast<long>(k), {i, item});
    }
    const Vec2 p = SlotPosition(i);
    item->SetXY(Vertical() ? p.x : p.x - scroll_, Vertical() ? p.y - scroll_ : p.y);
    // Only items new to their index are rendered; those that stayed in view keep their content
    // until RefreshVirtualList.
    if (fresh && itemRenderer) itemRenderer(i, item);
  }
}

void UiList::SetNumItems(int n) {
  n = std::max(0, n);
  if (virtual_) {
    count_ = n;
    // Recycles every live item, so that UpdateVirtual sees them all as new and renders them with
    // the new data.
    for (auto& [i, item] : alive_) {
      UiObjectPtr keep = item->shared_from_this();
      RemoveChild(item);
      ReturnToPool(std::move(keep));
    }
    alive_.clear();
    scroll_ = std::clamp(scroll_, 0.0f, maxScroll());
    UpdateVirtual();
    return;
  }
  while (numChildren() > n) {
    UiObjectPtr item = children_.back();
    RemoveChild(item.get());
    ReturnToPool(std::move(item));
  }
  while (numChildren() < n) {
    UiObjectPtr item = GetFromPool();
    // Without an item to add the count would never reach n, and the loop would not end.
    if (!item) break;
    AddChild(std::move(item));
  }
  LayoutItems();
  if (itemRenderer)
    for (int i = 0; i < numChildren(); ++i) itemRenderer(i, GetChildAt(i));
  // Placed a second time because a renderer may have changed the size of its item.
  LayoutItems();
}

void UiList::RefreshVirtualList() {
  if (!itemRenderer) return;
  if (virtual_) {
    for (auto& [i, item] : alive_) itemRenderer(i, item);
  } else {
    for (int i = 0; i < numChildren(); ++i) itemRenderer(i, GetChildAt(i));
  }
}

// Scrolls by the least that is needed: an item at 300 of length 50 in a view of 200 at scroll 0
// moves the list to 150.
void UiList::ScrollToView(int index) {
  if (index < 0 || index >= numItems()) return;
  float start, length;
  if (virtual_) {
    const Vec2 p = SlotPosition(index), s = ItemSize();
    start = Vertical() ? p.y : p.x;
    length = Vertical() ? s.y : s.x;
  } else {
    UiObject* item = GetChildAt(index);
    // A plain item's position already has the scroll taken off, so it is added back.
    start = (Vertical() ? item->y() : item->x()) + scroll_;
    length = Vertical() ? item->height() : item->width();
  }
  const float view = Vertical() ? h_ : w_;
  if (start < scroll_)
    SetScrollPos(start);
  else if (start + length > scroll_ + view)
    SetScrollPos(start + length - view);
}

UiObject* UiList::GetItem(int index) {
  if (index < 0 || index >= numItems()) return nullptr;
  ScrollToView(index);
  if (!virtual_) return GetChildAt(index);
  for (const auto& [i, item] : alive_)
    if (i == index) return item;
  return nullptr;
}

int UiList::IndexOf(const UiObject* item) const {
  if (!virtual_) return GetChildIndex(item);
  for (const auto& [i, o] : alive_)
    if (o == item) return i;
  return -1;
}

void UiList::SetSize(float w, float h) {
  // The base stores the new size first, since both layout passes read it.
  UiObject::SetSize(w, h);
  if (virtual_)
    UpdateVirtual();
  else
    LayoutItems();
}

void UiList::Advance(float dt) {
  UiComponent::Advance(dt);
  if (pressed_ || std::fabs(velocity_) < 1) return;
  SetScrollPos(scroll_ + velocity_ * dt);
  // The factor depends on elapsed time, not on frames: two steps of half a second slow the list as
  // much as one of a whole second, to 5% of its speed.
  velocity_ *= std::pow(0.05f, dt);  // inertia fades within about a second
  if (scroll_ <= 0 || scroll_ >= maxScroll()) velocity_ = 0;
}

}  // namespace toolkit
