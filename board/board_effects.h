#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "board/dadad_types.h"
#include "engine/vec2.h"
#include "frame/particle_effect.h"
#include "frame/pool.h"

class Timer;
namespace toolkit {
class Controller;
class ParticleContent;
class UiComponent;
class UiGraph;
}  // namespace toolkit

// The board's one-shot effects: particle bursts, tool animations and flying sparks. Each is pooled,
// started at a point in root coordinates, and goes back to its pool by itself when it is done;
// some call back at a fixed moment. They never touch the level's tables, and their randomness is
// the effects' own stream (EffectRandom), never the rules' generator.

// The burst of a removed dot, in the dot's colour: colour n plays "Effect/ClearBlockEff_<n-1>"
// (BallSys1 .. BallSys6). Back to the pool after 2 s.
class BallSys : public ParticleEffect {
 public:
  BallSys() : BallSys("Effect/ClearBlockEff_0") {}
  // The burst of colour 1..6 at `pos`; other colours burst in none.
  static void Play(int color, engine::Vec2 pos);

 protected:
  explicit BallSys(const char* asset) : ParticleEffect(asset, 2) {}
};
inline constexpr const char* kBurstAssets[] = {"Effect/ClearBlockEff_0", "Effect/ClearBlockEff_1",
                                               "Effect/ClearBlockEff_2", "Effect/ClearBlockEff_3",
                                               "Effect/ClearBlockEff_4", "Effect/ClearBlockEff_5"};
template <int Color>
class BallSysOf final : public BallSys {
 public:
  BallSysOf() : BallSys(kBurstAssets[Color - 1]) {}
};
using BallSys1 = BallSysOf<1>;
using BallSys2 = BallSysOf<2>;
using BallSys3 = BallSysOf<3>;
using BallSys4 = BallSysOf<4>;
using BallSys5 = BallSysOf<5>;
using BallSys6 = BallSysOf<6>;

// The debris of an obstacle that breaks: splinters of a box, flakes of a floor layer. Back to the
// pool after 2 s.
class UIStone : public ParticleEffect {
 public:
  UIStone() : UIStone("Effect/Stone") {}

 protected:
  explicit UIStone(const char* asset) : ParticleEffect(asset, 2) {}
};
class UIStone2 final : public UIStone {
 public:
  UIStone2() : UIStone("Effect/Stone2") {}
};
class UIWood final : public UIStone {
 public:
  UIWood() : UIStone("Effect/Wood") {}
};
class UIWood2 final : public UIStone {
 public:
  UIWood2() : UIStone("Effect/Wood2") {}
};

namespace BoxDebris {
// BOX -> UIWood, BOX2 -> UIWood2, CLOUD -> UIStone, CLOUD2 -> UIStone2; any other type plays nothing.
void PlayDebris(BOX_TYPE type, engine::Vec2 pos);
// The debris of a hit, by the cell's type before it: a box layer splinters as wood (the second
// layer of a double box as the second wood), a floor layer flakes as stone; other hits (ice,
// poison, a box that only loses its super layer) leave none. NONE when there is none.
BOX_TYPE DebrisOf(BOX_TYPE before);
}  // namespace BoxDebris

// The bomb's explosion, scaled uniformly by `scale` (the bomb asks 100: the file is written at
// 1/100 so that its numbers are design units). Back to the pool after 1 s.
class Bom final : public ParticleEffect {
 public:
  Bom() : ParticleEffect("Effect/Bom", 1) {}
  static void Get(engine::Vec2 pos, float scale);
};

// An effect made of a component of the "Dadad" package, created on first use (not touchable) and
// kept with the pooled object. Each start puts it on top of the UI root with the package's pivot of
// the component on the point, shows it and plays its transitions; Reset stops them, hides it and
// takes it off the root. When the package lacks the component (or a transition), that is logged
// once and nothing shows, but every callback still runs at its moment (a missing transition
// counts as ending in the next frame), so the rules an effect times go on.
class UiEffect : public IPoolable {
 public:
  ~UiEffect() override;
  void Reset() override;
  toolkit::UiComponent* view() const { return View_.get(); }

 protected:
  explicit UiEffect(const char* component) : Component_(component) {}
  // Builds the component on first use and shows it at `pos`; false when there is none.
  bool Show(engine::Vec2 pos);
  // Plays transition `name`; `done` (may be empty) runs when it ends.
  void Play(const char* name, std::function<void()> done);
  // Runs `step` after `seconds`, unless the effect is reset first.
  void After(float seconds, std::function<void()> step);
  void SetPage(toolkit::UiComponent* owner, const char* controller, int page);
  // Plays the tools' sound "木块爆炸-闪电", shows the effect at `pos` and keeps `callback`.
  void Begin(engine::Vec2 pos, std::function<void()> callback);
  // Sends the effect back to its pool, then runs what the caller asked to run then.
  void Finish();
  // Takes an effect of kind T from its pool and starts it with `args`.
  template <class T, class... Args>
  static void Launch(Args&&... args) {
    PoolMgr::Get<T>()->Start(std::forward<Args>(args)...);
  }
  static void Sound(const char* name);

  const char* Component_;
  std::shared_ptr<toolkit::UiComponent> View_;
  std::function<void()> Callback_;

 private:
  bool Build();
  bool Built_ = false;
};

// A spark whose "_Blank" child hosts "Effect/flareStar" at scale 5 with its trail; the sixth-dot
// and level-end sparks and the HUD's collection flights are made of it. Starting a flight clears
// the trail and switches it and the particles on; going back to the pool hides the component and
// switches them off.
class SparkEffect : public UiEffect {
 public:
  ~SparkEffect() override;
  void Reset() override;
  toolkit::ParticleContent* spark() const { return Spark_; }

 protected:
  using UiEffect::UiEffect;
  // Shows the component at `pos` with its spark burning.
  bool Ignite(engine::Vec2 pos);

 private:
  void BuildSpark();
  std::shared_ptr<toolkit::UiGraph> Host_;  // the graph the spark lives in (under "_Blank")
  toolkit::ParticleContent* Spark_ = nullptr;
  bool SparkBuilt_ = false;
};

// The sixth-dot and level-end sparks ("_SixFly"). Each flight plays "dots_骷髅生成" as it starts;
// its arrival sends it back to the pool, which then runs the arrival callback.
class UISix final : public SparkEffect {
 public:
  static constexpr float kWait = 0.7f, kFlight = 0.5f;
  UISix() : SparkEffect("_SixFly") {}
  void Reset() override;
  // To the collector: "tran" plays at the start, the spark waits 0.7 s and then flies straight to
  // `end` in 0.5 s.
  static void ToCollector(engine::Vec2 start, engine::Vec2 end, std::function<void()> arrived);
  // To a dot: "t1" plays and the spark flies straight to `end` in 0.5 s at once.
  static void ToDot(engine::Vec2 start, engine::Vec2 end, std::function<void()> arrived);

 private:
  void Fly(engine::Vec2 start, engine::Vec2 end, const char* transition, float wait,
           std::function<void()> arrived);
  void Move();
  engine::Vec2 End_;
};

// The HUD's collection flight ("_UIItemCollect"): the collected thing flies on a curve of ten
// samples to its goal, on a 16 ms timer, 14.4 units a tick; within 100 x scale units of the end it
// shrinks toward scale 1. At the end the effect goes back to the pool, which runs the end callback.
class UIFly final : public SparkEffect {
 public:
  static constexpr float kStepPerTick = 0.9f * 16;
  UIFly() : SparkEffect("_UIItemCollect") {}
  ~UIFly() override;
  void Reset() override;
  // `mode` chooses the look (a DADAD_STATUS value; another keeps the last look), `color` the dot
  // icon of FALL and COLLECT flights. The flight waits `delayMs` before it shows.
  static void Play(int mode, int color, engine::Vec2 start, engine::Vec2 end, std::function<void()> done,
                   int delayMs = 100, float bend = 150, float scale = 1);
  void Start(int mode, int color, engine::Vec2 start, engine::Vec2 end, std::function<void()> done,
             int delayMs, float bend, float scale);

  const std::array<engine::Vec2, 10>& points() const { return Points_; }
  int pointIndex() const { return PointIdx_; }

 private:
  void Look(int mode, int color);
  void Tick();

  std::array<engine::Vec2, 10> Points_{};
  int PointIdx_ = 0;
  float Delay_ = 0;
  float Scale_ = 1;
  engine::Vec2 Pos_;
  bool Flying_ = false;
  std::shared_ptr<Timer> Timer_;
};

// Text helpers of the HUD and several windows, and the win's fireworks.
namespace DadadUtil {
// "00:00" for 0 or less; else minutes:seconds, both of at least two digits (65 -> 01:05,
// 3600 -> 60:00).
std::string FormatTime(int seconds);
// Rich-text markup: colour only with a negative size, else size and colour.
std::string ColorText(std::string_view text, std::string_view color, int size);
// "1010-烟花声音" and the two halves of the fireworks, from the left and the right edge of the
// screen, 500 units below its top.
void PlayVictory();
}  // namespace DadadUtil
