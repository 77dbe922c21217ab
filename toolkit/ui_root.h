#pragma once

#include <memory>
#include <vector>

#include "engine/game_object.h"
#include "toolkit/ui_component.h"

namespace toolkit {

// The root of the UI tree. Its size is the screen divided by the content scale (720 wide on a
// portrait phone); it turns touches into events and draws the tree.
class UiRoot : public UiComponent {
 public:
  // The root of the running UI, or null.
  static UiRoot* Inst();
  UiRoot();
  ~UiRoot() override;
  std::string_view typeName() const override { return "root"; }

  // Pixels per design unit; the root takes the screen's size in design units.
  void SetContentScale(float scale, int screenWidth, int screenHeight);
  float contentScale() const { return contentScale_; }

  // Touches in root (design) coordinates.
  void TouchBegin(Vec2 p, int id);
  void TouchMove(Vec2 p, int id);
  void TouchEnd(Vec2 p, int id);
  // The touch that is down will not end in a click (a list started scrolling).
  void CancelClick() { clickCancelled_ = true; }
  // What a touch at `p` would reach.
  UiObject* ObjectAt(Vec2 p);

  // Tweens, transitions and animated objects advance by `dt` seconds.
  void Update(float dt);
  // Draws the tree at `pixelScale` pixels per design unit, shifted by `offset` pixels.
  void Render(Canvas& canvas, float pixelScale, Vec2 offset);
  // Whether Render at `pixelScale` (unshifted) paints every pixel of a target of `width` x `height`
  // opaque: a window over the whole target with an opaque backdrop stands in it. Clearing such a
  // target first is wasted.
  bool PaintsWholeTarget(float pixelScale, int width, int height) const;

 private:
  void Bubble(EventType type, UiObject* from, Vec2 p, int id, UiObject* initiator = nullptr);

  float contentScale_ = 1;
  std::weak_ptr<UiObject> captured_;  // receives the moves and the end of the touch that is down
  std::weak_ptr<UiObject> dragged_;
  Vec2 downPos_, dragStartXY_;
  bool clickCancelled_ = false;
  bool dragging_ = false;
  std::vector<Vertex> vertices_;  // drawing scratch, kept from frame to frame
  std::vector<int> indices_;
  int64_t frames_ = 0;  // draw passes so far
};

// The UI's engine component: owns the root, feeds it the engine's touches and advances it every
// frame.
class Stage : public engine::Component {
 public:
  void Awake() override;
  void Update() override;
  ~Stage() override;
  UiRoot& root() { return *root_; }

 private:
  std::shared_ptr<UiRoot> root_;
};

}  // namespace toolkit
