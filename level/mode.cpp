#include "level/mode.h"

#include <algorithm>

#include "board/board_effects.h"
#include "board/dadad_base.h"
#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "board/theme_icons.h"
#include "board/ui_box.h"
#include "frame/msg_sender.h"
#include "ui/mtext.h"

using namespace toolkit;

Mode::Mode(DadadBase* dadad, UiComponent* wnd) : Dadad_(dadad), Wnd_(wnd) {
  Hud_ = Wnd_->RequireChildAs<UiComponent>("_Mode");
  Tex01_ = Hud_->RequireChild("_Txt0");
  Tex02_ = Hud_->RequireChild("_Txt1");
  ScoreTex_ = Hud_->RequireChild("_Score");
  Bar_ = Hud_->RequireChildAs<UiProgressBar>("_Bar");
  RedBar_ = Hud_->RequireChildAs<UiProgressBar>("_Bar2");
  ScoreBar_ = Hud_->RequireChildAs<UiProgressBar>("_ScoreBar");
  ScoreBar_->titleType = ProgressTitle::Value;
  ColorCtrl_ = Hud_->GetController("_Color");
  Collects_ = Hud_->RequireChildAs<UiComponent>("_Collect");
  StarsRoot_ = Hud_->RequireChildAs<UiComponent>("_Stars");
  for (const char* name : {"_Star1", "_Star2", "_Star3"})
    Stars_.push_back(StarsRoot_->RequireChildAs<UiComponent>(name));
  ChangeLge();
}

void Mode::Refresh() {
  const LvData* lv = Dadad_->LvData_();
  OldScore_ = 0;
  Tick_ = 0;
  for (UiProgressBar* bar : {Bar_, RedBar_}) {
    bar->SetMax(1);
    bar->SetValue(0);
  }
  ScoreBar_->SetValue(0);
  for (UiComponent* star : Stars_)
    if (Controller* c = star->GetController("_Status")) c->SetSelectedIndex(0);
  if (ColorCtrl_) ColorCtrl_->SetSelectedIndex(0);
  if (!lv) return;
  SetMText(Tex02_, lv->IsStep_() ? "步数" : "时间");
  Bar_->SetVisible(lv->IsStep_());
  RedBar_->SetVisible(!lv->IsStep_());
  UpdateStep();
  RefershCollects();
}

void Mode::UpdateStep() {
  const LvData* lv = Dadad_->LvData_();
  if (!lv || lv->IsWin_) return;
  if (lv->IsStep_()) {
    ShowSteps(lv->CurStep_);
  } else {
    if (ColorCtrl_) ColorCtrl_->SetSelectedIndex(lv->LastTime_() <= 20 ? 1 : 0);
    Tex01_->SetText(DadadUtil::FormatTime(lv->LastTime_()));
  }
}

void Mode::OnUpdate(int tick) {
  Tick_ += tick;
  LvData* lv = Dadad_->LvData_();
  if (Tick_ < 1000 || !lv || !lv->Start_ || lv->IsWin_) return;
  // The clock holds while the tool offer window is open.
  IMsgResult* offer = MsgSender::SendNil(MsgID::DadadOpend);
  if (offer && offer->ToBool()) return;
  Tick_ = 0;
  if (lv->BegainTouch_ && !lv->IsStep_()) lv->CurTime_ = std::max(0, lv->CurTime_ - 1);
  lv->Fail_();
  UpdateStep();
}

void Mode::UpdateScore() {
  const LvData* lv = Dadad_->LvData_();
  if (!lv) return;
  const int score = lv->CurScore_;
  ScoreBar_->SetMax(std::max(score, 1));
  ScoreBar_->TweenValue(score, 0.3f);
  UiProgressBar* bar = lv->IsStep_() ? Bar_ : RedBar_;
  bar->TweenValue(lv->Star3_ > 0 ? std::min(1.0, static_cast<double>(score) / lv->Star3_) : 1.0, 0.3f);
  auto light = [this](int count, int play) {
    for (int k = 0; k < count; ++k)
      if (Controller* c = Stars_[static_cast<size_t>(k)]->GetController("_Status")) c->SetSelectedIndex(1);
    if (Transition* t = Stars_[static_cast<size_t>(play)]->GetTransition("t0")) t->Play();
  };
  if (OldScore_ < lv->Star1_ && score >= lv->Star1_)
    light(1, 0);
  else if (OldScore_ < lv->Star2_ && score >= lv->Star2_)
    light(2, 1);
  else if (OldScore_ < lv->Star3_ && score >= lv->Star3_)
    light(3, 2);
  OldScore_ = score;
  RefershCollects();
  UpdateStep();
  RefreshMode();
}

void Mode::MoveMade() {
  const LvData* lv = Dadad_->LvData_();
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
  const LvData* lv = Dadad_->LvData_();
  auto* board = dynamic_cast<DadadCenter*>(Dadad_);
  if (!lv || !board || lv->Mode_ != DADAD_STATUS::COLLECT_BOOM) return;
  for (auto [i, dot] : board->Colors_) dot->ShowBombSteps();
}

engine::Vec2 Mode::StarsPos() const {
  return StarsRoot_->LocalToGlobal({StarsRoot_->width() / 2, StarsRoot_->height() / 2});
}

void Mode::RefershCollects() {
  const LvData* lv = Dadad_->LvData_();
  if (!lv) return;
  Keys_.clear();
  ItemNums_ = 1;
  if (lv->Mode_ == DADAD_STATUS::FALL || lv->Mode_ == DADAD_STATUS::COLLECT) {
    for (const auto& [key, count] : lv->Items_) Keys_.push_back(key);
    ItemNums_ = std::clamp(static_cast<int>(Keys_.size()), 1, 5);
  }
  if (Controller* c = Collects_->GetController("_Status")) c->SetSelectedIndex(ItemNums_ - 1);
  for (int k = 0; k < 5; ++k) {
    auto* item = Collects_->GetChildAs<UiComponent>("_Item" + std::to_string(k));
    if (!item) continue;
    item->SetVisible(k < ItemNums_);
    if (k < ItemNums_) SetInfo(k, item);
  }
}

void Mode::SetInfo(int index, UiComponent* item) {
  const LvData* lv = Dadad_->LvData_();
  Controller* page = item->GetController("_Status");
  auto count = [](const auto& m, int key) {
    auto it = m.find(key);
    return it == m.end() ? 0 : it->second;
  };
  int have = 0, need = 0;
  switch (lv->Mode_) {
    case DADAD_STATUS::SCORE:
      if (page) page->SetSelectedIndex(2);
      have = lv->Stars_();
      need = lv->Other_;
      break;
    case DADAD_STATUS::COLLECT_CLOUD:
      if (page) page->SetSelectedIndex(1);
      need = count(lv->Items_, 20);
      have = count(lv->Connects_, 20);
      break;
    case DADAD_STATUS::COLLECT_ICE:
      if (page) page->SetSelectedIndex(3);
      need = static_cast<int>(lv->Items_.size());
      for (const auto& [key, value] : lv->Connects_)
        if (key / DadadParams::ICE_KEY_ == 13 && value >= lv->Other_) ++have;
      break;
    case DADAD_STATUS::COLLECT_BOOM:
      if (page) page->SetSelectedIndex(4);
      have = count(lv->Connects_, DadadParams::BOOM_KEY_);
      need = lv->Other_;
      break;
    case DADAD_STATUS::FALL:
    case DADAD_STATUS::COLLECT: {
      if (page) page->SetSelectedIndex(0);
      const int key = Keys_[static_cast<size_t>(index)];
      if (auto* grid = item->GetChildAs<UiComponent>("_ColorGrid")) ThemeUtil::SetDotIcon(grid, key);
      need = count(lv->Items_, key);
      have = count(lv->Connects_, key);
      break;
    }
  }
  SetText(item, have, need);
}

void Mode::SetText(UiComponent* item, int have, int need) {
  if (UiObject* t = item->GetChild("title"))
    t->SetText(std::to_string(std::min(have, need)) + "/" + std::to_string(need));
}

void Mode::Collect(int cell, int colour) {
  // The piece flies from its cell to its goal, which bounces when it lands; the count itself is
  // the level's and shows at the next refresh of the goal row.
  auto* item = Collects_->GetChildAs<UiComponent>(colour == 7 ? "_Item0" : "_Item1");
  UiObject* goal = item ? item->GetChild("_BoxGrid") : nullptr;
  if (goal) {
    const engine::Vec2 end = goal->LocalToGlobal({goal->width() / 2, goal->height() / 2});
    UIFly::Play(static_cast<int>(DADAD_STATUS::FALL), colour, Dadad_->View().DotPos(cell), end, [item] {
      if (Transition* t = item->GetTransition("tran")) t->Play();
      MsgSender::PlayClipSound("木块爆炸-撤回");
    });
  }
  RefershCollects();
}

void Mode::ChangeLge() {
  MTextFormat(ScoreTex_, "得分{0}", "：");
  if (const LvData* lv = Dadad_->LvData_()) SetMText(Tex02_, lv->IsStep_() ? "步数" : "时间");
  if (auto* target = Wnd_->GetChildAs<UiComponent>("_Target"))
    if (UiObject* title = target->GetChild("title")) SetMText(title, "目标[大]");
}
