/*
 * Flies reward icons along curves, and holds small helpers for layers, shuffling and the button
 * shine. A message makes BeizerMgr spawn pooled flights into Flights_; OnUpdate then advances each
 * of them once a frame. A flight waits out its delay, shows its icon, walks its samples and runs
 * its callback; after that the manager plays the landing effects and returns it to the pool. The
 * icon object stays with the pooled flight and is used again.
 */
#include "ui/beizer_mgr.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/app_param.h"
#include "frame/isdk_utils.h"
#include "frame/msg_result.h"
#include "frame/msg_sender.h"
#include "frame/particle_effect.h"
#include "toolkit/curve.h"
#include "toolkit/tween.h"
#include "toolkit/ui_component.h"
#include "toolkit/ui_image.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"

using namespace toolkit;

namespace {

constexpr engine::Vec2 kParked{-5000, -5000};

}  // namespace

// Beizer ------------------------------------------------------------------------------------------

Beizer::~Beizer() {
  if (Go_) Go_->Dispose();
}

Beizer* Beizer::Spawn(engine::Vec2 start, engine::Vec2 end, CallBack done, float delayMs, float bend,
                      UiObject* img, float scale, std::string_view url) {
  // The object may come from an earlier flight, so every field that a flight reads is set here,
  // except Go_, whose icon is kept. A new field needs a line here too.
  Beizer* b = PoolMgr::Get<Beizer>();
  b->URL_.assign(url);
  b->Done_ = std::move(done);
  b->Delay_ = delayMs;
  b->Img_ = img ? img->weak_from_this() : std::weak_ptr<UiObject>();
  b->Scale_ = scale;
  b->Points_ = BezierSamples(start, end, bend);
  b->HasPoints_ = true;
  b->PointIdx_ = 0;
  b->Pos_ = b->Points_[0];
  return b;
}

void Beizer::Launch() {
  UiRoot* root = UiRoot::Inst();
  if (!Go_ && root) {
    Go_ = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject("UtilsPkg", "iconfly_Nolight"));
    if (Go_) {
      Go_->SetTouchable(false);
      Go_->SetPivot(Go_->pivot().x, Go_->pivot().y, true);
      root->AddChild(Go_);
      LayerUtil::SetLayer(Go_.get(), AppParam::CoinTopLayer_);
    }
  }
  if (!Go_) return;  // without its icon the flight still lands on time
  if (UiObject* icon = Go_->GetChild("icon")) icon->SetIcon(URL_.empty() ? "ui://UtilsPkg/_Coin" : URL_);
  if (root) root->AddChild(Go_);  // to the top of its layer
  Go_->SetXY(Pos_);
  Go_->SetScale(Scale_, Scale_);
}

bool Beizer::Advance(float dt) {
  // The delay must fall below 0 to end: 100 ms at 16 ms a frame launches on the seventh frame (100
  // - 112 = -12). The icon starts to move in that same frame.
  if (Delay_ >= 0) {
    Delay_ -= dt;
    if (Delay_ < 0) Launch();
    if (Delay_ >= 0) return false;
  }
  if (!HasPoints_) return true;
  if (PointIdx_ < kSamples) {
    // One sample at the most a frame; what is left of the step is not carried over.
    const bool reached = StepToward(Pos_, Points_[static_cast<size_t>(PointIdx_)], Speed * dt);
    const float r = Distance(Pos_, Points_.back());
    if (Go_) {
      Go_->SetXY(Pos_);
      // Near the end the icon shrinks with the distance, but not below 1: at Scale_ 3 it starts to
      // shrink 300 units away, is at 2 from 200 units, and stays at 1 from 100 on.
      if (r < Scale_ * 100) {
        const float s = std::max(1.0f, r * 0.01f);
        Go_->SetScale(s, s);
      }
    }
    if (reached) ++PointIdx_;
    return false;
  }
  // Reached one frame after the last sample, so a flight takes at least eleven frames from its
  // launch. The callback runs whether or not there was an icon to show.
  if (Done_) Done_();
  HasPoints_ = false;
  Done_ = nullptr;
  return true;
}

void Beizer::Reset() {
  HasPoints_ = false;
  PointIdx_ = 0;
  Scale_ = 1;
  Done_ = nullptr;
  Img_.reset();
  // The icon is moved out of sight rather than disposed, ready for the next flight.
  if (Go_) Go_->SetXY(kParked);
}

// BeizerMgr ---------------------------------------------------------------------------------------

void BeizerMgr::InitMgr() {
  Listen(MsgID::PlayLoopBeizer, &BeizerMgr::OnPlayLoopBeizer);
  Listen(MsgID::PlayBeizer, &BeizerMgr::OnPlayBeizer);
}

IMsgResult* BeizerMgr::OnPlayLoopBeizer(IMsg* msg) {
  auto* m = &MsgAs<MsgCbVec2Img>(msg);
  // n + 1 icons 100 ms apart on one curve; the last one carries the callback.
  const int n = std::max(0, m->Num_);
  for (int i = 0; i <= n; ++i)
    Flights_.push_back(Beizer::Spawn(m->Vec2Start_, m->Vec2End_, i == n ? m->Cb_ : nullptr,
                                     static_cast<float>(i * 100), static_cast<float>(m->RandomDir_), m->Img_,
                                     m->Scale_, m->URL_));
  return MsgRstInt::One();
}

IMsgResult* BeizerMgr::OnPlayBeizer(IMsg* msg) {
  auto* m = &MsgAs<MsgCbVec2Img>(msg);
  // A spray: each icon with a delay and a bend of its own, drawn from the effects' stream.
  FlightCount_ = 20;
  engine::Random& random = EffectRandom();
  // The bounds are inclusive, so 21 icons fly. The callback belongs to the last one spawned; with
  // random delays that need not be the last to land.
  for (int i = 0; i <= FlightCount_; ++i) {
    const float delay = static_cast<float>(random.Range(0, 500));
    const float bend = static_cast<float>(random.Range(-200, 200));
    Flights_.push_back(Beizer::Spawn(m->Vec2Start_, m->Vec2End_, i == FlightCount_ ? m->Cb_ : nullptr, delay,
                                     bend, m->Img_, 1, m->URL_));
  }
  return MsgRstInt::One();
}

void BeizerMgr::Landed(const Beizer& flight) {
  // The counter grows to 1.8 and back in 0.1 s each way, and the vibration follows at the end of
  // that. Without a live counter there is only the sound.
  if (auto img = flight.Img_.lock(); img && !img->isDisposed()) {
    UiObject* counter = img.get();
    counter->TweenScale({1.8f, 1.8f}, 0.1f).SetEase(Ease::Linear).OnComplete([counter] {
      counter->TweenScale({1, 1}, 0.1f).SetEase(Ease::Linear).OnComplete([] {
        MsgSender::SendInt2(MsgID::SetVibrator, 15, 170);
      });
    });
  }
  MsgSender::PlayClipSound(flight.URL_.empty() ? "通用-金币" : "dots_骷髅生成");
}

void BeizerMgr::OnUpdate(int) {
  if (Flights_.empty()) return;
  // Seconds become whole milliseconds, the unit of Delay_ and Speed; 0.0167 s counts as 16.
  const float dt = static_cast<float>(static_cast<int>(engine::Engine::Inst().deltaTime() * 1000));
  // Going backwards by index keeps the loop valid: erasing k moves only flights already handled,
  // and flights that a callback starts are appended, to be advanced from the next frame on.
  for (size_t k = Flights_.size(); k-- > 0;) {
    Beizer* flight = Flights_[k];
    if (!flight->Advance(dt)) continue;
    // This reads Img_, which Reset clears, so it has to come before the flight goes back to the
    // pool.
    Landed(*flight);
    Flights_.erase(Flights_.begin() + static_cast<std::ptrdiff_t>(k));
    PoolMgr::Return(flight);
  }
}

// LayerUtil ---------------------------------------------------------------------------------------

void LayerUtil::SetLayer(UiObject* object, int layer) {
  if (!object) return;
  if (auto* com = dynamic_cast<UiComponent*>(object))
    for (const auto& child : com->children()) SetLayer(child.get(), layer);
  object->SetLayer(layer);
}

namespace {

struct ShuffleLists {
  std::vector<int> left, result;
};

}  // namespace

const std::vector<int>& LayerUtil::Shuffle(int n) {
  ShuffleLists& lists = engine::PerRun<ShuffleLists>();
  lists.left.clear();
  lists.result.clear();
  for (int i = 0; i < n; ++i) lists.left.push_back(i);
  engine::Random& random = engine::Engine::Inst().random();
  // Each draw takes a number out of `left`, so none comes twice. For n = 3, the draws k = 1, 1, 0
  // take 1 from {0, 1, 2}, 2 from {0, 2} and then 0. With n of 0 or less the result is empty.
  while (!lists.left.empty()) {
    const int k = random.Range(0, static_cast<int>(lists.left.size()));
    lists.result.push_back(lists.left[static_cast<size_t>(k)]);
    lists.left.erase(lists.left.begin() + k);
  }
  return lists.result;
}

// GradientMgr -------------------------------------------------------------------------------------

void GradientMgr::SetFlash(UiImage* image, int angle, float width, float loopTime, int interval) {
  const ISDKUtils* bridge = ISDKUtils::inst();
  // Version 23 itself is left out too, as is a run without a bridge.
  if (!image || !bridge || bridge->VersionNum_ <= 23) return;
  Flash flash;
  flash.angle = static_cast<float>(angle);
  flash.width = width;
  flash.loopTime = loopTime;
  flash.interval = static_cast<float>(interval);
  image->SetFlash(flash);
}
