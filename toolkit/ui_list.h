#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui_component.h"

namespace toolkit {

enum class ListLayout { Column, Row, Flow };

// A scrolling list of items made from one component. An item renderer fills item i for its index.
// A virtual list keeps only the items in view (and a few around) alive, so it serves thousands of
// rows; leaving items go to the list's item pool and come back for the next rows.
class UiList : public UiComponent {
 public:
  static std::shared_ptr<UiList> Create();
  UiList();
  std::string_view typeName() const override { return "list"; }

  std::function<void(int index, UiObject* item)> itemRenderer;
  std::string defaultItem;  // "ui://Package/Component"
  ListLayout layout = ListLayout::Column;
  float gap = 0;
  float columnGap = 0;
  bool scrollable = true;
  EventListener onClickItem;  // sender: the list; initiator: the item

  void SetVirtual();
  bool isVirtual() const { return virtual_; }
  int numItems() const { return virtual_ ? count_ : numChildren(); }
  // Creates or removes items to match `n` and renders each one.
  void SetNumItems(int n);
  // Renders every alive item again.
  void RefreshVirtualList();

  // The pool of items.
  UiObjectPtr GetFromPool();
  void ReturnToPool(UiObjectPtr item);
  UiObject* AddItemFromPool();
  void RemoveChildrenToPool();

  // Scrolling along the list's axis, in design units from the start.
  float scrollPos() const { return scroll_; }
  void SetScrollPos(float pos);
  float maxScroll() const;
  // Scrolls so that item `index` is fully in view.
  void ScrollToView(int index);
  // The alive item of `index`, scrolling it into view first (null when out of range).
  UiObject* GetItem(int index);
  // The data index of an alive item, or -1.
  int IndexOf(const UiObject* item) const;
  int aliveCount() const { return numChildren(); }

  void SetSize(float w, float h) override;
  void Advance(float dt) override;
  bool Still() const override { return false; }  // it may scroll on

 private:
  bool Vertical() const { return layout != ListLayout::Row; }
  Vec2 ItemSize();
  int Columns();
  Vec2 SlotPosition(int index);
  float ContentLength();
  void LayoutItems();
  void UpdateVirtual();
  UiObjectPtr MakeItem();

  bool virtual_ = false;
  int count_ = 0;
  float scroll_ = 0;
  float velocity_ = 0;
  std::vector<UiObjectPtr> pool_;
  std::vector<std::pair<int, UiObject*>> alive_;  // virtual lists: (data index, item), by index
  std::optional<Vec2> itemSize_;
  // Touch scrolling.
  bool dragging_ = false;
  bool pressed_ = false;
  float pressAxis_ = 0, pressScroll_ = 0, lastAxis_ = 0;
};

}  // namespace toolkit
