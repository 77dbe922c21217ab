#include "board/dadad_base.h"

#include <algorithm>
#include <cmath>

#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "board/speaker.h"
#include "board/ui_box.h"
#include "frame/game_core_mgr.h"
#include "toolkit/ui_root.h"

using namespace toolkit;

DadadBase::DadadBase(BoardView& view, bool guide)
    : View_(view),
      Guide_(guide),
      BoardCells_(&view),
      Basics_{view, BoardCells_, Move_, On_, guide},
      MoveMgr_(BoardCells_),
      NoMoveMgr_(Basics_),
      SixMgr_(Basics_),
      BoomXYMgr_(Basics_, ToolsMgr_),
      BoomMgr_(Basics_, BoomXYMgr_, ModeMgr_),
      FallMgr_(Basics_, MoveMgr_, BoomMgr_, NoMoveMgr_, ModeMgr_),
      ToolsMgr_(Basics_, BoomMgr_, FallMgr_, ModeMgr_),
      TouchMgr_(Basics_, {BoomMgr_, FallMgr_, BoomXYMgr_, ToolsMgr_, ModeMgr_, SpeakMgr_, GoodMgr_}),
      Winer_(Basics_, FallMgr_, ToolsMgr_, ModeMgr_, [this] { return Held(); }) {}

DadadBase::~DadadBase() = default;

void DadadBase::SetWindowParts(std::unique_ptr<Speaker> meter, std::unique_ptr<Good> praise) {
  SpeakMgr_ = std::move(meter);
  GoodMgr_ = std::move(praise);
}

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
  if (!Guide_) NoMoveMgr_.ArmLayout();
}

void DadadBase::Clear() {
  BoardCells_.Clear();
  View_.Teardown();
  On_ = false;
  FallMgr_.Clear();
  TouchMgr_.Clear();
  BoomMgr_.Clear();
  ToolsMgr_.Clear();
  SixMgr_.Clear();
  Winer_.Clear();
  Move_ = {};
}

void DadadBase::OnUpdate(int tick) {
  BoomMgr_.OnUpdate(tick);
  SixMgr_.OnUpdate(tick);
  Winer_.OnUpdate(tick);
  if (ModeMgr_) ModeMgr_->OnUpdate(tick);
  NoMoveMgr_.OnUpdate(tick);
}

DadadCenter::DadadCenter(UiComponent* wnd)
    : DadadView(wnd), DadadBase(static_cast<DadadView&>(*this), false) {
  Cells_ = &Cells();
  SetWindowParts(std::make_unique<Speaker>(Wnd_), std::make_unique<Good>(Wnd_));
  // The window's input: touches on the surface become the path.
  TouchArea_->draggable = true;
  TouchArea_->onTouchBegin().Add([this](EventContext& e) { touch().OnTouch(e.pos); });
  TouchArea_->onTouchMove().Add([this](EventContext& e) { touch().OnTouch(e.pos); });
  TouchArea_->onTouchEnd().Add([this](EventContext& e) {
    touch().OnRelease(e.pos);
    TouchArea_->SetXY(-2000, -2000);  // dragging moved it
  });
}

DadadCenter::~DadadCenter() {
  Clear();
}

void DadadCenter::LoadEnd() {
  if (const LvData* lv = LvData_()) Fit(*lv);
  if (BoardHud* mode = hud()) mode->Refresh();
  if (Speaker* meter = speaker()) meter->Reset();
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
  if (Speaker* meter = speaker()) meter->Place(left, upper, boardW * scale, (boardH - below) * scale);
}

void DadadCenter::ChangeLge() {
  if (BoardHud* mode = hud()) mode->ChangeLge();
}

void DadadCenter::ShowGood(int page) {
  if (Good* praise = good()) praise->ShowGood(page);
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
