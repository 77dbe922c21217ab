#include "board/dadad_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "board/board_effects.h"
#include "board/dadad_params.h"
#include "board/fall.h"
#include "board/lv_data.h"
#include "board/tool_effects.h"
#include "board/ui_box.h"
#include "engine/engine.h"
#include "frame/msg_sender.h"
#include "toolkit/tween.h"

using namespace toolkit;

DadadView::DadadView(UiComponent* wnd) : Wnd_(wnd) {
  Root_ = Wnd_->RequireChildAs<UiComponent>("_GridCollects");
  BoxRoot_ = Root_->RequireChildAs<UiComponent>("_BgRoot");
  ItemRoot_ = Root_->RequireChildAs<UiComponent>("_ItemRoot");
  SelectRoot_ = Root_->RequireChildAs<UiComponent>("_SelectRoot");
  TouchArea_ = Root_->RequireChildAs<UiComponent>("_TouchArea");
  // The cells of a board mostly stand still: each layer keeps its drawing while none of its cells
  // changes.
  for (UiComponent* layer : {BoxRoot_, ItemRoot_, SelectRoot_}) layer->SetKeepDrawing(true);
  // The touch surface reaches far beyond the board so that a drag can wander off and come back.
  TouchArea_->opaque = true;
  TouchArea_->SetSize(5000, 5000);
  TouchArea_->SetXY(-2000, -2000);
}

DadadView::~DadadView() {
  StopEffects();
  TweenManager::Kill(this);
  TweenManager::Kill(&bannerUp_);
}

UIBox* DadadView::AddBox(int i, int type) {
  UIBox* box = UIBox::Get(i, BoxRoot_);
  box->SetValue(type);
  Boxs_[i] = box;
  return box;
}

UIColor* DadadView::AddItem(int i, int color) {
  UIColor* dot = UIColor::Get(i, ItemRoot_);
  dot->Cells_ = Cells_;
  dot->SetValue(color);
  Colors_[i] = dot;
  return dot;
}

void DadadView::AddSelect(int i) {
  Selects_[i] = UISelect::Get(i, SelectRoot_);
}

void DadadView::Build(const LvData& lv) {
  for (int i = 0; i < lv.XY_(); ++i) {
    int color = 0;
    const BOX_TYPE type = lv.GetData_(i, color);
    AddBox(i, static_cast<int>(type));
    AddSelect(i);
    if (type != BOX_TYPE::NONE && (type == BOX_TYPE::ICE || !LvData::Block(type)) && lv.Colors_.count(i))
      AddItem(i, color);
  }
}

void DadadView::Teardown() {
  StopEffects();
  Cancel(&bannerUp_);
  // The layers let go of every cell at once, from the last: one by one from the first, each
  // removal moved all the cells after it.
  for (UiComponent* layer : {BoxRoot_, ItemRoot_, SelectRoot_}) layer->RemoveChildren();
  for (auto [i, box] : Boxs_) PoolMgr::Return(box);
  for (auto [i, dot] : Colors_) PoolMgr::Return(dot);
  for (auto [i, s] : Selects_) PoolMgr::Return(s);
  Boxs_.clear();
  Colors_.clear();
  Selects_.clear();
}

void DadadView::DotPut(int i, int color, bool entering) {
  UIColor* dot = AddItem(i, color);
  if (entering) dot->Grid_->SetVisible(false);  // its flight places it
}

void DadadView::DotRemoved(int i) {
  auto dot = Colors_.find(i);
  if (dot == Colors_.end()) return;
  UIColor* gone = dot->second;
  Colors_.erase(dot);
  PoolMgr::Return(gone);
}

void DadadView::DotMoved(int from, int to) {
  auto dot = Colors_.find(from);
  if (dot == Colors_.end()) return;
  UIColor* moving = dot->second;
  Colors_.erase(dot);
  Colors_[to] = moving;
}

void DadadView::DotRecolored(int, int) {
  // The dot keeps its look until the shuffle flight lands and shows the level's colour.
}

void DadadView::CellTyped(int i, BOX_TYPE type) {
  if (auto box = Boxs_.find(i); box != Boxs_.end()) box->second->SetValue(static_cast<int>(type));
}

void DadadView::BlastShown(int i, int kind) {
  if (auto dot = Colors_.find(i); dot != Colors_.end()) dot->second->ShowBlast(kind);
}

void DadadView::SixMarkShown(int i, bool on) {
  if (auto dot = Colors_.find(i); dot != Colors_.end()) dot->second->SetSixMark(on);
}

void DadadView::IceShown(int i, int left) {
  if (auto dot = Colors_.find(i); dot != Colors_.end()) dot->second->SetIce(left, true);
}

engine::Vec2 DadadView::DotPos(int i) const {
  auto dot = Colors_.find(i);
  return dot == Colors_.end() ? engine::Vec2{} : dot->second->GlobalPos();
}

int DadadView::CellAt(engine::Vec2 pos) const {
  const LvData* lv = LoadMgr::LvData_();
  const engine::Vec2 p = BoxRoot_->GlobalToLocal(pos);
  const float c = (p.x + 45) / 90, r = (p.y + 45) / 90;
  if (c <= 0 || r <= 0 || c >= lv->X_ || r >= lv->Y_) return -1;
  const int i = static_cast<int>(c) + lv->X_ * static_cast<int>(r);
  auto box = Boxs_.find(i);
  if (box == Boxs_.end()) return -1;
  // Only the inner square of a cell counts: the band between cells belongs to no cell.
  constexpr float kHalf = 90 * 0.8f * 0.5f;
  const engine::Vec2 cell = box->second->Pos_;
  if (std::fabs(p.x - cell.x) >= kHalf || std::fabs(p.y - cell.y) >= kHalf) return -1;
  return i;
}

void DadadView::PathShown(int i, bool on, int color, PATH dir) {
  if (auto s = Selects_.find(i); s != Selects_.end()) s->second->Show(on, color, dir);
  if (auto dot = Colors_.find(i); dot != Colors_.end()) dot->second->SetTouching(on);
}

void DadadView::PreviewShown(const std::set<int>& cells) {
  for (auto [i, box] : Boxs_) box->ShowBackground(cells.count(i) != 0);
}

void DadadView::ShuffleShown() {
  const LvData* lv = LoadMgr::LvData_();
  const engine::Vec2 centre{45.0f * static_cast<float>(lv->X_ - 1), 45.0f * static_cast<float>(lv->Y_ - 1)};
  for (auto [i, dot] : Colors_) dot->ShuffleTween(centre);
}

engine::Vec2 DadadView::CellGlobal(int i) const {
  auto box = Boxs_.find(i);
  return box == Boxs_.end() ? engine::Vec2{} : box->second->GlobalPos();
}

namespace {

// How far the row and the column of `cell` reach from it to the board's edges.
BlastSpan SpanOf(int cell) {
  const LvData* lv = LoadMgr::LvData_();
  const float w = DadadParams::Width_, half = w / 2;
  const int col = cell % lv->X_, row = cell / lv->X_;
  return {col * w + half, (lv->X_ - 1 - col) * w + half, row * w + half, (lv->Y_ - 1 - row) * w + half};
}

}  // namespace

float DadadView::BoardScale() const {
  return Root_->scale().x;
}

template <class Fx>
Fx* DadadView::Start() {
  Fx* fx = PoolMgr::Get<Fx>();
  effects_.push_back(fx);
  fx->Ended_ = [this](BoardFx* gone) { std::erase(effects_, gone); };
  return fx;
}

void DadadView::StopEffects() {
  // The effects go back to their pools without their callbacks.
  stopping_.assign(effects_.begin(), effects_.end());
  effects_.clear();
  for (BoardFx* fx : stopping_) {
    fx->Ended_ = nullptr;
    PoolMgr::Return(fx);
  }
  if (bannerUp_)
    if (auto* banner = Wnd_->GetChildAs<UiComponent>("_LevelCompete")) {
      if (Transition* t0 = banner->GetTransition("t0")) t0->Stop(false, false);
      banner->SetVisible(false);
    }
  bannerUp_ = false;
  bannerEnded_ = nullptr;
}

void DadadView::BlastFired(int cell, int kind) {
  if (!Boxs_.count(cell)) return;
  Start<UIXY>()->Play(CellGlobal(cell), kind, BoardScale(), SpanOf(cell), nullptr);
}

void DadadView::ToolPlayed(USE_ tool, int cell, std::function<void()> hit) {
  const engine::Vec2 at = CellGlobal(cell);
  switch (tool) {
    case USE_::CHUIZI:
      Start<UIBoomChuiZi>()->Play(at, BoardScale(), std::move(hit));
      return;
    case USE_::BOOM:
      Start<UIBoom3X3>()->Play(at, BoardScale(), std::move(hit));
      return;
    case USE_::LIGHT:
      Start<UIXY>()->Play(at, 4, BoardScale(), SpanOf(cell), std::move(hit));
      return;
    default:
      if (hit) hit();
  }
}

void DadadView::BombExploded(int cell) {
  Bom::Get(CellGlobal(cell), 100);  // the explosion's particles
}

void DadadView::SparkFlown(engine::Vec2 from, engine::Vec2 to, bool toCollector,
                           std::function<void()> landed) {
  // The spark burns on its way; its landing reaches the rules through their guarded steps.
  if (toCollector)
    UISix::ToCollector(from, to, std::move(landed));
  else
    UISix::ToDot(from, to, std::move(landed));
}

void DadadView::VictoryPlayed() {
  DadadUtil::PlayVictory();
}

void DadadView::BannerShown(std::function<void()> ended) {
  auto* banner = Wnd_->GetChildAs<UiComponent>("_LevelCompete");
  Transition* t0 = banner ? banner->GetTransition("t0") : nullptr;
  if (!t0) {
    // A window without the banner goes straight on, a frame later like the banner's end.
    Later(&bannerUp_, 0, std::move(ended));
    return;
  }
  bannerUp_ = true;
  // Across the middle of the board, wherever the board stands.
  if (const LvData* lv = LoadMgr::LvData_()) {
    const engine::Vec2 middle = Wnd_->GlobalToLocal(
        ItemRoot_->LocalToGlobal(CellPos(0, 0) + engine::Vec2{0, 45.0f * static_cast<float>(lv->Y_ - 1)}));
    banner->SetXY(banner->x(), middle.y - banner->height() / 2);
  }
  banner->SetVisible(true);
  if (UiComponent* parent = banner->parent()) parent->SetChildIndex(banner, parent->numChildren() - 1);
  bannerEnded_ = std::move(ended);
  t0->Play([this, banner] {
    bannerUp_ = false;
    banner->SetVisible(false);
    if (auto done = std::exchange(bannerEnded_, nullptr)) done();
  });
}

void DadadView::Sound(std::string_view name) {
  MsgSender::PlayClipSound(name);
}

void DadadView::Vibrate(int ms, int amplitude) {
  MsgSender::SendInt2(MsgID::SetVibrator, ms, amplitude);
}

double DadadView::Now() const {
  return engine::Engine::Inst().time();
}

void DadadView::Later(const void* owner, float seconds, std::function<void()> step) {
  TweenManager::DelayedCall(seconds).SetTarget(owner).OnComplete(std::move(step));
}

void DadadView::Cancel(const void* owner) {
  TweenManager::Kill(owner);
}

void DadadView::PlayWave(std::span<const FallPath> paths, std::function<void()> landed) {
  const LvData* lv = LoadMgr::LvData_();
  int rows = 0;
  for (const FallPath& cells : paths) rows = std::max(rows, (cells.back() - cells.front()) / lv->X_);
  landed_ = std::move(landed);
  // Arrivals come in later frames, so the wave is complete before the first one lands.
  flying_.clear();
  for (const FallPath& cells : paths) {
    // A path whose dot this view does not show (the record changed under it) has nothing to fly.
    auto dot = Colors_.find(cells.back());
    if (dot == Colors_.end()) continue;
    ItemPath* path = ItemPath::Get();
    for (int cell : cells) path->AddPoint(cell);
    path->SetSpeed(rows);
    flying_.push_back(path);
    // A flight still listed belongs to this wave (clearing the board drops them all).
    path->Play(dot->second, [this, path] {
      if (std::erase(flying_, path) == 0 || !flying_.empty()) return;
      if (auto done = std::move(landed_)) done();
    });
  }
  if (flying_.empty())  // nothing flew: the wave has landed, a frame later as a flight would
    TweenManager::DelayedCall(0).SetTarget(this).OnComplete([this] {
      if (auto done = std::move(landed_)) done();
    });
  TweenManager::DelayedCall(0.3f).SetTarget(this).OnComplete(
      [] { MsgSender::PlayClipSound("dosts_连线下落"); });
}

void DadadView::StopWave() {
  landed_ = nullptr;
  TweenManager::Kill(this);
  // The flights in the air drop their arrival and go back to the pool.
  for (ItemPath* path : flying_) {
    path->Done_ = nullptr;
    PoolMgr::Return(path);
  }
  flying_.clear();
}

void DadadView::BurstShown(int i, int color) {
  DadadParams::BallSys(color, DotPos(i));
}

void DadadView::DebrisShown(int i, BOX_TYPE before) {
  if (auto box = Boxs_.find(i); box != Boxs_.end())
    BoxDebris::PlayDebris(BoxDebris::DebrisOf(before), box->second->GlobalPos());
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
