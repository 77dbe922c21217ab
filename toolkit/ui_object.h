#pragma once

#include <any>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/bitmap.h"
#include "toolkit/canvas.h"
#include "toolkit/events.h"
#include "toolkit/geometry.h"
#include "toolkit/tween.h"

namespace toolkit {

class UiComponent;
class Controller;
class TextEngine;

// Everything a draw pass needs: the canvas, pixels per design unit, and services.
struct DrawContext {
  Canvas& canvas;
  float pixelScale = 1;
  TextEngine* text = nullptr;
  std::vector<Vertex> vertices;  // scratch buffers reused by every object
  std::vector<int> indices;
  int64_t frame = 0;  // the number of this draw pass: what was not drawn for a while can go
  // Something drawn in this pass will look different in a later one without any change to the
  // tree (a picture still being made, an animation drawn from the clock): a drawing that holds it
  // is not kept for the next frame.
  bool provisional = false;
};

// How a child follows its parent's size changes.
enum class RelationX { Left, Center, Right, Width };
enum class RelationY { Top, Middle, Bottom, Height };

// How an object takes part in right-to-left layout (see UiObject::mirrored).
enum class Mirror : uint8_t {
  Inherit,  // as its parent
  Root,     // its children are laid out mirrored while the language reads right to left
  Off,      // it and everything in it stand as in left-to-right
};

// A child's look on each page of one controller.
struct Gear {
  std::string controller;
  std::vector<std::optional<bool>> visible;
  std::vector<std::optional<Vec2>> xy;
  std::vector<std::optional<Color>> color;
  std::vector<std::optional<std::string>> text;
  std::vector<std::optional<std::string>> icon;
};

// A node of the UI tree. Position (x, y) is the top-left corner of the unscaled box in the
// parent's coordinates; scale and rotation turn around the pivot. Objects are shared: a parent
// holds its children, and code may keep pointers to objects it needs. A disposed object has left
// the tree for good.
class UiObject : public std::enable_shared_from_this<UiObject> {
 public:
  UiObject();
  virtual ~UiObject();
  UiObject(const UiObject&) = delete;
  UiObject& operator=(const UiObject&) = delete;

  virtual std::string_view typeName() const { return "object"; }

  std::string name;
  std::any data;        // whatever the owner attaches
  std::string textKey;  // the localisation key of the text (or title) from the package, if any

  float x() const { return x_; }
  float y() const { return y_; }
  Vec2 xy() const { return {x_, y_}; }
  void SetXY(float x, float y);
  void SetXY(Vec2 p) { SetXY(p.x, p.y); }
  float width() const { return w_; }
  float height() const { return h_; }
  virtual void SetSize(float w, float h);
  Vec2 pivot() const { return pivot_; }
  // With `asAnchor`, the position (x, y) is where the pivot stands instead of the top-left corner.
  void SetPivot(float px, float py, bool asAnchor = false);
  Vec2 scale() const { return {scaleX_, scaleY_}; }
  void SetScale(float sx, float sy);
  float rotation() const { return rotation_; }
  void SetRotation(float degrees);
  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  bool visible() const { return visible_; }
  void SetVisible(bool v);
  bool touchable() const { return touchable_; }
  void SetTouchable(bool t) { touchable_ = t; }
  bool grayed() const { return grayed_; }
  virtual void SetGrayed(bool g) {
    if (g == grayed_) return;
    grayed_ = g;
    Edited();
  }
  bool draggable = false;
  // The drawing layer: among its siblings an object of a higher layer stays above (drawn after,
  // touched before) every object of a lower one, whatever order they were added in. 0 by default.
  int layer() const { return layer_; }
  void SetLayer(int layer);

  // The text and icon of the object, where it has them (texts, buttons, labels, loaders).
  virtual std::string text() const { return {}; }
  virtual void SetText(std::string_view) {}
  virtual std::string icon() const { return {}; }
  virtual void SetIcon(std::string_view) {}
  virtual std::optional<Color> color() const { return std::nullopt; }
  virtual void SetColor(Color) {}

  UiComponent* parent() const { return parent_; }
  UiComponent* root() const;  // the topmost ancestor (the UI root when the object is on screen)
  bool isDisposed() const { return disposed_; }
  // Removes the object from its parent and ends its tweens and those of its children.
  virtual void Dispose();
  void RemoveFromParent();
  // Visible, and every ancestor too.
  bool onStage() const;
  bool shown() const;

  // This object's transform into its parent, and from it into root coordinates (with the mirrored
  // position, when it is mirrored).
  Matrix LocalMatrix() const;
  Matrix GlobalMatrix() const;
  Vec2 LocalToGlobal(Vec2 p) const { return GlobalMatrix().Apply(p); }
  Vec2 GlobalToLocal(Vec2 p) const { return GlobalMatrix().Inverse().Apply(p); }
  // The bounding box in root coordinates.
  Rect GlobalRect() const;

  EventListener& on(EventType type);
  EventListener& onClick() { return on(EventType::Click); }
  EventListener& onTouchBegin() { return on(EventType::TouchBegin); }
  EventListener& onTouchMove() { return on(EventType::TouchMove); }
  EventListener& onTouchEnd() { return on(EventType::TouchEnd); }
  bool HasListener(EventType type) const {
    return listeners_ && !(*listeners_)[static_cast<size_t>(type)].empty();
  }

  // Tweens of this object's properties; they end when the object is disposed.
  Tweener& TweenMove(Vec2 to, float duration);
  Tweener& TweenScale(Vec2 to, float duration);
  Tweener& TweenRotate(float to, float duration);
  Tweener& TweenFade(float to, float duration);

  // Right-to-left layout. Below an object marked Mirror::Root (a window's view), while the
  // language reads right to left (UiServices::rightToLeft), every object stands where its mirror
  // image across its parent's width would: rows read from the right, a label and its number swap
  // sides. Only positions are mirrored: pictures, texts and numbers are drawn as they are, and a
  // text swaps its left and right alignment. An object marked Mirror::Off (a board, a number drawn
  // digit by digit) keeps, with everything in it, its left-to-right layout.
  Mirror mirror = Mirror::Inherit;
  // Whether this object's position is mirrored in its parent now.
  bool mirrored() const;
  // The position (x, y) at which the point `local` of this object stands at `inParent`, a point of
  // its parent's own coordinates (such as parent->GlobalToLocal(global)), mirrored or not.
  Vec2 XYPlacing(Vec2 inParent, Vec2 local = {0, 0}) const;

  // Relations and gears, from the package.
  RelationX relationX = RelationX::Left;
  RelationY relationY = RelationY::Top;
  std::vector<Gear> gears;
  void ApplyGears(const Controller& controller);

  // The topmost object under `p` (this object's local coordinates) that catches touches.
  virtual UiObject* HitTest(Vec2 p);
  // Draws the object with `world` (its transform into pixels), the alpha and the grey of its
  // ancestors.
  virtual void Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const;
  // Per-frame work of animated objects (lists scrolling, hosted effects).
  virtual void Advance(float dt);
  // Whether Advance has nothing to do until the object is told otherwise (a picture without a
  // shine, a component whose children are all still): a still subtree is not walked each frame.
  virtual bool Still() const { return true; }

 protected:
  // Called after the size changed by `dw`, `dh`.
  virtual void OnSizeChanged(float dw, float dh);
  // Tells the ancestors that this object may no longer be still: they walk it again next frame.
  void Stir();
  // Tells the ancestors that what this object draws changed: a drawing they keep is stale. Every
  // change to what an object looks like goes through here.
  void Edited();

  float x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  Vec2 pivot_;
  bool pivotAsAnchor_ = false;
  float scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
  int layer_ = 0;
  bool visible_ = true, touchable_ = true, grayed_ = false;

 private:
  friend class UiComponent;
  UiComponent* parent_ = nullptr;
  // The object's index among the children of a parent that keeps its drawing, as of the last
  // change to those children: where the parent looks for the block of a child that changed.
  mutable uint32_t keptSlot_ = 0;
  bool disposed_ = false;
  // Made when the first listener is asked for: most objects (the parts of a board's cells) have
  // none.
  std::unique_ptr<std::array<EventListener, static_cast<size_t>(EventType::kCount)>> listeners_;
};

using UiObjectPtr = std::shared_ptr<UiObject>;

// Draws a textured or coloured quad of `size` design units under `world`.
void DrawQuad(DrawContext& ctx, const Matrix& world, Rect local, const Bitmap* bitmap, Rect uv, Color color);

// Colour helpers: "#RRGGBB" or "#RRGGBBAA"; nullopt when malformed.
std::optional<Color> ParseColor(std::string_view text);
Color WithAlpha(Color c, float alpha);
Color Gray(Color c);

}  // namespace toolkit
