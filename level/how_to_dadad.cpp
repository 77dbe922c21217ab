#include "level/how_to_dadad.h"

#include <algorithm>
#include <cmath>

#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "toolkit/ui_root.h"

using namespace toolkit;

namespace {

// How much smaller than the game's board each lesson's board is shown.
float LessonScale(int lv) {
  switch (lv) {
    case 3:
    case 4:
    case 6:
      return 0.7f;
    case 5:
      return 0.63f;
    default:
      return 0.8f;
  }
}

constexpr float kLevel6Lift = 30;  // the lightning's board stands higher, for its sweep

}  // namespace

HowToDadad::HowToDadad(UiComponent* wnd, UiObject* center)
    : DadadView(wnd), DadadBase(static_cast<DadadView&>(*this), true), Center_(center) {
  Cells_ = &Cells();
  TouchArea_->SetTouchable(false);  // the hand draws, not the finger
}

HowToDadad::~HowToDadad() {
  Clear();
}

void HowToDadad::Refresh() {
  if (LvData* lv = LvData_(); lv && !lv->Start_) lv->CurStep_ = lv->Max_;
  DadadBase::Refresh();
}

void HowToDadad::LoadEnd() {
  const LvData* lv = LvData_();
  if (!lv) return;
  constexpr float kRim = 14;
  const float cell = DadadParams::Width_, half = cell / 2;
  // Cells whole pixels wide and the corner on a pixel, so that no seam shows between cells.
  const UiRoot* stage = UiRoot::Inst();
  const float px = stage ? stage->contentScale() : 1.0f;  // pixels per design unit
  const float scale = std::max(1.0f, std::floor(cell * LessonScale(lv->Lv_) * px)) / (cell * px);
  auto onPixel = [px](float v) { return std::round(v * px) / px; };
  // The board's centre, in its own units: halfway between its first and its last cell.
  const engine::Vec2 middle{static_cast<float>(lv->X_ - 1) * half, static_cast<float>(lv->Y_ - 1) * half};
  engine::Vec2 at{Wnd_->width() / 2, Wnd_->height() / 2};
  if (Center_) {
    const engine::Vec2 global = Center_->LocalToGlobal({Center_->width() / 2, Center_->height() / 2});
    at = Root_->parent() ? Root_->parent()->GlobalToLocal(global) : global;
  }
  if (lv->Lv_ == 6) at.y -= kLevel6Lift;
  Root_->SetScale(scale, scale);
  const engine::Vec2 origin = Root_->parent() ? Root_->parent()->LocalToGlobal({0, 0}) : engine::Vec2{};
  const float cornerX = at.x - (middle.x + half + kRim) * scale,
              cornerY = at.y - (middle.y + half + kRim) * scale;
  Root_->SetXY(onPixel(origin.x + cornerX) - origin.x + (half + kRim) * scale,
               onPixel(origin.y + cornerY) - origin.y + (half + kRim) * scale);
  // The board's own panel is a nine-slice image, which shows seams at this scale; a plain panel of
  // the window stands behind the cells instead.
  if (UiObject* bg = Root_->GetChild("_BoardBg")) bg->SetVisible(false);
  if (UiObject* panel = Panel(); panel && panel->parent()) {
    const engine::Vec2 from =
        panel->parent()->GlobalToLocal(Root_->LocalToGlobal({-half - kRim, -half - kRim}));
    const engine::Vec2 to = panel->parent()->GlobalToLocal(Root_->LocalToGlobal(
        {static_cast<float>(lv->X_) * cell - half + kRim, static_cast<float>(lv->Y_) * cell - half + kRim}));
    panel->SetXY(from);
    panel->SetSize(to.x - from.x, to.y - from.y);
  }
}

UiObject* HowToDadad::Panel() const {
  auto* background = Wnd_->GetChildAs<UiComponent>("_Background");
  return background ? background->GetChild("_Panel") : nullptr;
}

void HowToDadad::EndPath(std::function<void()> settled) {
  Settled_ = std::move(settled);
  touch().TouchEnd([this](const std::vector<int>& path) {
    moveState().NUMBER_ = 0;
    boom().TouchBoom(path, [this] { fall().BoomEnd(std::move(Settled_)); });
  });
}

void HowToDadad::Tick(int tick) {
  if (!On()) return;
  boom().OnUpdate(tick);
  six().OnUpdate(tick);
}

void HowToDadad::HandOver(int cell) {
  touch().Add(cell);
}

void HowToDadad::Demonstrate(USE_ tool, int cell) {
  tools().USE(cell, tool, false);
}
