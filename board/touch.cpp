#include "board/touch.h"

#include <algorithm>
#include <cmath>

#include "board/boom.h"
#include "board/boom_xy.h"
#include "board/dadad_base.h"
#include "board/dadad_params.h"
#include "board/fall.h"
#include "board/lv_data.h"
#include "board/ui_box.h"
#include "frame/msg_sender.h"

using namespace toolkit;

Touch::Touch(DadadBase* dadad) : Dadad_(dadad) {
  UiComponent* area = Dadad_->TouchArea_;
  area->draggable = true;
  area->onTouchBegin().Add([this](EventContext& e) { OnTouch(e.pos); });
  area->onTouchMove().Add([this](EventContext& e) { OnTouch(e.pos); });
  area->onTouchEnd().Add([this](EventContext&) { OnRelease(); });
}

int Touch::Area_(engine::Vec2 pos) const {
  return DadadParams::USE_STATUS_() != 0 ? -1 : InArea_(pos);
}

int Touch::InArea_(engine::Vec2 pos) const {
  if (!DadadParams::CanTouch_()) return -1;
  const LvData* lv = Dadad_->LvData_();
  const engine::Vec2 p = Dadad_->BoxRoot_->GlobalToLocal(pos);
  const float c = (p.x + 45) / 90, r = (p.y + 45) / 90;
  if (c <= 0 || r <= 0 || c >= lv->X_ || r >= lv->Y_) return -1;
  const int i = static_cast<int>(c) + lv->X_ * static_cast<int>(r);
  auto box = Dadad_->Boxs_.find(i);
  if (box == Dadad_->Boxs_.end()) return -1;
  // Only the inner square of a cell counts: the band between cells belongs to no cell.
  constexpr float kHalf = 90 * 0.8f * 0.5f;
  const engine::Vec2 cell = box->second->Pos_;
  if (std::fabs(p.x - cell.x) >= kHalf || std::fabs(p.y - cell.y) >= kHalf) return -1;
  return i;
}

void Touch::OnTouch(engine::Vec2 pos) {
  MsgSender::SendNil(MsgID::DadadTouch);
  const int i = Area_(pos);
  // The tutorial's question whether this cell may be used joins here with the lessons.
  if (i < 0) return;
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
    MsgSender::SendInt2(MsgID::SetVibrator, 15, 170);
    return;
  }
  if (!List_.empty()) {
    const int dc = std::abs(i % lv->X_ - LastIndex_ % lv->X_),
              dr = std::abs(i / lv->X_ - LastIndex_ / lv->X_);
    if (dc > 1 || dr > 1) return;
  }
  List_.push_back(i);
  MsgSender::SendInt2(MsgID::SetVibrator, 15, 170);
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
  if (auto s = Dadad_->Selects_.find(i); s != Dadad_->Selects_.end())
    s->second->Show(on, Color_, AddTarget());
  if (auto dot = Dadad_->Colors_.find(i); dot != Dadad_->Colors_.end()) dot->second->SetTouching(on);
}

void Touch::TouchCbv(TouchStatus status, int i) {
  switch (status) {
    case TouchStatus::ADD:
      SwitchOn(i, true);
      if (!Dadad_->IsGuide_())
        MsgSender::PlayClipSound("dots_连线" + std::to_string(std::min<size_t>(List_.size(), 7)));
      break;
    case TouchStatus::REMOE:
    case TouchStatus::REMOVE_ALL:
      SwitchOn(i, false);
      break;
    case TouchStatus::BOOM:
      if (Dadad_->BoomMgr_) Dadad_->BoomMgr_->RECYCLE(i, false);
      break;
    case TouchStatus::SELECT_ON:
    case TouchStatus::SELECT_OFF:
      if (auto dot = Dadad_->Colors_.find(i); dot != Dadad_->Colors_.end())
        dot->second->SetSixMark(status == TouchStatus::SELECT_ON);
      break;
  }
}

void Touch::OnRelease() {
  MsgSender::SendNil(MsgID::DadadTouch);
  Dadad_->TouchArea_->SetXY(-2000, -2000);  // dragging moved it
  // An armed tool takes the release point instead; tools join here with their rules.
  TouchEnd([this](const std::vector<int>& path) {
    DadadParams::NUMBER_() = 0;
    Dadad_->BoomMgr_->TouchBoom(path, [this] {
      if (Dadad_->GoodMgr_) Dadad_->GoodMgr_->Show(DadadParams::NUMBER_());
      Dadad_->FallMgr_->BoomEnd(nullptr);
    });
  });
  if (Dadad_->BoomXYMgr_) Dadad_->BoomXYMgr_->Clear();
}

void Touch::TouchEnd(const std::function<void(const std::vector<int>&)>& callback) {
  if (!Dadad_->On_) return;
  for (int i : List_) TouchCbv(TouchStatus::REMOVE_ALL, i);
  if (List_.size() < 3) {
    MsgSender::SendNil(MsgID::DadadGuideRefresh);
  } else {
    const std::vector<int> path = List_;
    callback(path);
    Dadad_->LvData_()->CurStep_ -= 1;
  }
  Reset();
}

void Touch::Reset() {
  List_.clear();
  LastIndex_ = -1;
  Color_ = -1;
}
