/*
 * Turns touch input into a path of dots and acts on its release. Points and cell numbers both end
 * up in Over, which filters them and lets Add grow or shorten List_; the changes are shown through
 * TouchCbv. A release goes through Released, which either uses the armed tool or has TouchEnd hand
 * over a path of at least three dots and spend a move. List_, LastIndex_ and Color_ describe the
 * same path, and Reset clears them together.
 */
#include "board/touch.h"

#include <algorithm>
#include <cmath>

#include "board/board_cells.h"
#include "board/board_hud.h"
#include "board/board_view.h"
#include "board/boom.h"
#include "board/boom_xy.h"
#include "board/dadad_params.h"
#include "board/fall.h"
#include "board/guide_ctrl.h"
#include "board/lv_data.h"
#include "board/move_state.h"
#include "board/speaker.h"
#include "board/tools.h"
#include "frame/msg_sender.h"

// Refuses every cell while a tool is armed, so no path grows then. The release goes by InArea_
// instead, because the tool still needs the cell under the finger.
int Touch::Area_(engine::Vec2 pos) const {
  return Board_.move.USE_STATUS_ != 0 ? -1 : InArea_(pos);
}

int Touch::InArea_(engine::Vec2 pos) const {
  return DadadParams::CanTouch_(Board_.move) ? Board_.view.CellAt(pos) : -1;
}

void Touch::OnTouch(engine::Vec2 pos) {
  MsgSender::SendNil(MsgID::DadadTouch);
  Over(Area_(pos));
}

void Touch::OnTouchCell(int cell) {
  MsgSender::SendNil(MsgID::DadadTouch);
  Over(Board_.move.USE_STATUS_ == 0 && DadadParams::CanTouch_(Board_.move) ? cell : -1);
}

void Touch::Over(int i) {
  // During a lesson only the cells of its path take the finger; the demonstration board has none.
  if (i < 0 || (!Board_.guide && GuideCtrl::CanNotMove(i))) return;
  LvData* lv = LoadMgr::LvData_();
  if (i >= lv->XY_() || i == LastIndex_) return;
  Add(i);
  lv->StartTouch();  // the clock of a timed level starts with the first touch on a cell
}

void Touch::Add(int i) {
  LvData* lv = LoadMgr::LvData_();
  int color = 0;
  const BOX_TYPE type = lv->GetData(i, color);
  if (color > 6 || !LvData::Cross(type)) return;
  // The first dot fixes the colour of the path; later ones must match it.
  if (List_.empty()) {
    Color_ = color;
  } else if (color != Color_) {
    return;
  }
  auto at = std::find(List_.begin(), List_.end(), i);
  if (at != List_.end()) {
    // Back-tracking: only the dot before the last one is accepted, and it takes the last one off.
    if (List_.size() < 2 || List_[List_.size() - 2] != i) return;
    // The path is shortened before the callbacks, which read its new length for the meter and its
    // new end for the connector. With the path 3, 4, 5 a finger back on 4 takes 5 off, while one
    // on 3 changes nothing.
    const int removed = List_.back();
    List_.pop_back();
    LastIndex_ = List_.back();
    TouchCbv(TouchStatus::REMOE, removed);
    TouchCbv(TouchStatus::SELECT_OFF, removed);
    Parts_.blasts.TouchMove(List_);
    Board_.view.Vibrate(15, 170);
    return;
  }
  if (!List_.empty()) {
    // Columns and rows are compared, not indexes, since consecutive cells can lie at opposite
    // edges: with X_ 7, cells 6 and 7 are in columns 6 and 0, so dc is 6 and the step is refused.
    // Diagonal steps pass.
    const int dc = std::abs(i % lv->X_ - LastIndex_ % lv->X_),
              dr = std::abs(i / lv->X_ - LastIndex_ / lv->X_);
    if (dc > 1 || dr > 1) return;
  }
  List_.push_back(i);
  Board_.view.Vibrate(15, 170);
  LastIndex_ = i;
  TouchCbv(TouchStatus::ADD, i);
  // The mark goes to the sixth dot itself, so a longer path adds no second one; stepping back over
  // that dot takes it off again.
  if (List_.size() == 6) TouchCbv(TouchStatus::SELECT_ON, i);
  Parts_.blasts.TouchMove(List_);
}

PATH Touch::AddTarget() const {
  if (List_.size() < 2) return PATH::NONE;
  return PATH_(List_[List_.size() - 2], List_.back());
}

// A larger row at the end counts as UP and a larger column as LEFT. With X_ 7, going from 8
// (column 1, row 1) to 16 (column 2, row 2) gives LEFT_UP.
PATH Touch::PATH_(int start, int end) const {
  const LvData* lv = LoadMgr::LvData_();
  const int sc = start % lv->X_, sr = start / lv->X_, ec = end % lv->X_, er = end / lv->X_;
  if (sc == ec && sr == er) return PATH::NONE;
  if (sc == ec) return sr < er ? PATH::UP : PATH::DOWN;
  if (sr == er) return sc < ec ? PATH::LEFT : PATH::RIGHT;
  if (sc < ec) return sr < er ? PATH::LEFT_UP : PATH::LEFT_DOWN;
  return sr < er ? PATH::RIGHT_UP : PATH::RIGHT_DOWN;
}

// Takes the colour and the direction from the current path, so it has to run before Reset clears
// them.
void Touch::SwitchOn(int i, bool on) {
  Board_.view.PathShown(i, on, Color_, AddTarget());
}

void Touch::TouchCbv(TouchStatus status, int i) {
  switch (status) {
    case TouchStatus::ADD:
      SwitchOn(i, true);
      if (!Board_.guide) {
        if (Parts_.meter) Parts_.meter->SetBar(static_cast<int>(List_.size()), Color_);
        // The clip name ends in the path length, capped at 7: a ninth dot plays the same clip as
        // the seventh.
        Board_.view.Sound("dots_连线" + std::to_string(std::min<size_t>(List_.size(), 7)));
      }
      break;
    case TouchStatus::REMOE:
      if (!Board_.guide && Parts_.meter) Parts_.meter->SetBar(static_cast<int>(List_.size()), Color_);
      SwitchOn(i, false);
      break;
    case TouchStatus::REMOVE_ALL:
      SwitchOn(i, false);
      break;
    case TouchStatus::BOOM:
      Parts_.boom.RECYCLE(i, false);
      break;
    case TouchStatus::SELECT_ON:
    case TouchStatus::SELECT_OFF:
      if (Board_.cells.HasDot(i)) Board_.cells.SetSixMark(i, status == TouchStatus::SELECT_ON);
      break;
  }
}

void Touch::OnRelease(engine::Vec2 pos) {
  Released(InArea_(pos));
}

void Touch::OnReleaseCell(int cell) {
  Released(DadadParams::CanTouch_(Board_.move) ? cell : -1);
}

void Touch::Released(int toolCell) {
  MsgSender::SendNil(MsgID::DadadTouch);
  if (Parts_.meter) Parts_.meter->Clear();
  if (Board_.move.USE_STATUS_ != static_cast<int>(USE_::NONE)) {
    // The touch was a tool's: no path was drawn (a path begun before the tool was armed is let
    // go without a move), and the tool is used where the finger was lifted.
    for (int i : List_) TouchCbv(TouchStatus::REMOVE_ALL, i);
    Reset();
    Parts_.tools.UseTools(toolCell);
  } else {
    TouchEnd([this](const std::vector<int>& path) {
      // Zeroed before the clear, because the praise shown after it goes by this number.
      Board_.move.NUMBER_ = 0;
      Parts_.boom.TouchBoom(path, [this] {
        if (Parts_.praise) Parts_.praise->Show(Board_.move.NUMBER_);
        Parts_.fall.BoomEnd(nullptr);
      });
    });
  }
  Parts_.blasts.Clear();
}

void Touch::TouchEnd(const std::function<void(const std::vector<int>&)>& callback) {
  if (!Board_.on) return;
  for (int i : List_) TouchCbv(TouchStatus::REMOVE_ALL, i);
  if (List_.size() < 3) {
    MsgSender::SendNil(MsgID::DadadGuideRefresh);
  } else {
    // The callback gets a copy, so emptying List_ below doesn't take the path away from it.
    Released_ = List_;
    callback(Released_);
    LoadMgr::LvData_()->CurStep_ -= 1;
    if (Parts_.hud) Parts_.hud->MoveMade();
  }
  Reset();
}

void Touch::Reset() {
  List_.clear();
  // Without this a new path could not begin on the cell where the last one ended, since Over skips
  // LastIndex_.
  LastIndex_ = -1;
  Color_ = -1;
}
