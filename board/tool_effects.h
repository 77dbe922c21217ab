#pragma once

#include <functional>
#include <memory>

#include "engine/vec2.h"
#include "frame/pool.h"
#include "toolkit/ui_component.h"

// The board's one-shot UI effects of the blasts, the tools and the bonuses' sparks. Each is
// pooled: its component comes from the package "Dadad" on first use and is kept; a start puts it
// on the UI root at a global point, scaled like the board, and plays it; when it is done it goes
// back to its pool by itself, running the board's callback at the moment the effect names.
class BoardFx : public IPoolable {
 public:
  ~BoardFx() override;
  // Hides the component, stops what it plays and drops the callback: an effect returned early
  // (the board was cleared) calls nothing.
  void Reset() override;

  // The view that started the effect hears that it is over (it keeps the effects on screen).
  std::function<void(BoardFx*)> Ended_;

 protected:
  virtual const char* ComponentName() const = 0;
  // Plays the start's sound and puts the component on the UI root with its centre at `pos`,
  // visible, at `scale`. Without its component (said once a run) nothing shows and false comes
  // back: the effect then keeps its times with DoneAfter, so the rules it times go on.
  bool Show(engine::Vec2 pos, float scale, const char* sound = "木块爆炸-闪电");
  // Done after `seconds` of UI time, unless the effect is reset first.
  void DoneAfter(float seconds);
  // Back to the pool, then `Cb_` (the order the effects name).
  void Done();
  // Plays the transition `name` and is done when it ends (at once without it).
  void PlayToDone(const char* name);
  toolkit::Transition* Tran(const char* name) const;

  std::shared_ptr<toolkit::UiComponent> View_;
  std::function<void()> Cb_;
};

// How far the lines of a blast reach from its cell, in board units, to each side.
struct BlastSpan {
  float left = 0, right = 0, up = 0, down = 0;
};

// "_BoomX": the row (kind 0), column (1) or both-ways (2) sweep; kind 4 is the lightning, whose
// strike ("light") runs the callback when it ends, then sweeps both ways ("tran").
class UIXY final : public BoardFx {
 public:
  void Play(engine::Vec2 pos, int kind, float scale, BlastSpan span, std::function<void()> hit);

 protected:
  const char* ComponentName() const override { return "_BoomX"; }
};

// "_Boom3x3": the bomb; the callback runs when its animation ends.
class UIBoom3X3 final : public BoardFx {
 public:
  void Play(engine::Vec2 pos, float scale, std::function<void()> hit);

 protected:
  const char* ComponentName() const override { return "_Boom3x3"; }
};

// "_BoomChuiZi": the hammer; 0.5 s after its start the effect goes and the callback runs,
// whatever is left of the animation.
class UIBoomChuiZi final : public BoardFx {
 public:
  void Play(engine::Vec2 pos, float scale, std::function<void()> hit);

 protected:
  const char* ComponentName() const override { return "_BoomChuiZi"; }
};
