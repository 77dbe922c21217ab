#include "level/mode.h"

#include <algorithm>

#include "board/board_effects.h"
#include "board/dadad_params.h"
#include "board/dadad_view.h"
#include "board/lv_data.h"
#include "board/move_state.h"
#include "board/theme_icons.h"
#include "board/ui_box.h"
#include "engine/engine.h"
#include "frame/msg_sender.h"
#include "frame/particle_effect.h"
#include "toolkit/particle_content.h"
#include "toolkit/tween.h"
#include "toolkit/ui_graph.h"
#include "ui/mtext.h"
#include "ui/wnd_mgr.h"

using namespace toolkit;

Mode::Mode(DadadView& board, const MoveState& move, UiComponent* wnd)
    : Board_(board), Move_(move), Wnd_(wnd) {
  Hud_ = Wnd_->RequireChildAs<UiComponent>("_Mode");
  Tex01_ = Hud_->RequireChild("_Txt0");
  Tex02_ = Hud_->RequireChild("_Txt1");
  ScoreTex_ = Hud_->RequireChild("_Score");
  Bar_ = Hud_->RequireChildAs<UiProgressBar>("_Bar");
  RedBar_ = Hud_->RequireChildAs<UiProgressBar>("_Bar2");
  ScoreBar_ = Hud_->RequireChildAs<UiProgressBar>("_ScoreBar");
  ScoreBar_->titleType = ProgressTitle::Value;
  ColorCtrl_ = Hud_->GetController("_Color");
  Target_ = Wnd_->RequireChildAs<UiComponent>("_Target");
  TopCtrl_ = std::make_unique<ModeAdd>(Hud_);
  MidCtrl_ = std::make_unique<ModeAdd2>(Target_);
  StarsRoot_ = Hud_->RequireChildAs<UiComponent>("_Stars");
  // Each star mark twinkles in its graph while it is lit (the graph shows on the lit page).
  const engine::EffectTemplate* twinkle = EffectLibrary::Find("Effect/Box/smallstar_tx");
  for (const char* name : {"_Star1", "_Star2", "_Star3"}) {
    auto* star = StarsRoot_->RequireChildAs<UiComponent>(name);
    Stars_.push_back(star);
    if (auto* graph = star->GetChildAs<UiGraph>("_Image"); graph && twinkle)
      graph->SetContent(std::make_shared<ParticleContent>(*twinkle, EffectSeed()));
  }
  ChangeLge();
}

Mode::~Mode() {
  TweenManager::Kill(this);
}

void Mode::Refresh() {
  const LvData* lv = LoadMgr::LvData_();
  TweenManager::Kill(this);  // a goal refresh still due belongs to the level before
  OldScore_ = 0;
  Tick_ = 0;
  Touched_ = false;
  for (UiProgressBar* bar : {Bar_, RedBar_}) {
    bar->SetMax(1);
    bar->SetValue(0);
  }
  ScoreBar_->SetValue(0);
  for (UiComponent* star : Stars_)
    if (Controller* c = star->GetController("_Status")) c->SetSelectedIndex(0);
  if (ColorCtrl_) ColorCtrl_->SetSelectedIndex(0);
  if (!lv) return;
  PlaceStars(*lv);
  SetMText(Tex02_, lv->IsStep_() ? "步数" : "时间");
  Bar_->SetVisible(lv->IsStep_());
  RedBar_->SetVisible(!lv->IsStep_());
  // Until the level starts after the intro, the HUD shows the moves or the time it starts with.
  if (lv->IsStep_())
    ShowSteps(lv->Max_);
  else
    UpdateStep();
  RefershCollects();
  TopCtrl_->SetGray(ItemNums_, true);  // each goal comes alive when its intro flight lands
}

void Mode::Start(std::function<void()> callback) {
  MidCtrl_->Play(this, std::move(callback));
}

void Mode::UpdateStep() {
  const LvData* lv = LoadMgr::LvData_();
  if (!lv || lv->IsWin_) return;
  if (lv->IsStep_()) {
    ShowSteps(lv->CurStep_);
  } else {
    if (ColorCtrl_) ColorCtrl_->SetSelectedIndex(lv->LastTime_() <= 20 ? 1 : 0);
    Tex01_->SetText(DadadUtil::FormatTime(lv->LastTime_()));
  }
}

void Mode::OnUpdate(int tick) {
  LvData* lv = LoadMgr::LvData_();
  // The seconds are counted from the start, and a time level's from its first touch: the first
  // second it shows is a whole one.
  if (!lv || !lv->Start_ || (!lv->IsStep_() && lv->BegainTouch_ != Touched_)) {
    Tick_ = 0;
    Touched_ = lv && lv->BegainTouch_;
  }
  Tick_ += tick;
  if (Tick_ < 1000 || !lv || !lv->Start_ || lv->IsWin_) return;
  // While the clock holds, the gathered second waits: the first frame after it drops a second.
  if (!ClockRuns()) {
    Tick_ = 1000;
    return;
  }
  Tick_ = 0;
  if (lv->BegainTouch_ && !lv->IsStep_()) lv->CurTime_ = std::max(0, lv->CurTime_ - 1);
  lv->Fail_(Move_.FALLING_);
  UpdateStep();
}

bool Mode::ClockRuns() const {
  // The level's seconds count only while the player sees the level and can play it: any window
  // in front of the game window (the shop, the free coins, the tool offer, the lives, a reward)
  // holds them, and so does an app in the background.
  if (engine::Engine::Exists() && !engine::Engine::Inst().hasFocus()) return false;
  const WndMgr* windows = WndMgr::Inst();
  WndBase* front = windows ? windows->FrontWnd() : nullptr;
  return !windows || (front && front->GetView() == Wnd_);
}

void Mode::UpdateScore() {
  const LvData* lv = LoadMgr::LvData_();
  if (!lv) return;
  const int score = lv->CurScore_;
  ScoreBar_->SetMax(std::max(score, 1));
  ScoreBar_->TweenValue(score, 0.3f);
  UiProgressBar* bar = lv->IsStep_() ? Bar_ : RedBar_;
  bar->TweenValue(lv->Star3_ > 0 ? std::min(1.0, static_cast<double>(score) / lv->Star3_) : 1.0, 0.3f);
  LightStars(OldScore_, score);
  OldScore_ = score;
  // The falling pieces of a fall level are counted when they reach the bottom: the goal row waits.
  if (lv->Mode_ == DADAD_STATUS::FALL)
    TweenManager::DelayedCall(2).SetTarget(this).OnComplete([this] { RefershCollects(); });
  else
    RefershCollects();
  UpdateStep();
  RefreshMode();
}

void Mode::PlaceStars(const LvData& lv) {
  // Each mark stands where the bar reaches its threshold, the last one kept inside the bar's end.
  UiProgressBar* bar = lv.IsStep_() ? Bar_ : RedBar_;
  const UiObject* fill = bar->GetChild("bar");  // its width follows the value; its inset does not
  const float x0 = fill ? fill->x() : 0, span = bar->width() - 2 * x0;
  const int thresholds[3] = {lv.Star1_, lv.Star2_, lv.Star3_};
  for (size_t k = 0; k < 3; ++k) {
    const float share =
        lv.Star3_ > 0 ? std::clamp(static_cast<float>(thresholds[k]) / lv.Star3_, 0.0f, 1.0f) : 1;
    const float half = Stars_[k]->width() / 2;
    const float centre = std::clamp(x0 + span * share, half, StarsRoot_->width() - half);
    Stars_[k]->SetXY(centre - half, Stars_[k]->y());
  }
}

void Mode::LightStars(int old, int score) {
  const LvData* lv = LoadMgr::LvData_();
  const int thresholds[3] = {lv->Star1_, lv->Star2_, lv->Star3_};
  // One jump of the score (a tool, the level-end bonus) may pass several thresholds at once: every
  // star it reached is lit, not only the first.
  for (size_t k = 0; k < 3; ++k) {
    if (score < thresholds[k]) continue;
    if (Controller* c = Stars_[k]->GetController("_Status")) c->SetSelectedIndex(1);
    if (old < thresholds[k])
      if (Transition* t = Stars_[k]->GetTransition("t0")) t->Play();
  }
}

void Mode::MoveMade() {
  const LvData* lv = LoadMgr::LvData_();
  if (!lv) return;
  // The winning move too: the level is won by now, and its moves text would stay one behind.
  if (lv->IsStep_()) ShowSteps(lv->CurStep_);
  RefreshMode();
}

void Mode::ShowSteps(int moves) {
  if (ColorCtrl_) ColorCtrl_->SetSelectedIndex(moves < 6 ? 1 : 0);
  Tex01_->SetText(std::to_string(moves));
}

void Mode::RefreshMode() {
  const LvData* lv = LoadMgr::LvData_();
  if (!lv || lv->Mode_ != DADAD_STATUS::COLLECT_BOOM) return;
  for (auto [i, dot] : Board_.Colors_) dot->ShowBombSteps();
}

engine::Vec2 Mode::StarsPos() const {
  return StarsRoot_->LocalToGlobal({StarsRoot_->width() / 2, StarsRoot_->height() / 2});
}

void Mode::RefershCollects() {
  const LvData* lv = LoadMgr::LvData_();
  if (!lv) return;
  Keys_.clear();
  ItemNums_ = 1;
  if (lv->Mode_ == DADAD_STATUS::FALL || lv->Mode_ == DADAD_STATUS::COLLECT) {
    for (const auto& [key, count] : lv->Items_) Keys_.push_back(key);
    ItemNums_ = std::clamp(static_cast<int>(Keys_.size()), 1, 5);
  }
  TopCtrl_->SetNumber(ItemNums_, Keys_);
  MidCtrl_->SetNumber(ItemNums_, Keys_);
}

void Mode::Collect(int cell, int colour) {
  // The piece flies from its cell to its goal, which bounces when it lands; the count itself is
  // the level's and shows when the goal row refreshes, two seconds after the score settled.
  UiComponent* item = TopCtrl_->Item(colour == 7 ? 0 : 1);
  UiObject* goal = item ? item->GetChild("_BoxGrid") : nullptr;
  if (goal) {
    const engine::Vec2 end = goal->LocalToGlobal({goal->width() / 2, goal->height() / 2});
    // The flight may land after the window has closed and taken the goal row with it.
    std::weak_ptr<int> alive = Alive_;
    UIFly::Play(static_cast<int>(DADAD_STATUS::FALL), colour, Board_.DotPos(cell), end, [item, alive] {
      if (alive.expired()) return;
      if (Transition* t = item->GetTransition("tran")) t->Play();
      MsgSender::PlayClipSound("木块爆炸-撤回");
    });
  }
}

void Mode::ChangeLge() {
  // The colon is the language's own: a full-width one in Chinese and Japanese only.
  MTextFormat(ScoreTex_, "得分{0}", LangText::Localize("："));
  if (const LvData* lv = LoadMgr::LvData_()) SetMText(Tex02_, lv->IsStep_() ? "步数" : "时间");
  if (auto* target = Wnd_->GetChildAs<UiComponent>("_Target"))
    if (UiObject* title = target->GetChild("title")) SetMText(title, "目标[大]");
}
