/*
 * Changes go to the level record that LoadMgr currently holds, then to the marks kept here, and
 * last to the view, so the view is told once the record already has the new state. Marks are keyed
 * by cell, not by dot, so moves and removals have to carry or drop them here. A flying blast mark
 * goes from AimBlast to LandBlast by id, which stays valid while its cell changes.
 */
#include "board/board_cells.h"

#include "board/board_view.h"
#include "board/lv_data.h"
#include "engine/engine.h"
#include "frame/msg_sender.h"

namespace {

LvData& Lv() {
  return *LoadMgr::LvData_();
}

}  // namespace

void BoardCells::PutDot(int i, int color, bool entering) {
  Lv().Colors_[i] = color;
  if (View_) View_->DotPut(i, color, entering);
}

void BoardCells::RemoveDot(int i) {
  Lv().RemoveColor(i);
  Blasts_.erase(i);
  Aims_.erase(i);
  // This comes before DotRemoved because SpendSixMark asks the view for the dot's position.
  if (SixMark_ == i) SpendSixMark(i);
  if (View_) View_->DotRemoved(i);
}

void BoardCells::MoveDot(int from, int to) {
  LvData& lv = Lv();
  const int stored = lv.Colors_.at(from);
  lv.RemoveColor(from);
  lv.Colors_[to] = stored;
  if (auto mark = Blasts_.find(from); mark != Blasts_.end()) {
    const int kind = mark->second;
    Blasts_.erase(mark);
    Blasts_[to] = kind;
  }
  if (auto aim = Aims_.find(from); aim != Aims_.end()) {
    const Aim moving = aim->second;
    Aims_.erase(aim);
    Aims_[to] = moving;
  }
  if (SixMark_ == from) SixMark_ = to;
  if (View_) View_->DotMoved(from, to);
}

void BoardCells::Recolor(int i, int color) {
  Lv().Colors_[i] = color;
  if (View_) View_->DotRecolored(i, color);
}

void BoardCells::SetType(int i, BOX_TYPE type) {
  Lv().Box(i, type);
  if (View_) View_->CellTyped(i, type);
}

void BoardCells::SetBlast(int i, int kind) {
  if (kind == 0) kind = 1 + engine::Engine::Inst().random().Range(0, 2);
  Blasts_[i] = kind;
  if (View_) View_->BlastShown(i, kind);
}

int BoardCells::AimBlast(int i, int kind) {
  if (kind == 0) kind = 1 + engine::Engine::Inst().random().Range(0, 2);
  const int id = NextAim_++;
  // A second aim at the same cell replaces the first, whose id then matches nothing when it lands.
  Aims_[i] = {id, kind};
  return id;
}

void BoardCells::LandBlast(int aim) {
  // Searches by id: aim 0 set on cell 4 is found under 9 after MoveDot(4, 9). Returning right
  // after the erase avoids iterating on through the changed map.
  for (auto [i, on] : Aims_)
    if (on.id == aim) {
      const int kind = on.kind;
      Aims_.erase(i);
      if (HasDot(i)) SetBlast(i, kind);
      return;
    }
}

// LandBlast erases the aim even when the dot is gone, so each pass shortens the map and the loop
// ends.
void BoardCells::LandBlasts() {
  while (!Aims_.empty()) LandBlast((*Aims_.begin()).second.id);
}

int BoardCells::Blast(int i) const {
  auto mark = Blasts_.find(i);
  return mark == Blasts_.end() ? 0 : mark->second;
}

void BoardCells::SetSixMark(int i, bool on) {
  if (on)
    SixMark_ = i;
  else if (SixMark_ == i)
    SixMark_ = -1;
  if (View_) View_->SixMarkShown(i, on);
}

void BoardCells::HitIce(int i, int left) {
  if (View_) View_->IceShown(i, left);
  Blasts_.erase(i);
  if (SixMark_ == i) SpendSixMark(i);
}

bool BoardCells::HasDot(int i) const {
  return Lv().Colors_.count(i) != 0;
}

void BoardCells::SpendSixMark(int i) {
  // Reset before sending, so a handler that calls back in cannot spend the same mark twice.
  SixMark_ = -1;
  // The marked sixth dot leaves play: that starts the sixth-dot bonus.
  MsgSender::SendVec(MsgID::DadadSix, View_ ? View_->DotPos(i) : engine::Vec2{});
}

// Touches only the marks; the level record's colours stay as they are.
void BoardCells::Clear() {
  if (SixMark_ >= 0) SpendSixMark(SixMark_);
  Blasts_.clear();
  Aims_.clear();
}
