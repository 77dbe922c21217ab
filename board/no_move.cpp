#include "board/no_move.h"

#include <algorithm>
#include <string>
#include <utility>

#include "board/board_cells.h"
#include "board/board_view.h"
#include "board/dadad_params.h"
#include "board/dadad_view.h"
#include "board/guide_ctrl.h"
#include "board/lv_data.h"
#include "board/move_state.h"
#include "board/ui_box.h"
#include "engine/engine.h"
#include "frame/msg_sender.h"

int NoMove::PlainColor(int cell) const {
  int color = 0;
  LoadMgr::LvData_()->GetData(cell, color);
  return color;
}

void NoMove::OnUpdate(int tick) {
  if (!Update_) return;
  Tick_ += tick;
  if (Tick_ < 1000 || Board_.move.FALLING_) return;
  Update_ = false;
  Tick_ = 0;
  if (std::exchange(Layout_, false))
    LayoutCheck();
  else
    NoMoveC();
}

bool NoMove::ThreeOfAColour() {
  CoCo_.clear();
  for (auto [i, stored] : LoadMgr::LvData_()->Colors_) {
    const int c = PlainColor(i);
    if (c >= 1 && c <= 6) ++CoCo_[c];
  }
  bool enough = false;
  for (const auto& [c, n] : CoCo_) enough |= n >= 3;
  return enough;
}

void NoMove::NoMoveC() {
  const LvData* lv = LoadMgr::LvData_();
  // A won level has no more moves to make: no shuffle, and certainly no fail window.
  if (!lv || lv->IsWin_) return;
  if (!ThreeOfAColour()) {
    MsgSender::SendNil(MsgID::OpenDadadFailWnd);  // no colour can make a move any more
    return;
  }
  LoopIndex_ = LastShuffles_ = 0;
  RandomColor();
}

void NoMove::LayoutCheck() {
  LvData* lv = LoadMgr::LvData_();
  if (!lv || lv->IsWin_) return;
  LoopIndex_ = LastShuffles_ = 0;
  if (!FindGroup(true)) {
    // No three of its dots touch, whatever their colours: the level text gives no move. The
    // player has not moved yet, so the level is not lost for it; a tool may still open the board.
    engine::Engine::Inst().log().Error("关卡数据错误：第" + std::to_string(lv->Lv_) +
                                       "关：no three of its dots touch, whatever their colours");
    return;
  }
  if (ThreeOfAColour()) {
    RandomColor();
    return;
  }
  // Too few dots of every colour for a move: the dots take fresh colours, shown as a shuffle.
  Recolour();
  ++lv->NoMoveCount_;
  Tween();
}

void NoMove::Recolour() {
  LvData* lv = LoadMgr::LvData_();
  BoardCells& cells = Board_.cells;
  engine::Random& random = engine::Engine::Inst().random();
  const int colours = std::clamp(lv->MaxColor_, 1, 6);
  auto bombOf = [lv](int i) { return lv->Colors_.at(i) > 10000 ? 10000 : 0; };
  for (int i = 0; i < lv->XY_(); ++i) {
    const int c = lv->Colors_.count(i) ? PlainColor(i) : 0;
    if (c >= 1 && c <= 6) cells.Recolor(i, random.Range(1, colours + 1) + bombOf(i));
  }
  if (FindGroup(false) || !FindGroup(true)) return;
  // The first three touching dots the search met (each touches one met before it) take the
  // first's colour.
  for (size_t k = 1; k < 3; ++k) cells.Recolor(Arr_[k], PlainColor(Arr_[0]) + bombOf(Arr_[k]));
}

void NoMove::RandomColor() {
  LvData* lv = LoadMgr::LvData_();
  engine::Random& random = engine::Engine::Inst().random();
  while (true) {
    Cpp_.clear();
    Mark_.clear();
    for (int i = 0; i < lv->XY_(); ++i) {
      const int c = lv->Colors_.count(i) ? PlainColor(i) : 0;
      if (c < 1 || c > 6) continue;
      Cpp_.push_back(c);
      Loop(i, c, true);
      if (Arr_.size() >= 3) {
        LastShuffles_ = LoopIndex_;
        if (LoopIndex_ > 0) {
          LoopIndex_ = 0;
          ++lv->NoMoveCount_;
          Tween();
        }
        return;
      }
    }
    if (LoopIndex_ == 0 && !FindGroup(true)) {
      // Obstacles keep the dots apart: no shuffle can ever make a move.
      MsgSender::SendNil(MsgID::OpenDadadFailWnd);
      return;
    }
    if (LoopIndex_ >= MaxShuffles) {
      // Chance has not found a move; one is laid out, and the search above finds it.
      MakeMove();
      ++LoopIndex_;
      continue;
    }
    // Shuffle: every dot takes a colour drawn from the board's own colours (a bomb dot loses its
    // bomb), so each colour keeps its number of dots.
    Draw_.Fill(Cpp_.size());
    for (int i = 0; i < lv->XY_(); ++i) {
      const int c = lv->Colors_.count(i) ? PlainColor(i) : 0;
      if (c < 1 || c > 6 || Draw_.size() == 0) continue;
      const size_t k = static_cast<size_t>(random.Range(0, static_cast<int>(Draw_.size())));
      Board_.cells.Recolor(i, Cpp_[Draw_.Take(k)]);
    }
    ++LoopIndex_;
  }
}

bool NoMove::FindGroup(bool anyColour) {
  const LvData* lv = LoadMgr::LvData_();
  Mark_.clear();
  for (int i = 0; i < lv->XY_(); ++i) {
    const int c = lv->Colors_.count(i) ? PlainColor(i) : 0;
    if (c < 1 || c > 6 || Mark_.count(i)) continue;
    Loop(i, anyColour ? 0 : c, true);
    if (Arr_.size() >= 3) return true;
  }
  return false;
}

void NoMove::MakeMove() {
  const LvData* lv = LoadMgr::LvData_();
  CoCo_.clear();
  for (int c : Cpp_) ++CoCo_[c];
  int colour = 0, most = 0;
  for (auto [c, n] : CoCo_)
    if (n > most) colour = c, most = n;
  // Three touching dots: the first three a search of a large enough cluster meets (each one
  // touches one met before it).
  if (!FindGroup(true)) return;
  int trio[3];
  std::copy(Arr_.begin(), Arr_.begin() + 3, trio);
  BoardCells& cells = Board_.cells;
  for (int t : trio) {
    const int own = PlainColor(t);
    if (own == colour) continue;
    for (int i = 0; i < lv->XY_(); ++i) {
      if (i == trio[0] || i == trio[1] || i == trio[2] || !lv->Colors_.count(i) || PlainColor(i) != colour)
        continue;
      cells.Recolor(i, own);
      cells.Recolor(t, colour);
      break;
    }
  }
}

void NoMove::Loop(int cell, int colour, bool first) {
  if (first) Arr_.clear();
  if (Mark_.count(cell)) return;
  const LvData* lv = LoadMgr::LvData_();
  // Above, above-left, above-right, left, right, below, below-left, below-right.
  static constexpr int kSteps[8][2] = {{0, -1}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}, {-1, 1}, {1, 1}};
  auto joins = [this, lv, colour](int n) {
    if (n < 0 || Mark_.count(n) || !lv->Colors_.count(n)) return false;
    const int c = PlainColor(n);
    return colour == 0 ? c >= 1 && c <= 6 : c == colour;
  };
  // Depth first with a stack of its own: a board of one colour may hold a group of every cell.
  Stack_.clear();
  Arr_.push_back(cell);
  Mark_[cell] = true;
  Stack_.emplace_back(cell, 0);
  while (!Stack_.empty()) {
    const auto [at, next] = Stack_.back();
    if (next == 8) {
      Stack_.pop_back();
      continue;
    }
    ++Stack_.back().second;
    const int n = lv->Neighbour(at, kSteps[next][0], kSteps[next][1]);
    if (!joins(n)) continue;
    Arr_.push_back(n);
    Mark_[n] = true;
    Stack_.emplace_back(n, 0);
  }
}

void NoMove::Tween() {
  Board_.move.FALLING_ = true;
  Board_.view.ShuffleShown();
  Board_.view.Later(this, 2, [&move = Board_.move] { move.FALLING_ = false; });
}

const std::vector<int>& NoMove::GetList() {
  const LvData* lv = LoadMgr::LvData_();
  Draw_.Fill(static_cast<size_t>(lv->XY_()));  // every cell, in index order
  Mark_.clear();
  engine::Random& random = engine::Engine::Inst().random();
  while (Draw_.size() > 0) {
    const size_t k = static_cast<size_t>(random.Range(0, static_cast<int>(Draw_.size())));
    const int cell = static_cast<int>(Draw_.Take(k));
    const int c = lv->Colors_.count(cell) ? PlainColor(cell) : 0;
    if (c < 1 || c > 6) continue;
    Loop(cell, c, true);
    if (Arr_.size() >= 3) return Arr_;
  }
  Arr_.clear();
  return Arr_;
}

void Hint::OnUpdate(int tick) {
  const LvData* lv = LoadMgr::LvData_();
  // No hint while a lesson runs: the lesson shows the way itself.
  if (!lv || !lv->Start_ || lv->IsWin_ || GuideCtrl::GuideLv_() > 0) return;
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
  if (On_) return;
  On_ = true;
  Crr_ = NoMoveMgr_.GetList();
  if (Crr_.empty()) {
    On_ = false;
    return;
  }
  for (int i : Crr_)
    if (auto dot = View_.Colors_.find(i); dot != View_.Colors_.end() && dot->second->Touching_)
      dot->second->Touching_->Play(nullptr, -1);
}

void Hint::Stop() {
  if (!On_) return;
  On_ = false;
  for (int i : Crr_)
    if (auto dot = View_.Colors_.find(i); dot != View_.Colors_.end()) dot->second->SetTouching(false);
  Crr_.clear();
}
