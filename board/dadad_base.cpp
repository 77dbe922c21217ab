#include "board/dadad_base.h"

#include "board/boom.h"
#include "board/boom_xy.h"
#include "board/dadad_params.h"
#include "board/fall.h"
#include "board/lv_data.h"
#include "board/no_move.h"
#include "board/touch.h"
#include "board/ui_box.h"

using namespace toolkit;

DadadBase::DadadBase(BoardView& view) : View_(view), BoardCells_(&view) {
  // Collaborators in the order the rules need them. The path meter, tools, sixth-dot bonus and
  // level-end sequence join this list with their rules.
  BoomMgr_ = std::make_unique<Boom>(this);
  FallMgr_ = std::make_unique<Fall>(this);
  MoveMgr_ = std::make_unique<Move>(this);
  BoomXYMgr_ = std::make_unique<BoomXY>(this);
  NoMoveMgr_ = std::make_unique<NoMove>(this);
  TouchMgr_ = std::make_unique<Touch>(this);
}

DadadBase::~DadadBase() = default;

LvData* DadadBase::LvData_() const {
  return LoadMgr::LvData_();
}

void DadadBase::Refresh() {
  Clear();
  On_ = true;
  LvData* lv = LvData_();
  if (!lv) return;
  View_.Build(*lv);
  LoadEnd();
}

void DadadBase::Clear() {
  BoardCells_.Clear();
  View_.Teardown();
  On_ = false;
  if (FallMgr_) FallMgr_->Clear();
  if (TouchMgr_) TouchMgr_->Clear();
  if (BoomMgr_) BoomMgr_->Clear();
}

void DadadBase::OnUpdate(int tick) {
  if (BoomMgr_) BoomMgr_->OnUpdate(tick);
  if (ModeMgr_) ModeMgr_->OnUpdate(tick);
  if (NoMoveMgr_) NoMoveMgr_->OnUpdate(tick);
}

DadadCenter::DadadCenter(UiComponent* wnd) : DadadView(wnd), DadadBase(static_cast<DadadView&>(*this)) {
  Cells_ = &Cells();
  GoodMgr_ = std::make_unique<Good>(Wnd_);
  // The window's input: touches on the surface become the path.
  TouchArea_->draggable = true;
  TouchArea_->onTouchBegin().Add([this](EventContext& e) { TouchMgr_->OnTouch(e.pos); });
  TouchArea_->onTouchMove().Add([this](EventContext& e) { TouchMgr_->OnTouch(e.pos); });
  TouchArea_->onTouchEnd().Add([this](EventContext&) {
    TouchMgr_->OnRelease();
    TouchArea_->SetXY(-2000, -2000);  // dragging moved it
  });
}

DadadCenter::~DadadCenter() {
  Clear();
}

void DadadCenter::LoadEnd() {
  engine::Vec2 v1, v2, infer;
  GetPos2(Boxs_, v1, v2, infer);
  const LvData* lv = LvData_();
  const float w = Wnd_->width(), h = Wnd_->height();
  Root_->SetXY(w / 2 - (infer.x + (v2.x - v1.x) / 2),
               h / 2 - (infer.y + (v2.y - v1.y) / 2) - (lv && lv->Mode_ == DADAD_STATUS::FALL ? 40 : 20));
  // The panel behind the board frames exactly its cells.
  if (UiObject* bg = Root_->GetChild("_BoardBg"); bg && lv) {
    constexpr float kRim = 14;
    const float half = DadadParams::Width_ / 2.0f;
    bg->SetXY(-half - kRim, -half - kRim);
    bg->SetSize(static_cast<float>(lv->X_ * DadadParams::Width_) + 2 * kRim,
                static_cast<float>(lv->Y_ * DadadParams::Width_) + 2 * kRim);
  }
  On_ = true;
  if (ModeMgr_) ModeMgr_->Refresh();
}

void DadadCenter::ChangeLge() {
  if (ModeMgr_) ModeMgr_->ChangeLge();
}

void DadadCenter::Poi(int i) {
  LvData* lv = LvData_();
  if (!lv) return;
  int color = 0;
  const BOX_TYPE type = lv->GetData_(i, color);
  if (auto dot = Colors_.find(i); dot != Colors_.end()) {
    if (lv->Colors_.count(i)) {
      dot->second->SetValue(color);
    } else {
      PoolMgr::Return(dot->second);
      Colors_.erase(dot);
    }
  }
  if (auto box = Boxs_.find(i); box != Boxs_.end()) {
    box->second->SetValue(static_cast<int>(type));
    box->second->PlayPoison();
  }
}
