#include "board/no_move.h"

#include "board/board_view.h"
#include "board/dadad_base.h"
#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "board/ui_box.h"
#include "engine/engine.h"
#include "frame/msg_sender.h"

int NoMove::PlainColor(int cell) const {
  int color = 0;
  Dadad_->LvData_()->GetData(cell, color);
  return color;
}

void NoMove::OnUpdate(int tick) {
  if (!Update_) return;
  Tick_ += tick;
  if (Tick_ < 1000 || DadadParams::FALLING_()) return;
  Update_ = false;
  Tick_ = 0;
  NoMoveC();
}

void NoMove::NoMoveC() {
  const LvData* lv = Dadad_->LvData_();
  CoCo_.clear();
  for (auto [i, stored] : lv->Colors_) {
    const int c = PlainColor(i);
    if (c >= 1 && c <= 6) ++CoCo_[c];
  }
  bool enough = false;
  for (const auto& [c, n] : CoCo_) enough |= n >= 3;
  if (!enough) {
    MsgSender::SendNil(MsgID::OpenDadadFailWnd);  // no colour can make a move any more
    return;
  }
  LoopIndex_ = 0;
  RandomColor();
}

void NoMove::RandomColor() {
  LvData* lv = Dadad_->LvData_();
  while (true) {
    Cpp_.clear();
    Mark_.clear();
    for (int i = 0; i < lv->XY_(); ++i) {
      const int c = lv->Colors_.count(i) ? PlainColor(i) : 0;
      if (c < 1 || c > 6) continue;
      Cpp_.push_back(c);
      Loop(i, c, true);
      if (Arr_.size() >= 3) {
        if (LoopIndex_ > 0) {
          LoopIndex_ = 0;
          ++lv->NoMoveCount_;
          Tween();
        }
        return;
      }
    }
    if (LoopIndex_ >= MaxShuffles) {
      // Obstacles keep every dot apart: no shuffle can ever make a move.
      MsgSender::SendNil(MsgID::OpenDadadFailWnd);
      return;
    }
    // Shuffle: every dot takes a colour drawn from the board's own colours (a bomb dot loses its
    // bomb), so each colour keeps its number of dots.
    engine::Random& random = engine::Engine::Inst().random();
    for (int i = 0; i < lv->XY_(); ++i) {
      const int c = lv->Colors_.count(i) ? PlainColor(i) : 0;
      if (c < 1 || c > 6 || Cpp_.empty()) continue;
      const size_t k = static_cast<size_t>(random.Range(0, static_cast<int>(Cpp_.size())));
      Dadad_->Cells().Recolor(i, Cpp_[k]);
      Cpp_.erase(Cpp_.begin() + static_cast<long>(k));
    }
    ++LoopIndex_;
  }
}

void NoMove::Loop(int cell, int colour, bool first) {
  if (first) Arr_.clear();
  if (Mark_.count(cell)) return;
  Arr_.push_back(cell);
  Mark_[cell] = true;
  const LvData* lv = Dadad_->LvData_();
  // Above, above-left, above-right, left, right, below, below-left, below-right.
  static constexpr int kSteps[8][2] = {{0, -1}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}, {-1, 1}, {1, 1}};
  for (const auto& step : kSteps) {
    const int n = lv->Neighbour(cell, step[0], step[1]);
    if (n >= 0 && lv->Colors_.count(n) && PlainColor(n) == colour) Loop(n, colour, false);
  }
}

void NoMove::Tween() {
  DadadParams::FALLING_() = true;
  Dadad_->View().ShuffleShown();
  Dadad_->View().Later(this, 2, [] { DadadParams::FALLING_() = false; });
}

const std::vector<int>& NoMove::GetList() {
  const LvData* lv = Dadad_->LvData_();
  App_.clear();
  for (int i = 0; i < lv->XY_(); ++i) App_.push_back(i);
  Mark_.clear();
  engine::Random& random = engine::Engine::Inst().random();
  while (!App_.empty()) {
    const size_t k = static_cast<size_t>(random.Range(0, static_cast<int>(App_.size())));
    const int cell = App_[k];
    App_.erase(App_.begin() + static_cast<long>(k));
    const int c = lv->Colors_.count(cell) ? PlainColor(cell) : 0;
    if (c < 1 || c > 6) continue;
    Loop(cell, c, true);
    if (Arr_.size() >= 3) return Arr_;
  }
  Arr_.clear();
  return Arr_;
}

void Hint::OnUpdate(int tick) {
  const LvData* lv = Dadad_->LvData_();
  // Tutorial levels show no hint: the lessons join this test when they exist.
  if (!lv || !lv->Start_ || lv->IsWin_) return;
  Tick_ += tick;
  if (Tick_ > 10000) {
    Play();
    Tick_ = 0;
  }
}

void Hint::OnTouch() {
  Tick_ = 0;
  Stop();
}

void Hint::Play() {
  if (On_ || !Dadad_->NoMoveMgr_) return;
  On_ = true;
  Crr_ = Dadad_->NoMoveMgr_->GetList();
  if (Crr_.empty()) {
    On_ = false;
    return;
  }
  for (int i : Crr_)
    if (auto dot = Dadad_->Colors_.find(i); dot != Dadad_->Colors_.end() && dot->second->Touching_)
      dot->second->Touching_->Play(nullptr, -1);
}

void Hint::Stop() {
  if (!On_) return;
  On_ = false;
  for (int i : Crr_)
    if (auto dot = Dadad_->Colors_.find(i); dot != Dadad_->Colors_.end()) dot->second->SetTouching(false);
  Crr_.clear();
}
