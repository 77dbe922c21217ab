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
  // Puts the component on the UI root with its centre at `pos`, visible, at `scale`, and plays
  // the start's sound.
  void Show(engine::Vec2 pos, float scale, const char* sound = "木块爆炸-闪电");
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

// "_SixFly": the bonuses' spark. To the collector it shines ("tran"), waits 0.7 s and flies there
// in 0.5 s; to a dot it pops ("t1") and flies at once in 0.5 s. The callback runs on arrival.
class UISix final : public BoardFx {
 public:
  void Play(engine::Vec2 from, engine::Vec2 to, bool toCollector, std::function<void()> landed);

 protected:
  const char* ComponentName() const override { return "_SixFly"; }
};
