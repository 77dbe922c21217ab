/*
 * Settles the board after dots are gone: dots drop, new ones enter and some slide diagonally until
 * nothing moves. Falling plans a wave by changing the level's record at once and marking the path
 * of each moved dot; MoveWave hands the paths to the view, where an ItemPath flies each dot, and
 * the last landing leads back to Falling. LoopIndex_ widens the moves: 0 only drops, 1 adds
 * refills and slides below obstacles, 2 and up also slides into deeper gaps. An empty wave at 2 or
 * more reaches MoveEnd.
 */
#include "board/fall.h"

#include <algorithm>
#include <cmath>

#include "board/board_cells.h"
#include "board/board_hud.h"
#include "board/boom.h"
#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "board/move_state.h"
#include "board/no_move.h"
#include "board/ui_box.h"
#include "frame/msg_sender.h"
#include "frame/time_mgr.h"

namespace {

bool Passable(BOX_TYPE t) {
  return t == BOX_TYPE::NONE || t == BOX_TYPE::NORMAL || t == BOX_TYPE::CLOUD || t == BOX_TYPE::CLOUD2;
}

bool Holding(BOX_TYPE t) {
  return t == BOX_TYPE::NORMAL || t == BOX_TYPE::CLOUD || t == BOX_TYPE::CLOUD2;
}

// Obstacles that no dot passes: ice and every block.
bool Stops(BOX_TYPE t) {
  return LvData::Block(t);
}

}  // namespace

bool IsEmptyCell(int i) {
  const LvData* lv = LoadMgr::LvData_();
  int color = 0;
  const BOX_TYPE t = lv->GetData_(i, color);
  return i >= 0 && i < lv->XY_() && Holding(t) && !lv->Colors_.count(i);
}

// ItemPath --------------------------------------------------------------------------------------

ItemPath* ItemPath::Get() {
  return PoolMgr::Get<ItemPath>();
}

void ItemPath::AddPoint(int cell) {
  List_.push_back(cell);
  Last_ = cell;
}

int ItemPath::Rows_() const {
  const LvData* lv = LoadMgr::LvData_();
  return List_.empty() ? 0 : (Last_ - List_.front()) / lv->X_;
}

void ItemPath::SetSpeed(int rows) {
  Speed_ = rows == 1 ? 10.0f : rows == 2 ? 12.0f : rows == 3 ? 13.0f : 14.0f;  // anything else: 14
}

void ItemPath::Aim(size_t step) {
  const LvData* lv = LoadMgr::LvData_();
  int cell = List_[step];
  int row = 0;
  // A cell above the board (negative) is brought onto it one row at a time: row -1, -2, ...
  while (cell < 0) {
    // Needed because % would give a negative column: with 7 columns, -4 becomes cell 3 with row
    // -1, right above the top row.
    cell += lv->X_;
    --row;
  }
  TargetCol_ = cell % lv->X_;
  TargetRow_ = row < 0 ? row : cell / lv->X_;
  Target_ = CellPos(TargetCol_, TargetRow_);
}

void ItemPath::Play(UIColor* dot, std::function<void()> callback) {
  Item_ = dot;
  Done_ = std::move(callback);
  Step_ = 0;
  Aim(0);
  dot->Grid_->SetXY(Target_);
  dot->Grid_->SetVisible(true);
  Running_ = true;
  // The path keeps its timer from one flight to the next: only the first flight creates it.
  if (Timer_)
    TimeMgr::Relink(Timer_, 16, -1);
  else
    Timer_ = TimeMgr::AddInterTimer([this](int, float) { OnTick(); }, 16, -1);
}

void ItemPath::Finish() {
  if (auto done = std::move(Done_)) done();
  Done_ = nullptr;
}

void ItemPath::OnTick() {
  if (!Running_) return;
  if (Item_->Fall_ && Item_->Fall_->playing()) return;
  // A dot gone in mid-flight still reports its arrival; otherwise its wave would never count as
  // landed.
  if (!Item_->Active_) {
    Running_ = false;
    Finish();
    PoolMgr::Return(this);
    return;
  }
  toolkit::UiObject& g = *Item_->Grid_;
  const engine::Vec2 p = g.xy();
  // Within two ticks' travel the dot snaps to the target, and the y test catches an overshoot. At
  // speed 10 a 90-unit drop takes seven moves to 70, then the last 20 are jumped.
  if ((std::fabs(p.x - Target_.x) <= 2 * Speed_ && std::fabs(p.y - Target_.y) <= 2 * Speed_) ||
      p.y >= Target_.y) {
    g.SetXY(Target_);
    ++Step_;
    if (Step_ < static_cast<int>(List_.size())) {
      const int previousCol = TargetCol_;
      Aim(static_cast<size_t>(Step_));
      Dir_ = TargetCol_ > previousCol ? 1 : TargetCol_ < previousCol ? -1 : 0;
      return;
    }
    Running_ = false;
    if (Timer_) Timer_->Stop();
    // The callback may start the next wave right here; this path is not yet back in the pool, so
    // that wave cannot take it.
    Finish();
    // The landing bounce plays on the dot; the path has no more to do and goes back to the pool
    // now (waiting for the bounce would lose the path when the dot is cleared meanwhile).
    if (Item_->Fall_) Item_->Fall_->Play();
    PoolMgr::Return(this);
    return;
  }
  g.SetXY(p.x + static_cast<float>(Dir_) * Speed_, p.y + Speed_);
}

void ItemPath::Reset() {
  // Must come before the fields are cleared: even a flight cut short puts its dot on the path's
  // last cell, where the record already has it.
  if (Item_ && !List_.empty()) Item_->MoveTo(Last_, false);
  if (Timer_) Timer_->Stop();
  Item_ = nullptr;
  List_.clear();
  Last_ = 0;
  Done_ = nullptr;
  Step_ = Dir_ = 0;
  Running_ = false;
  Speed_ = 12;
}

// Move ------------------------------------------------------------------------------------------

void Move::Clear() {
  Count_ = 0;
}

void Move::Mark_(int from, int to) {
  // A dot that hops again this wave continues its path: paths end where their dots are now.
  for (size_t k = 0; k < Count_; ++k)
    if (Marks_[k].back() == from) {
      // With 7 columns, 3 to 10 and then 10 to 17 become one flight 3, 10, 17.
      Marks_[k].push_back(to);
      return;
    }
  if (Count_ == Marks_.size()) Marks_.emplace_back();
  FallPath& path = Marks_[Count_++];
  path.clear();
  path.push_back(from);
  path.push_back(to);
}

// Finds the nearest loose dot straight above, looking through holes and empty cells; an obstacle
// ends the search, and top is then left unset.
bool Move::CAN_UP_MOVE(int i, int& top) const {
  const LvData* lv = LoadMgr::LvData_();
  for (int k = i - lv->X_; k >= 0; k -= lv->X_) {
    int color = 0;
    const BOX_TYPE t = lv->GetData_(k, color);
    if (Holding(t) && lv->Colors_.count(k)) {
      top = k;
      return true;
    }
    if (Stops(t)) return false;
  }
  return false;
}

// True when the column is open from i to the top edge, holes included, so that a new dot may
// enter; one dot or obstacle on the way makes it false.
bool Move::UP_EMPTY(int i) const {
  const LvData* lv = LoadMgr::LvData_();
  for (int k = i - lv->X_; k >= 0; k -= lv->X_) {
    int color = 0;
    const BOX_TYPE t = lv->GetData_(k, color);
    if (t == BOX_TYPE::NONE) continue;
    if (!Holding(t) || lv->Colors_.count(k)) return false;
  }
  return true;
}

void Move::MOVE_VER(int i) {
  const LvData* lv = LoadMgr::LvData_();
  const int above = i - lv->X_;
  if (above < 0) return;
  int color = 0;
  if (!Passable(lv->GetData_(above, color))) return;
  int top = 0;
  if (CAN_UP_MOVE(i, top)) MOVE_DATA(top, i);
}

bool Move::CAN_CROSS_MOVE(int i, int& top) const {
  const LvData* lv = LoadMgr::LvData_();
  const int col = i % lv->X_;
  auto movable = [lv](int k) {
    if (k < 0) return false;
    int color = 0;
    const BOX_TYPE t = lv->GetData(k, color);
    return Holding(t) && lv->Colors_.count(k) && color <= 6;  // falling pieces never slide
  };
  const int left = lv->Neighbour(i, -1, -1), right = lv->Neighbour(i, 1, -1);
  const bool l = movable(left), r = movable(right);
  // When both neighbours can slide, the one nearer the middle goes: of 7 columns, 4 to 6 take the
  // left one and 0 to 3 the right.
  if (l && r)
    top = col > lv->X_ / 2 ? left : right;
  else if (l)
    top = left;
  else if (r)
    top = right;
  else
    return false;
  return true;
}

void Move::CROSS_MOVE(int i) {
  int top = 0;
  if (CAN_CROSS_MOVE(i, top)) MOVE_DATA(top, i);
}

void Move::MOVE_CROSS(int i, bool cross) {
  const LvData* lv = LoadMgr::LvData_();
  if (i < lv->X_) {
    RANDOM_ADD(i);
    return;
  }
  int color = 0;
  const BOX_TYPE above = lv->GetData_(i - lv->X_, color);
  if (Stops(above)) {
    CROSS_MOVE(i);
  } else if (Passable(above)) {
    if (UP_EMPTY(i)) {
      RANDOM_ADD(i);
    } else {
      // If no dot can drop here, an obstacle higher up closes the column; from LoopIndex_ 2 on
      // such a gap is filled from the side.
      int top = 0;
      if (CAN_UP_MOVE(i, top))
        MOVE_DATA(top, i);
      else if (cross)
        CROSS_MOVE(i);
    }
  }
}

void Move::MOVE_DATA(int top, int i) {
  if (!Cells_.HasDot(top)) return;
  Cells_.MoveDot(top, i);
  Mark_(top, i);
}

void Move::RANDOM_ADD(int i) {
  LvData* lv = LoadMgr::LvData_();
  if (lv->Colors_.count(i)) return;
  const int color = lv->RandomColor(false, -1);
  Cells_.PutDot(i, color, true);
  // The flight starts one cell above i: for a top-row cell that is a negative index, which Aim
  // places above the board.
  Mark_(i - lv->X_, i);
}

// Fall ------------------------------------------------------------------------------------------

void Fall::BoomEnd(std::function<void()> callback) {
  Cbv_ = std::move(callback);
  LoopIndex_ = 0;
  ++generation_;
  Falling();
}

void Fall::Abandon() {
  Cbv_ = nullptr;
  ++generation_;
  // Nothing of a settling may call back once the board is cleared: delayed steps end, and the
  // dots in flight drop their arrival.
  Board_.view.Cancel(this);
  Board_.view.StopWave();
}

void Fall::Clear() {
  Abandon();
  MoveMgr_.Clear();
}

// The board's other collaborators may be gone already: only this settling's own state is dropped.
Fall::~Fall() {
  Abandon();
}

bool Fall::Loop(int loopIndex) {
  B_ = false;
  const LvData* lv = LoadMgr::LvData_();
  Move& move = MoveMgr_;
  // From the bottom up, so that a cell just vacated is filled in the same pass: with 7 columns, 17
  // takes the dot of 10, then 10 takes that of 3.
  for (int i = lv->XY_() - 1; i >= 0; --i) {
    if (!IsEmptyCell(i)) continue;
    if (loopIndex == 0)
      move.MOVE_VER(i);
    else
      move.MOVE_CROSS(i, loopIndex > 1);
    // Set for an empty cell even when nothing could fill it, so a sealed gap keeps this true and
    // the caller has to limit its passes.
    B_ = true;
  }
  return B_;
}

void Fall::Falling() {
  if (!Board_.on) return;
  MoveMgr_.Clear();
  for (int pass = 0; pass < 12; ++pass)
    if (!Loop(LoopIndex_)) break;
  if (LoopIndex_ > 1) {
    MoveWave();
  } else {
    const int generation = generation_;
    Board_.view.Later(this, 0.3f, [this, generation] {
      if (generation == generation_) MoveWave();
    });
  }
}

void Fall::MoveWave() {
  if (!Board_.on) return;
  const std::span<const FallPath> marks = MoveMgr_.Marks();
  if (marks.empty()) {
    if (LoopIndex_ < 2) {
      ++LoopIndex_;
      Falling();
    } else {
      MoveEnd();
    }
    return;
  }
  const int generation = generation_;
  // The view has to read the paths before it reports the landing, since the next Falling reuses
  // the storage behind marks.
  Board_.view.PlayWave(marks, [this, generation] {
    if (generation != generation_) return;
    ++LoopIndex_;
    Falling();
  });
}

void Fall::MoveEnd() {
  LvData* lv = LoadMgr::LvData_();
  if (lv->Mode_ == DADAD_STATUS::FALL) {
    bool collected = false;
    for (int i = 0; i < lv->XY_(); ++i) {
      int color = 0;
      const BOX_TYPE t = lv->GetData_(i, color);
      if (t == BOX_TYPE::NONE || LvData::Block(t) || (color != 7 && color != 8) || !LvData::IsLow(i))
        continue;
      if (ModeMgr_) ModeMgr_->Collect(i, color);
      BoomMgr_.RECYCLE(i, false);
      collected = true;
    }
    // Removed pieces open new gaps, so the settling goes on with LoopIndex_ still at 2 or more,
    // and the callback waits until a wave ends with nothing to collect.
    if (collected) {
      const int generation = generation_;
      Board_.view.Later(this, 0.3f, [this, generation] {
        if (generation == generation_) Falling();
      });
      return;
    }
  }
  MoveMgr_.Clear();
  // The callback and the poison spread run while FALLING_ is still set; clearing it earlier would
  // show the board as settled before its last changes.
  if (auto done = std::move(Cbv_)) done();
  Cbv_ = nullptr;
  NoMoveMgr_.Arm();
  DadadParams::Poison(Board_.cells);
  Board_.move.NUMBER_ = 0;
  Board_.move.FALLING_ = false;
  MsgSender::SendNil(MsgID::DadadGuideRefresh);
}
