#include "board/dadad_base.h"

#include <algorithm>
#include <cmath>

#include "board/boom.h"
#include "board/boom_xy.h"
#include "board/dadad_params.h"
#include "board/fall.h"
#include "board/lv_data.h"
#include "board/no_move.h"
#include "board/six.h"
#include "board/speaker.h"
#include "board/tools.h"
#include "board/touch.h"
#include "board/ui_box.h"
#include "board/win.h"
#include "frame/game_core_mgr.h"
#include "toolkit/ui_root.h"

using namespace toolkit;

DadadBase::DadadBase(BoardView& view) : View_(view), BoardCells_(&view) {
  // Collaborators in the order the rules need them (the path meter and the praise banner belong
  // to a board with a window, which installs them).
  BoomMgr_ = std::make_unique<Boom>(this);
  FallMgr_ = std::make_unique<Fall>(this);
  MoveMgr_ = std::make_unique<Move>(this);
  BoomXYMgr_ = std::make_unique<BoomXY>(this);
  NoMoveMgr_ = std::make_unique<NoMove>(this);
  ToolsMgr_ = std::make_unique<Tools>(this);
  SixMgr_ = std::make_unique<Six>(this);
  TouchMgr_ = std::make_unique<Touch>(this);
  Winer_ = std::make_unique<Win>(this);
}

DadadBase::~DadadBase() = default;

LvData* DadadBase::LvData_() const {
  return LoadMgr::LvData_();
}

bool DadadBase::Held() const {
  return Level_ && Level_->GetStatus() == GameCoreStatus::STOP;
}

void DadadBase::Refresh() {
  Clear();
  On_ = true;
  LvData* lv = LvData_();
  if (!lv) return;
  View_.Build(*lv);
  LoadEnd();
  // A board may be laid out without a move: the deadlock check runs a second later, or the player
  // would have nothing to draw and no way on; a layout is never lost by it.
  if (NoMoveMgr_ && !IsGuide_()) NoMoveMgr_->ArmLayout();
}

void DadadBase::Clear() {
  BoardCells_.Clear();
  View_.Teardown();
  On_ = false;
  if (FallMgr_) FallMgr_->Clear();
  if (TouchMgr_) TouchMgr_->Clear();
  if (BoomMgr_) BoomMgr_->Clear();
  if (ToolsMgr_) ToolsMgr_->Clear();
  if (SixMgr_) SixMgr_->Clear();
  if (Winer_) Winer_->Clear();
  Move_ = {};
}

void DadadBase::OnUpdate(int tick) {
  if (BoomMgr_) BoomMgr_->OnUpdate(tick);
  if (SixMgr_) SixMgr_->OnUpdate(tick);
  if (Winer_) Winer_->OnUpdate(tick);
  if (ModeMgr_) ModeMgr_->OnUpdate(tick);
  if (NoMoveMgr_) NoMoveMgr_->OnUpdate(tick);
}

DadadCenter::DadadCenter(UiComponent* wnd) : DadadView(wnd), DadadBase(static_cast<DadadView&>(*this)) {
  Cells_ = &Cells();
  GoodMgr_ = std::make_unique<Good>(Wnd_);
  SpeakMgr_ = std::make_unique<Speaker>(Wnd_);
  // The window's input: touches on the surface become the path.
  TouchArea_->draggable = true;
  TouchArea_->onTouchBegin().Add([this](EventContext& e) { TouchMgr_->OnTouch(e.pos); });
  TouchArea_->onTouchMove().Add([this](EventContext& e) { TouchMgr_->OnTouch(e.pos); });
  TouchArea_->onTouchEnd().Add([this](EventContext& e) {
    TouchMgr_->OnRelease(e.pos);
    TouchArea_->SetXY(-2000, -2000);  // dragging moved it
  });
}

DadadCenter::~DadadCenter() {
  Clear();
}

void DadadCenter::LoadEnd() {
  if (const LvData* lv = LvData_()) Fit(*lv);
  On_ = true;
  if (ModeMgr_) ModeMgr_->Refresh();
  if (SpeakMgr_) SpeakMgr_->Reset();
}

void DadadCenter::Fit(const LvData& lv) {
  // The board stands in the band between the HUD and the tool bar, centred, shrunk to fit when it
  // is too large for it (never enlarged), with room at its sides for the path meter.
  constexpr float kRim = 14;          // the panel behind the cells reaches this far beyond them
  constexpr float kMeter = 31;        // the path meter's room at each side
  constexpr float kGapBelowHud = 16;  // between the HUD and the board
  constexpr float kToolBar = 190;     // the tool bar's room at the bottom of the window
  constexpr float kFallArrows = 34;   // a falling level's arrows below its bottom row
  const float cell = DadadParams::Width_, half = cell / 2;
  const float w = Wnd_->width(), h = Wnd_->height();
  float top = 0, bottom = h - kToolBar;
  if (UiObject* hud = Wnd_->GetChild("_Mode")) top = hud->y() + hud->height() * hud->scale().y + kGapBelowHud;
  if (UiObject* tool = Wnd_->GetChild("_Tool")) bottom = tool->y();
  const float below = lv.Mode_ == DADAD_STATUS::FALL ? kFallArrows : 0;
  const float boardW = static_cast<float>(lv.X_) * cell + 2 * kRim;
  const float boardH = static_cast<float>(lv.Y_) * cell + 2 * kRim + below;
  float scale = std::min({1.0f, (w - 2 * kMeter) / boardW, std::max(1.0f, bottom - top) / boardH});
  // A shrunk board keeps its cells whole pixels wide and its corner on a pixel, so that no seam
  // shows between neighbouring cells.
  const toolkit::UiRoot* stage = toolkit::UiRoot::Inst();
  const float px = stage ? stage->contentScale() : 1.0f;  // pixels per design unit
  if (scale < 1) scale = std::max(1.0f, std::floor(cell * scale * px)) / (cell * px);
  // The panel's top-left corner, in the board's own units, is at (-half - rim, -half - rim).
  const float left = (w - boardW * scale) / 2, upper = top + (bottom - top - boardH * scale) / 2;
  const engine::Vec2 origin = Wnd_->LocalToGlobal({0, 0});
  auto onPixel = [px](float global) { return std::round(global * px) / px; };
  Root_->SetScale(scale, scale);
  Root_->SetXY(onPixel(origin.x + left + (half + kRim) * scale) - origin.x,
               onPixel(origin.y + upper + (half + kRim) * scale) - origin.y);
  // The panel behind the board frames exactly its cells.
  if (UiObject* bg = Root_->GetChild("_BoardBg")) {
    bg->SetXY(-half - kRim, -half - kRim);
    bg->SetSize(boardW, boardH - below);
  }
  if (SpeakMgr_) SpeakMgr_->Place(left, upper, boardW * scale, (boardH - below) * scale);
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
