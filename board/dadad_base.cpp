#include "board/dadad_base.h"

#include <stdexcept>

#include "board/boom.h"
#include "board/boom_xy.h"
#include "board/dadad_params.h"
#include "board/fall.h"
#include "board/lv_data.h"
#include "board/no_move.h"
#include "board/touch.h"
#include "board/ui_box.h"
#include "frame/app_param.h"

using namespace toolkit;

DadadBase::DadadBase(UiComponent* wnd) : Wnd_(wnd) {
  Root_ = Wnd_->RequireChildAs<UiComponent>("_GridCollects");
  BoxRoot_ = Root_->RequireChildAs<UiComponent>("_BgRoot");
  ItemRoot_ = Root_->RequireChildAs<UiComponent>("_ItemRoot");
  SelectRoot_ = Root_->RequireChildAs<UiComponent>("_SelectRoot");
  TouchArea_ = Root_->RequireChildAs<UiComponent>("_TouchArea");
  // The touch surface reaches far beyond the board so that a drag can wander off and come back.
  TouchArea_->opaque = true;
  TouchArea_->SetSize(5000, 5000);
  TouchArea_->SetXY(-2000, -2000);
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
  for (int i = 0; i < lv->XY_(); ++i) {
    int color = 0;
    const BOX_TYPE type = lv->GetData_(i, color);
    AddBox(i, static_cast<int>(type));
    AddSelect(i);
    if (type != BOX_TYPE::NONE && (type == BOX_TYPE::ICE || !LvData::Block(type)) && lv->Colors_.count(i))
      AddItem(i, color);
  }
  LoadEnd();
}

void DadadBase::Clear() {
  for (auto [i, box] : Boxs_) PoolMgr::Return(box);
  for (auto [i, dot] : Colors_) PoolMgr::Return(dot);
  for (auto [i, s] : Selects_) PoolMgr::Return(s);
  Boxs_.clear();
  Colors_.clear();
  Selects_.clear();
  On_ = false;
}

UIBox* DadadBase::AddBox(int i, int type) {
  UIBox* box = UIBox::Get(i, BoxRoot_);
  box->SetValue(type);
  Boxs_[i] = box;
  return box;
}

UIColor* DadadBase::AddItem(int i, int color) {
  UIColor* dot = UIColor::Get(i, ItemRoot_);
  dot->SetValue(color);
  Colors_[i] = dot;
  return dot;
}

void DadadBase::AddSelect(int i) {
  Selects_[i] = UISelect::Get(i, SelectRoot_);
}

DadadCenter::DadadCenter(UiComponent* wnd) : DadadBase(wnd) {
  // Collaborators in the order the rules need them. The path meter, tools, sixth-dot bonus and
  // level-end sequence join this list with their rules.
  BoomMgr_ = std::make_unique<Boom>(this);
  FallMgr_ = std::make_unique<Fall>(this);
  MoveMgr_ = std::make_unique<Move>(this);
  BoomXYMgr_ = std::make_unique<BoomXY>(this);
  NoMoveMgr_ = std::make_unique<NoMove>(this);
  TouchMgr_ = std::make_unique<Touch>(this);
  GoodMgr_ = std::make_unique<Good>(this);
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

void DadadCenter::Clear() {
  DadadBase::Clear();
  if (FallMgr_) FallMgr_->Clear();
  if (TouchMgr_) TouchMgr_->Clear();
  if (BoomMgr_) BoomMgr_->Clear();
}

void DadadCenter::OnUpdate(int tick) {
  if (BoomMgr_) BoomMgr_->OnUpdate(tick);
  if (ModeMgr_) ModeMgr_->OnUpdate(tick);
  if (NoMoveMgr_) NoMoveMgr_->OnUpdate(tick);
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

void GetPos2(const CellMap<UIBox*>& boxGrids, engine::Vec2& V1, engine::Vec2& V2, engine::Vec2& Infer) {
  const LvData* lv = LoadMgr::LvData_();
  Infer = lv && lv->Y_ % 2 == 0 ? engine::Vec2{0, DadadParams::Width_ / 2.0f} : engine::Vec2{0, 0};
  int minCol = 99999, minRow = 99999, maxCol = 0, maxRow = 0;
  V1 = {999999, 999999};
  V2 = {0, 0};
  if (!lv) return;
  for (const auto& [i, box] : boxGrids) {
    const int col = i % lv->X_, row = i / lv->X_;
    const engine::Vec2 g = box->Grid_->LocalToGlobal({0, 0});
    if (col < minCol) minCol = col, V1.x = g.x;
    if (row < minRow) minRow = row, V1.y = g.y;
    if (col > maxCol) maxCol = col, V2.x = g.x;
    if (row > maxRow) maxRow = row, V2.y = g.y;
  }
}
