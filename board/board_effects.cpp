/*
 * Plays particle bursts, debris and flying sparks over the board, and builds a few HUD strings.
 * Bursts and debris go straight to PlayEffect, while component effects come from PoolMgr, build
 * their view on the first Show and reuse it in later runs. A spark goes from Ignite through a
 * tween or timer to PoolMgr::Return, and its Reset both cleans up and reports the arrival. The
 * sparks' Reset therefore takes Callback_ out before calling the base version, which clears it.
 */
#include "board/board_effects.h"

#include <algorithm>

#include "board/theme_icons.h"
#include "frame/msg_sender.h"
#include "frame/time_mgr.h"
#include "toolkit/curve.h"
#include "toolkit/particle_content.h"
#include "toolkit/tween.h"
#include "toolkit/ui_graph.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"

using namespace toolkit;

// Debris ------------------------------------------------------------------------------------------

void BoxDebris::PlayDebris(BOX_TYPE type, engine::Vec2 pos) {
  switch (type) {
    case BOX_TYPE::BOX:
      PlayEffect<UIWood>(pos);
      break;
    case BOX_TYPE::BOX2:
      PlayEffect<UIWood2>(pos);
      break;
    case BOX_TYPE::CLOUD:
      PlayEffect<UIStone>(pos);
      break;
    case BOX_TYPE::CLOUD2:
      PlayEffect<UIStone2>(pos);
      break;
    default:
      break;
  }
}

// The results are the four types PlayDebris has an effect for, plus NONE, which lands in its
// default case. A box standing on a floor layer gives the debris of the box alone: CLOUD2_BOX2
// gives BOX2 and so UIWood2.
BOX_TYPE BoxDebris::DebrisOf(BOX_TYPE before) {
  switch (before) {
    case BOX_TYPE::BOX:
    case BOX_TYPE::CLOUD_BOX:
    case BOX_TYPE::CLOUD2_BOX:
      return BOX_TYPE::BOX;
    case BOX_TYPE::BOX2:
    case BOX_TYPE::CLOUD2_BOX2:
      return BOX_TYPE::BOX2;
    case BOX_TYPE::CLOUD:
      return BOX_TYPE::CLOUD;
    case BOX_TYPE::CLOUD2:
      return BOX_TYPE::CLOUD2;
    default:
      return BOX_TYPE::NONE;
  }
}

void BallSys::Play(int color, engine::Vec2 pos) {
  using Burst = bool (*)(engine::Vec2, float);
  // The order is the colour order, since colour 3 reads index 2. A further colour needs an entry
  // here and a wider range check below.
  static constexpr Burst kBursts[] = {PlayEffect<BallSys1>, PlayEffect<BallSys2>, PlayEffect<BallSys3>,
                                      PlayEffect<BallSys4>, PlayEffect<BallSys5>, PlayEffect<BallSys6>};
  if (color >= 1 && color <= 6) kBursts[color - 1](pos, 1);
}

void Bom::Get(engine::Vec2 pos, float scale) {
  PlayEffect<Bom>(pos, scale);
}

// UiEffect ---------------------------------------------------------------------------------------

UiEffect::~UiEffect() {
  if (View_) View_->Dispose();
}

bool UiEffect::Build() {
  if (Built_) return View_ != nullptr;
  // Set before the lookup, so a component that could not be made is not looked up again: later
  // calls just report whether there is a view.
  Built_ = true;
  const UiPackage* pkg = UiPackage::GetByName("Dadad");
  if (pkg && pkg->HasComponent(Component_))
    View_ = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject("Dadad", Component_));
  if (!View_) {
    EffectLibrary::ReportOnce(std::string("特效组件不存在：Dadad/") + Component_);
    return false;
  }
  View_->SetTouchable(false);
  // The package's pivot of the component is the point placed on the effect's position.
  View_->SetPivot(View_->pivot().x, View_->pivot().y, true);
  return true;
}

bool UiEffect::Show(engine::Vec2 pos) {
  UiRoot* root = UiRoot::Inst();
  if (!root || !Build()) return false;
  root->AddChild(View_);
  View_->SetXY(pos);
  View_->SetVisible(true);
  return true;
}

void UiEffect::Play(const char* name, std::function<void()> done) {
  Transition* t = nullptr;
  // A view that is not on the root counts as having no transition, but is not logged. `done` then
  // goes through After, so it never runs inside this call.
  if (View_ && View_->parent()) {
    t = View_->GetTransition(name);
    if (!t) EffectLibrary::ReportOnce(std::string("特效动画不存在：Dadad/") + Component_ + " " + name);
  }
  if (t)
    t->Play(std::move(done));
  else if (done)
    After(0, std::move(done));
}

void UiEffect::After(float seconds, std::function<void()> step) {
  // The effect is the tween's target, which is what lets Reset cancel the waiting steps with
  // Kill(this).
  TweenManager::DelayedCall(seconds).SetTarget(this).OnComplete(std::move(step));
}

void UiEffect::SetPage(UiComponent* owner, const char* controller, int page) {
  if (!owner) return;
  // A missing controller or a page outside its range leaves the current page as it is.
  if (Controller* c = owner->GetController(controller))
    if (page >= 0 && page < static_cast<int>(c->pages().size())) c->SetSelectedIndex(page);
}

void UiEffect::Begin(engine::Vec2 pos, std::function<void()> callback) {
  Sound("木块爆炸-闪电");
  // The result is not needed: without a view the callback is still kept, and Finish runs it.
  Show(pos);
  Callback_ = std::move(callback);
}

void UiEffect::Finish() {
  // Taken out before the return to the pool, because Reset empties Callback_. The caller's code
  // runs last, from a local, when the effect has already been given back.
  auto callback = std::move(Callback_);
  Callback_ = nullptr;
  PoolMgr::Return(this);
  if (callback) callback();
}

void UiEffect::Sound(const char* name) {
  MsgSender::PlayClipSound(name);
}

void UiEffect::Reset() {
  // Two targets are killed: the effect owns the delayed steps, the view owns its move tween.
  TweenManager::Kill(this);
  Callback_ = nullptr;
  if (!View_) return;
  TweenManager::Kill(View_.get());
  for (const char* name : {"tran", "light", "t1"})
    if (Transition* t = View_->GetTransition(name)) t->Stop(false, false);
  View_->SetVisible(false);
  View_->SetRotation(0);
  View_->RemoveFromParent();
}

// Sparks -----------------------------------------------------------------------------------------

SparkEffect::~SparkEffect() {
  if (Host_) Host_->Dispose();
}

void SparkEffect::BuildSpark() {
  // Without a view the flag stays down. Once it is set, a missing template is not searched for
  // again and Spark_ stays null, which is why its users test it.
  if (SparkBuilt_ || !View_) return;
  SparkBuilt_ = true;
  const engine::EffectTemplate* t = EffectLibrary::Find("Effect/flareStar");
  if (!t) return;
  Host_ = UiGraph::Create();
  Host_->name = "flareStar";
  Host_->SetShape(Shape::None);
  Host_->SetTouchable(false);
  Host_->SetScale(5, 5);
  auto content = std::make_shared<ParticleContent>(*t, EffectSeed(), false);
  // A plain pointer for Play and Stop; Host_ takes over the ownership on the next line.
  Spark_ = content.get();
  Host_->SetContent(std::move(content));
  // The spark burns at the centre of "_Blank" (or at the component's pivot without one).
  UiObject* blank = View_->FindDescendant("_Blank");
  if (auto* holder = dynamic_cast<UiComponent*>(blank)) {
    Host_->SetXY(holder->width() / 2, holder->height() / 2);
    holder->AddChild(Host_);
  } else if (blank && blank->parent()) {
    // Here the blank cannot hold children, so the host becomes its sibling, just above it, in the
    // parent's coordinates: x 10 and width 40 give 30.
    Host_->SetXY(blank->x() + blank->width() / 2, blank->y() + blank->height() / 2);
    blank->parent()->AddChildAt(Host_, blank->parent()->GetChildIndex(blank) + 1);
  } else {
    Host_->SetXY(View_->width() * View_->pivot().x, View_->height() * View_->pivot().y);
    View_->AddChild(Host_);
  }
}

bool SparkEffect::Ignite(engine::Vec2 pos) {
  // Show comes first because it builds the view that BuildSpark hangs the spark on.
  const bool shown = Show(pos);
  BuildSpark();
  if (Spark_) Spark_->Play();
  return shown;
}

void SparkEffect::Reset() {
  UiEffect::Reset();
  if (Spark_) Spark_->Stop();
}

void UISix::ToCollector(engine::Vec2 start, engine::Vec2 end, std::function<void()> arrived) {
  PoolMgr::Get<UISix>()->Fly(start, end, "tran", kWait, std::move(arrived));
}

void UISix::ToDot(engine::Vec2 start, engine::Vec2 end, std::function<void()> arrived) {
  PoolMgr::Get<UISix>()->Fly(start, end, "t1", 0, std::move(arrived));
}

void UISix::Fly(engine::Vec2 start, engine::Vec2 end, const char* transition, float wait,
                std::function<void()> arrived) {
  Ignite(start);
  Sound("dots_骷髅生成");
  Callback_ = std::move(arrived);
  End_ = end;
  UiEffect::Play(transition, nullptr);
  if (wait > 0)
    After(wait, [this] { Move(); });
  else
    Move();
}

void UISix::Move() {
  // The arrival sends the spark back to its pool; its reset runs the arrival callback.
  if (View_ && View_->parent())
    View_->TweenMove(End_, kFlight).SetEase(Ease::Linear).OnComplete([this] { PoolMgr::Return(this); });
  else
    After(kFlight, [this] { PoolMgr::Return(this); });
}

void UISix::Reset() {
  // Whatever causes the reset, a callback still held here is run, after the spark is hidden and
  // off the root.
  auto arrived = std::move(Callback_);
  Callback_ = nullptr;
  SparkEffect::Reset();
  if (arrived) arrived();
}

UIFly::~UIFly() {
  // The timer's step captures this object, so it must not tick once the flight is destroyed.
  if (Timer_) Timer_->Stop();
}

void UIFly::Play(int mode, int color, engine::Vec2 start, engine::Vec2 end, std::function<void()> done,
                 int delayMs, float bend, float scale) {
  Launch<UIFly>(mode, color, start, end, std::move(done), delayMs, bend, scale);
}

void UIFly::Look(int mode, int color) {
  UiComponent* v = View_.get();
  if (!v) return;
  switch (static_cast<DADAD_STATUS>(mode)) {
    case DADAD_STATUS::SCORE:
      SetPage(v, "_Status", 2);
      break;
    case DADAD_STATUS::COLLECT_CLOUD:
      SetPage(v, "_Status", 1);
      // A component without "_BoxGrid" is fine, as SetPage ignores a null owner.
      SetPage(v->GetChildAs<UiComponent>("_BoxGrid"), "_Status", 3);
      break;
    case DADAD_STATUS::COLLECT_ICE:
      SetPage(v, "_Status", 3);
      break;
    case DADAD_STATUS::COLLECT_BOOM:
      SetPage(v, "_Status", 4);
      break;
    case DADAD_STATUS::FALL:
    case DADAD_STATUS::COLLECT:
      SetPage(v, "_Status", 0);
      if (auto* grid = v->GetChildAs<UiComponent>("_ColorGrid")) ThemeUtil::SetDotIcon(grid, color);
      break;
    default:
      break;  // another mode keeps the last look
  }
  if (auto* grid = v->GetChildAs<UiComponent>("_ColorGrid"))
    if (UiObject* arrow = grid->GetChild("_Arrow")) arrow->SetVisible(false);
}

void UIFly::Start(int mode, int color, engine::Vec2 start, engine::Vec2 end, std::function<void()> done,
                  int delayMs, float bend, float scale) {
  Callback_ = std::move(done);
  Points_ = BezierSamples(start, end, bend);
  PointIdx_ = 0;
  Delay_ = static_cast<float>(delayMs);
  Scale_ = scale;
  Pos_ = Points_[0];
  Flying_ = true;
  Ignite(Pos_);
  if (View_) View_->SetVisible(false);  // it shows when its delay has passed
  Look(mode, color);
  Sound("dots_彩球转换成道具");
  // The timer is made on the first flight only; later flights of the same pooled object link it
  // again.
  if (Timer_)
    TimeMgr::Relink(Timer_, 16, -1);
  else
    Timer_ = TimeMgr::AddInterTimer([this](int, float) { Tick(); }, 16, -1);
}

void UIFly::Tick() {
  if (!Flying_) return;
  if (Delay_ >= 0) {
    // A negative Delay_ also marks the wait as over. The default 100 drops by 16 a tick to -12 on
    // the seventh tick, which shows the view; movement begins on the eighth.
    Delay_ -= 16;
    if (Delay_ >= 0) return;
    if (View_ && View_->parent()) {
      View_->parent()->AddChild(View_);  // to the top
      View_->SetXY(Pos_);
      View_->SetScale(Scale_, Scale_);
      View_->SetVisible(true);
    }
    return;
  }
  if (PointIdx_ < static_cast<int>(Points_.size())) {
    // The index advances by at most one sample a tick, so even a very short flight takes ten
    // moving ticks, and the tick after them ends it.
    if (StepToward(Pos_, Points_[static_cast<size_t>(PointIdx_)], kStepPerTick)) ++PointIdx_;
    const float r = Distance(Pos_, Points_.back());
    if (View_) {
      View_->SetXY(Pos_);
      // The distance is straight to the end, not along the curve. At scale 2 the shrinking starts
      // 200 units away, 150 units give 1.5, and from 100 units on the size stays 1.
      if (r < 100 * Scale_) {
        const float s = std::max(1.0f, r / 100);
        View_->SetScale(s, s);
      }
    }
    return;
  }
  // The reset runs the end callback.
  PoolMgr::Return(this);
}

void UIFly::Reset() {
  auto done = std::move(Callback_);
  Callback_ = nullptr;
  Flying_ = false;
  // The flight is fully stopped before `done` runs, so the callback finds no tick still moving it.
  if (Timer_) Timer_->Stop();
  SparkEffect::Reset();
  if (done) done();
}

// Text helpers and fireworks ---------------------------------------------------------------------

std::string DadadUtil::FormatTime(int seconds) {
  if (seconds <= 0) return "00:00";
  // Minutes are not carried into hours: 6125 seconds give 102 and 5, shown as 102:05.
  const int m = seconds / 60, s = seconds % 60;
  return (m < 10 ? "0" : "") + std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

std::string DadadUtil::ColorText(std::string_view text, std::string_view color, int size) {
  std::string colored = "[color=" + std::string(color) + "]" + std::string(text) + "[/color]";
  // Size 0 still gets a size tag; only a negative size leaves it out.
  if (size < 0) return colored;
  return "[size=" + std::to_string(size) + "]" + colored + "[/size]";
}

void DadadUtil::PlayVictory() {
  MsgSender::PlayClipSound("1010-烟花声音");
  const UiRoot* root = UiRoot::Inst();
  // Without a UI root, the right half starts at x = 720.
  const float right = root ? root->width() : 720;
  Victory_Left::Spawn(0, 500, 1, 1);
  Victory_Right::Spawn(right, 500, 1, 1);
}
