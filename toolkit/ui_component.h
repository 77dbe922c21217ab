#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/transition.h"
#include "toolkit/ui_object.h"

namespace toolkit {

class Controller;
class Transition;

// A piece that a window's code needs is missing from its package, or is of another kind: the
// window that asked for it cannot be built (it is logged and not opened); the game goes on.
class MissingPiece : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// An object with children, controllers and transitions. Children are drawn in order, the last on
// top, and hit-tested from the top down.
class UiComponent : public UiObject {
 public:
  static std::shared_ptr<UiComponent> Create();
  UiComponent();
  ~UiComponent() override;
  std::string_view typeName() const override { return "component"; }

  // Children. A child added to another parent leaves its old one.
  UiObject* AddChild(UiObjectPtr child);
  UiObject* AddChildAt(UiObjectPtr child, int index);
  void RemoveChild(UiObject* child, bool dispose = false);
  void RemoveChildren(bool dispose = false);
  void SetChildIndex(UiObject* child, int index);
  int GetChildIndex(const UiObject* child) const;
  int numChildren() const { return static_cast<int>(children_.size()); }
  UiObject* GetChildAt(int index) const;
  // The first direct child called `name`, or null.
  UiObject* GetChild(std::string_view name) const;
  // As GetChild, but a missing child is a fault of the package: throws MissingPiece naming it.
  UiObject* RequireChild(std::string_view name) const;
  template <class T>
  T* GetChildAs(std::string_view name) const {
    return dynamic_cast<T*>(GetChild(name));
  }
  template <class T>
  T* RequireChildAs(std::string_view name) const;
  // The first object called `name` anywhere below, depth first, shown objects before hidden ones.
  UiObject* FindDescendant(std::string_view name) const;
  const std::vector<UiObjectPtr>& children() const { return children_; }
  // Moves the child at `index` as little as needed to stand among the children of its layer.
  void KeepLayerOrder(int index);

  Controller* GetController(std::string_view name) const;
  Controller* AddController(std::unique_ptr<Controller> c);
  const std::vector<std::unique_ptr<Controller>>& controllers() const { return controllers_; }
  Transition* GetTransition(std::string_view name) const;
  Transition* AddTransition(std::unique_ptr<Transition> t);

  // Whether the component's own rectangle catches touches (otherwise only its children do).
  bool opaque = false;
  // Whether children are clipped to the component's rectangle.
  bool clip = false;
  // Whether the drawing of the children is kept and drawn again as it is while nothing below
  // changes and the component is drawn where it was (a layer of many objects that mostly stand
  // still, such as the cells of a board): the objects are not walked frame after frame.
  void SetKeepDrawing(bool on);

  void SetGrayed(bool g) override;
  void Dispose() override;
  UiObject* HitTest(Vec2 p) override;
  void Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const override;
  // Advances the children, unless every one of them was still when last walked and nothing was
  // added below since (the resting cells of a large board are not walked frame after frame).
  void Advance(float dt) override;
  bool Still() const override { return settled_; }

 protected:
  void OnSizeChanged(float dw, float dh) override;
  void DrawChildren(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const;
  // As DrawChildren, from the child at `first` on (those below it are hidden by it).
  void DrawChildrenFrom(DrawContext& ctx, const Matrix& world, float alpha, bool grayed, size_t first) const;
  // The children [first, end) without the clip.
  void DrawRange(DrawContext& ctx, const Matrix& world, float alpha, bool grayed, size_t first,
                 size_t end) const;
  void PushClipOf(DrawContext& ctx, const Matrix& world) const;

  friend class UiObject;  // its Stir unsettles the ancestors, its Edited makes the kept drawing stale
  bool settled_ = false;  // every child was still when last walked, and none was added since
  uint64_t stirs_ = 0;    // counts the stirs from below, so that one during a walk is not lost

 private:
  // The children drawn through the drawing kept: the children in blocks, each block recorded
  // afresh when a child of it changed.
  void DrawKept(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const;
  // What the child `child` draws changed (or the children changed, when null).
  void KeptStale(const UiObject* child);
  struct Kept;
  std::unique_ptr<Kept> kept_;  // while the drawing is kept

 protected:
  std::vector<UiObjectPtr> children_;
  std::vector<std::unique_ptr<Controller>> controllers_;
  std::vector<std::unique_ptr<Transition>> transitions_;
};

template <class T>
T* UiComponent::RequireChildAs(std::string_view name) const {
  T* child = dynamic_cast<T*>(RequireChild(name));
  if (!child) throw MissingPiece("child " + std::string(name) + " of " + this->name + " has the wrong type");
  return child;
}

using UiComponentPtr = std::shared_ptr<UiComponent>;

// Pages that change the look of a component's children.
class Controller {
 public:
  Controller(std::string name, std::vector<std::string> pages)
      : name_(std::move(name)), pages_(std::move(pages)) {}

  const std::string& name() const { return name_; }
  const std::vector<std::string>& pages() const { return pages_; }
  int selectedIndex() const { return selected_; }
  // Changing the page applies the children's gears and tells the Changed listeners.
  void SetSelectedIndex(int index);
  std::string_view selectedPage() const;
  void SetSelectedPage(std::string_view page);
  int PageIndex(std::string_view page) const;

  EventListener onChanged;

 private:
  friend class UiComponent;
  std::string name_;
  std::vector<std::string> pages_;
  int selected_ = 0;
  UiComponent* owner_ = nullptr;
};

}  // namespace toolkit
