#include "board/touch.h"

#include <algorithm>
#include <cmath>

#include "board/boom.h"
#include "board/boom_xy.h"
#include "board/dadad_base.h"
#include "board/dadad_params.h"
#include "board/fall.h"
#include "board/guide_ctrl.h"
#include "board/lv_data.h"
#include "board/speaker.h"
#include "board/tools.h"
#include "frame/msg_sender.h"

int Touch::Area_(engine::Vec2 pos) const {
  return Dadad_->moveState().USE_STATUS_ != 0 ? -1 : InArea_(pos);
}

int Touch::InArea_(engine::Vec2 pos) const {
  return DadadParams::CanTouch_(Dadad_->moveState()) ? Dadad_->View().CellAt(pos) : -1;
}

void Touch::OnTouch(engine::Vec2 pos) {
  MsgSender::SendNil(MsgID::DadadTouch);
  Over(Area_(pos));
}

void Touch::OnTouchCell(int cell) {
  MsgSender::SendNil(MsgID::DadadTouch);
  Over(Dadad_->moveState().USE_STATUS_ == 0 && DadadParams::CanTouch_(Dadad_->moveState()) ? cell : -1);
}

void Touch::Over(int i) {
  // During a lesson only the cells of its path take the finger; the demonstration board has none.
  if (i < 0 || (!Dadad_->IsGuide_() && GuideCtrl::CanNotMove(i))) return;
  LvData* lv = Dadad_->LvData_();
  if (i >= lv->XY_() || i == LastIndex_) return;
  Add(i);
  lv->StartTouch();  // the clock of a timed level starts with the first touch on a cell
}

void Touch::Add(int i) {
  LvData* lv = Dadad_->LvData_();
  int color = 0;
  const BOX_TYPE type = lv->GetData(i, color);
  if (color > 6 || !LvData::Cross(type)) return;
  if (List_.empty()) {
    Color_ = color;
  } else if (color != Color_) {
    return;
  }
  auto at = std::find(List_.begin(), List_.end(), i);
  if (at != List_.end()) {
    // Back-tracking: only the dot before the last one is accepted, and it takes the last one off.
    if (List_.size() < 2 || List_[List_.size() - 2] != i) return;
    const int removed = List_.back();
    List_.pop_back();
    LastIndex_ = List_.back();
    TouchCbv(TouchStatus::REMOE, removed);
    TouchCbv(TouchStatus::SELECT_OFF, removed);
    if (Dadad_->BoomXYMgr_) Dadad_->BoomXYMgr_->TouchMove(List_);
    Dadad_->View().Vibrate(15, 170);
    return;
  }
  if (!List_.empty()) {
    const int dc = std::abs(i % lv->X_ - LastIndex_ % lv->X_),
              dr = std::abs(i / lv->X_ - LastIndex_ / lv->X_);
    if (dc > 1 || dr > 1) return;
  }
  List_.push_back(i);
  Dadad_->View().Vibrate(15, 170);
  LastIndex_ = i;
  TouchCbv(TouchStatus::ADD, i);
  if (List_.size() == 6) TouchCbv(TouchStatus::SELECT_ON, i);
  if (Dadad_->BoomXYMgr_) Dadad_->BoomXYMgr_->TouchMove(List_);
}

PATH Touch::AddTarget() const {
  if (List_.size() < 2) return PATH::NONE;
  return PATH_(List_[List_.size() - 2], List_.back());
}

PATH Touch::PATH_(int start, int end) const {
  const LvData* lv = Dadad_->LvData_();
  const int sc = start % lv->X_, sr = start / lv->X_, ec = end % lv->X_, er = end / lv->X_;
  if (sc == ec && sr == er) return PATH::NONE;
  if (sc == ec) return sr < er ? PATH::UP : PATH::DOWN;
  if (sr == er) return sc < ec ? PATH::LEFT : PATH::RIGHT;
  if (sc < ec) return sr < er ? PATH::LEFT_UP : PATH::LEFT_DOWN;
  return sr < er ? PATH::RIGHT_UP : PATH::RIGHT_DOWN;
}

void Touch::SwitchOn(int i, bool on) {
  Dadad_->View().PathShown(i, on, Color_, AddTarget());
}

void Touch::TouchCbv(TouchStatus status, int i) {
  switch (status) {
    case TouchStatus::ADD:
      SwitchOn(i, true);
      if (!Dadad_->IsGuide_()) {
        if (Dadad_->SpeakMgr_) Dadad_->SpeakMgr_->SetBar(static_cast<int>(List_.size()), Color_);
        Dadad_->View().Sound("dots_连线" + std::to_string(std::min<size_t>(List_.size(), 7)));
      }
      break;
    case TouchStatus::REMOE:
      if (!Dadad_->IsGuide_() && Dadad_->SpeakMgr_)
        Dadad_->SpeakMgr_->SetBar(static_cast<int>(List_.size()), Color_);
      SwitchOn(i, false);
      break;
    case TouchStatus::REMOVE_ALL:
      SwitchOn(i, false);
      break;
    case TouchStatus::BOOM:
      if (Dadad_->BoomMgr_) Dadad_->BoomMgr_->RECYCLE(i, false);
      break;
    case TouchStatus::SELECT_ON:
    case TouchStatus::SELECT_OFF:
      if (Dadad_->Cells().HasDot(i)) Dadad_->Cells().SetSixMark(i, status == TouchStatus::SELECT_ON);
      break;
  }
}

void Touch::OnRelease(engine::Vec2 pos) {
  Released(InArea_(pos));
}

void Touch::OnReleaseCell(int cell) {
  Released(DadadParams::CanTouch_(Dadad_->moveState()) ? cell : -1);
}

void Touch::Released(int toolCell) {
  MsgSender::SendNil(MsgID::DadadTouch);
  if (Dadad_->SpeakMgr_) Dadad_->SpeakMgr_->Clear();
  if (Dadad_->moveState().USE_STATUS_ != static_cast<int>(USE_::NONE)) {
    // The touch was a tool's: no path was drawn (a path begun before the tool was armed is let
    // go without a move), and the tool is used where the finger was lifted.
    for (int i : List_) TouchCbv(TouchStatus::REMOVE_ALL, i);
    Reset();
    if (Dadad_->ToolsMgr_) Dadad_->ToolsMgr_->UseTools(toolCell);
  } else {
    TouchEnd([this](const std::vector<int>& path) {
      Dadad_->moveState().NUMBER_ = 0;
      Dadad_->BoomMgr_->TouchBoom(path, [this] {
        if (Dadad_->GoodMgr_) Dadad_->GoodMgr_->Show(Dadad_->moveState().NUMBER_);
        Dadad_->FallMgr_->BoomEnd(nullptr);
      });
    });
  }
  if (Dadad_->BoomXYMgr_) Dadad_->BoomXYMgr_->Clear();
}

void Touch::TouchEnd(const std::function<void(const std::vector<int>&)>& callback) {
  if (!Dadad_->On_) return;
  for (int i : List_) TouchCbv(TouchStatus::REMOVE_ALL, i);
  if (List_.size() < 3) {
    MsgSender::SendNil(MsgID::DadadGuideRefresh);
  } else {
    Released_ = List_;
    callback(Released_);
    Dadad_->LvData_()->CurStep_ -= 1;
    if (Dadad_->ModeMgr_) Dadad_->ModeMgr_->MoveMade();
  }
  Reset();
}

void Touch::Reset() {
  List_.clear();
  LastIndex_ = -1;
  Color_ = -1;
}
