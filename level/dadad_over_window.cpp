/*
 * Shows the result of a won level: the score counting up, the best score and up to three stars
 * lighting in turn. Opening reads the level record once, starts the delayed score bar and has
 * LightStar schedule each mark; closing stops those tweens and hands over to Leave. Input stays
 * blocked from the opening until the last earned star lights.
 */
#include "level/dadad_over_window.h"

#include <algorithm>
#include <string>

#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "frame/msg_sender.h"
#include "frame/particle_effect.h"
#include "frame/task_type.h"
#include "toolkit/particle_content.h"
#include "toolkit/tween.h"
#include "toolkit/ui_graph.h"
#include "ui/mtext.h"

using namespace toolkit;

namespace {
constexpr float kStarDelays[3] = {1.0f, 1.5f, 2.0f};
const char* const kStarSounds[3] = {"通用-结算星星1", "通用-结算星星2", "通用-结算星星3"};
}  // namespace

bool DadadOverWindow::OnOpen() {
  BindHomeAndPlay();
  InitUI();
  return WndBase::OnOpen();
}

void DadadOverWindow::InitUI() {
  const LvData* lv = LoadMgr::LvData_();
  Level_ = lv ? lv->Lv_ : DadadParams::CurLevel_();
  const int score = lv ? lv->CurScore_ : 0;
  const int stars = lv ? lv->Stars_() : 0;

  // The level recorded its result as it was won (DadadParams::RecordWin): the window shows it.
  BestScore_ = View_->RequireChild("_BestScore");
  // The larger of the two, so the best score shown is never below the score just made.
  BestScore_->SetText(std::to_string(std::max(DadadParams::BestScore(Level_), score)));
  ScoreBar_ = View_->RequireChildAs<UiProgressBar>("_Score");
  // At least 1, so that a score of 0 still leaves the bar a range.
  ScoreBar_->SetMax(std::max(score, 1));
  ScoreBar_->SetValue(0);
  UiProgressBar* bar = ScoreBar_;
  TweenManager::DelayedCall(0.5f).SetTarget(View_.get()).OnComplete([bar, score] {
    MsgSender::PlayClipSound("1010-文字跳动");
    bar->TweenValue(score, 1.0f).SetTarget(bar);
  });

  for (int i = 0; i < 3; ++i)
    Stars_[static_cast<size_t>(i)] = View_->RequireChildAs<UiComponent>("_Star" + std::to_string(i + 1));
  // Only the last earned star gives input back, so with no stars it must not be blocked at all.
  if (stars >= 1) {
    BlockInput();
    for (int i = 0; i < 3; ++i) LightStar(i, stars);
  }

  // The win filled the chests, the bank and the task; only stars the level-end bonus added since
  // go into the star chest now.
  if (LvData* won = LoadMgr::LvData_(); won && stars > won->StarsCredited_) {
    // With 3 stars and 2 credited this sends 1; storing 3 afterwards keeps a second pass from
    // adding it again.
    MsgSender::SendInt(MsgID::DadadAddStar, stars - won->StarsCredited_);
    won->StarsCredited_ = stars;
  }
}

void DadadOverWindow::LightStar(int index, int stars) {
  UiComponent* mark = Stars_[static_cast<size_t>(index)];
  Controller* status = mark->GetController("_Status");
  if (status) status->SetSelectedIndex(1);  // empty
  // An unearned mark stays on the empty page and schedules nothing.
  if (index >= stars) return;
  if (status) status->SetSelectedIndex(2);
  const float delay = kStarDelays[index];
  if (Transition* tran = mark->GetTransition("tran")) {
    tran->Play(
        [mark] {
          auto* graph = mark->GetChildAs<UiGraph>("_Image");
          const engine::EffectTemplate* templ = EffectLibrary::Find("Effect/Box/smallstar_tx");
          if (graph && templ) graph->SetContent(std::make_shared<ParticleContent>(*templ, EffectSeed()));
        },
        1, delay);
  }
  // With 2 stars, index 1 is the last: it sounds at 1.5 seconds and unblocks input.
  const bool last = index == stars - 1;
  TweenManager::DelayedCall(delay).SetTarget(View_.get()).OnComplete([this, index, last] {
    MsgSender::PlayClipSound(kStarSounds[index]);
    if (last) UnblockInput();
  });
}

void DadadOverWindow::ChangeLge() {
  if (!View_) return;
  if (TitleText_) MTextFormat(TitleText_, "关卡.{0}", Level_);
  if (UiObject* t = View_->GetChild("_Tex1")) SetMText(t, "得分[大]");
  if (UiObject* t = View_->GetChild("_Tex2")) SetMText(t, "最高分");
}

bool DadadOverWindow::OnClose() {
  if (IsOpen()) {
    // The delayed calls target the view but the score count targets the bar, so each needs its own
    // kill.
    TweenManager::Kill(View_.get());
    TweenManager::Kill(ScoreBar_);
    // The win made the next level the current one: the restart plays it.
    Leave(Level_ >= FirstInterstitialLevel);
  }
  return WndBase::OnClose();
}
