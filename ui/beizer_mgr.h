#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vec2.h"
#include "frame/mgr.h"
#include "frame/msg.h"
#include "frame/msg_handler.h"
#include "frame/pool.h"

namespace toolkit {
class UiComponent;
class UiImage;
class UiObject;
}  // namespace toolkit

// One reward flight: an icon on a quadratic Bezier curve of ten samples from a point to a counter.
// Pooled: its icon ("iconfly_Nolight" of "UtilsPkg") is made on its first launch, kept under the
// UI root on the coin layer (AppParam::CoinTopLayer_, above the windows), and parked off-screen
// between flights.
class Beizer final : public IPoolable {
 public:
  static constexpr float Speed = 0.9f;  // UI units a millisecond
  static constexpr int kSamples = 10;

  // A flight from `start` to `end` (root coordinates) bent `bend` units to the side, shown after
  // `delayMs`; `done` runs when it lands; `img` (may be null) pulses then. An empty `url` flies the
  // coin.
  static Beizer* Spawn(engine::Vec2 start, engine::Vec2 end, CallBack done, float delayMs, float bend,
                       toolkit::UiObject* img, float scale, std::string_view url);
  // Moves the flight on by `dt` milliseconds; true when it is over.
  bool Advance(float dt);
  void Reset() override;
  ~Beizer() override;

  std::array<engine::Vec2, kSamples> Points_{};
  bool HasPoints_ = false;  // false when the flight is over
  std::shared_ptr<toolkit::UiComponent> Go_;
  CallBack Done_;
  int PointIdx_ = 0;
  float Delay_ = 0;  // ms before the icon shows; the flight waits while it is 0 or more
  // The counter icon to pulse on arrival. Held weakly: a counter that went away meanwhile is not
  // pulsed.
  std::weak_ptr<toolkit::UiObject> Img_;
  float Scale_ = 1;
  std::string URL_;
  engine::Vec2 Pos_;  // where the icon stands

 private:
  void Launch();
};

// The reward flights: PlayLoopBeizer sends a stream of icons on one curve, PlayBeizer a spray of
// them; each landing pulses the counter icon, vibrates briefly and plays the coin (or item)
// sound, and only the last flight of a stream carries the caller's callback (which, for coins,
// credits them).
class BeizerMgr final : public MsgHandlerBase, public IMgr, public IUpdatable {
 public:
  void InitMgr() override;
  void OnUpdate(int tick) override;
  const std::vector<Beizer*>& flights() const { return Flights_; }

 private:
  IMsgResult* OnPlayLoopBeizer(IMsg* msg);
  IMsgResult* OnPlayBeizer(IMsg* msg);
  static void Landed(const Beizer& flight);

  std::vector<Beizer*> Flights_;  // borrowed from the pool until they land
  int FlightCount_ = 20;
};

// Layers and shuffles.
namespace LayerUtil {
// Puts `object` and everything below it on `layer` (children first, then the object).
void SetLayer(toolkit::UiObject* object, int layer);
// A random permutation of 0 .. n - 1, drawn from the engine's generator. The list is shared and
// overwritten by the next call.
const std::vector<int>& Shuffle(int n);
}  // namespace LayerUtil

// The shine of a button: a band that sweeps across an image now and then.
class GradientMgr final : public IMgr {
 public:
  void InitMgr() override {}
  // Only on a phone whose system version is above 23 (older ones do not draw it well); elsewhere
  // the image stays as it is.
  static void SetFlash(toolkit::UiImage* image, int angle, float width, float loopTime, int interval);
};
