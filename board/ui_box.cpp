/*
 * Draws the cells of a board with pooled objects: the cell itself, the dot on it and the path
 * connector. Get takes an object from the pool and places it in a layer, building its component if
 * there is none or it was disposed; SetValue or Show then picks the look. Much of that look is
 * read from the current level through the object's index, so an object has to be placed before it
 * is given a value. Reset hides the component and parks it under the root, ready for the next
 * Place.
 */
#include "board/ui_box.h"

#include <stdexcept>

#include "board/board_cells.h"
#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "board/theme_icons.h"
#include "frame/msg_sender.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"

using namespace toolkit;

namespace {

// Throws when the package has no such component or the object made is of another type, so callers
// can use the result unchecked.
std::shared_ptr<UiComponent> Make(const char* component) {
  auto made = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject("Dadad", component));
  if (!made) throw std::logic_error(std::string("the package Dadad has no component ") + component);
  // Placed by its centre.
  made->SetPivot(0.5f, 0.5f, true);
  return made;
}

// Moves the component out of the board's layer until Place adds it to one again. Without a root it
// stays where it is, only hidden.
void Park(UiObject& o) {
  if (UiRoot* root = UiRoot::Inst()) root->AddChild(o.shared_from_this());
  o.SetVisible(false);
}

}  // namespace

engine::Vec2 CellPos(int col, int row) {
  return {static_cast<float>(col * DadadParams::Width_), static_cast<float>(row * DadadParams::Width_)};
}

namespace {

// Puts a board object's component into `layer` at cell `i` and records where it stands.
void PlaceCell(UiComponent& component, int i, UiComponent* layer, int& index, int& col, int& row,
               engine::Vec2& pos) {
  // Needs a loaded level, whose width splits the index: with X_ 7, cell 16 is column 2, row 2.
  const LvData* lv = LoadMgr::LvData_();
  layer->AddChild(component.shared_from_this());
  index = i;
  col = i % lv->X_;
  row = i / lv->X_;
  pos = CellPos(col, row);
  component.SetXY(pos);
}

}  // namespace

UIBox::~UIBox() {
  if (Grid_) Grid_->Dispose();
}

// The children are looked up once and kept as plain pointers, so they are good only as long as
// this Grid_ is; EnsureBuilt fetches them again with a new one.
void UIBox::Build() {
  Grid_ = Make(ComponentName());
  Ctrl_ = Grid_->GetController("_Status");
  Arrow_ = Grid_->RequireChild("_Arrow");
  Background_ = Grid_->RequireChild("_Background");
  PoiTran_ = Grid_->GetTransition("poison");
}

void UIBox::EnsureBuilt() {
  if (!Grid_ || Grid_->isDisposed()) Build();
}

UIBox* UIBox::Get(int i, UiComponent* layer) {
  UIBox* box = PoolMgr::Get<UIBox>();
  box->Place(i, layer);
  return box;
}

void UIBox::Place(int i, UiComponent* layer) {
  EnsureBuilt();
  // Stays set until Reset; MoveTo takes a dot without it for one that has left the board.
  Active_ = true;
  PlaceCell(*Grid_, i, layer, Index_, Col_, Row_, Pos_);
  Grid_->SetVisible(true);
}

void UIBox::SetValue(int type) {
  Type_ = type;
  Arrow_->SetVisible(false);
  // The page of the "_Status" controller. A type not listed below leaves it at -1, and the
  // controller keeps its page. ICE shares the page of NORMAL because the ice is drawn on the dot,
  // by UIColor::SetIce.
  int page = -1;
  switch (static_cast<BOX_TYPE>(type)) {
    case BOX_TYPE::NORMAL:
    case BOX_TYPE::ICE:
      page = 0;
      break;
    case BOX_TYPE::BOX:
      page = 1;
      break;
    case BOX_TYPE::BOX2:
    case BOX_TYPE::SUPER_BOX:
      page = 2;
      break;
    case BOX_TYPE::CLOUD:
      page = 3;
      break;
    case BOX_TYPE::CLOUD2:
      page = 4;
      break;
    case BOX_TYPE::POISON:
      page = 5;
      break;
    case BOX_TYPE::CLOUD_POISON:
      page = 6;
      break;
    case BOX_TYPE::CLOUD2_POISON:
      page = 7;
      break;
    case BOX_TYPE::CLOUD_BOX:
      page = 8;
      break;
    case BOX_TYPE::CLOUD2_BOX2:
      page = 9;
      break;
    case BOX_TYPE::CLOUD2_BOX:
      page = 10;
      break;
    case BOX_TYPE::NONE:
      page = 11;
      ThemeUtil::SetGridIcon(Grid_.get());
      break;
  }
  if (page >= 0 && Ctrl_) Ctrl_->SetSelectedIndex(page);
  const LvData* lv = LoadMgr::LvData_();
  // In FALL mode the cells of the last row carry the arrow: with Y_ 8, those of row 7.
  if (lv && lv->Mode_ == DADAD_STATUS::FALL && Row_ == lv->Y_ - 1) Arrow_->SetVisible(true);
}

void UIBox::ShowBackground(bool on) {
  if (Background_) Background_->SetVisible(on);
}

// Goes by the type last given to SetValue, and does nothing for a cell without poison.
void UIBox::PlayPoison() {
  const auto t = static_cast<BOX_TYPE>(Type_);
  if (t != BOX_TYPE::POISON && t != BOX_TYPE::CLOUD_POISON && t != BOX_TYPE::CLOUD2_POISON) return;
  if (PoiTran_) PoiTran_->Play();
  MsgSender::PlayClipSound("dots_骷髅生成");
}

engine::Vec2 UIBox::GlobalPos() const {
  // The centre of the cell: the component is placed by its centre.
  return Grid_->LocalToGlobal({Grid_->width() / 2, Grid_->height() / 2});
}

void UIBox::Reset() {
  if (Grid_) {
    Park(*Grid_);
    Arrow_->SetVisible(false);
    if (Background_) Background_->SetVisible(false);
    if (Ctrl_) Ctrl_->SetSelectedIndex(0);
  }
  Index_ = Col_ = Row_ = Value_ = Type_ = 0;
  Pos_ = {};
  Active_ = false;
}

// Leaves Ctrl_ and PoiTran_ null, as a dot uses neither; the base class checks Ctrl_ before use.
// Background_ may be missing here too.
void UIColor::Build() {
  Grid_ = Make(ComponentName());
  Arrow_ = Grid_->RequireChild("_Arrow");
  Background_ = Grid_->GetChild("_Background");
  Fall_ = Grid_->GetTransition("_Ball");
  Touching_ = Grid_->GetTransition("_Touching");
  BigTran_ = Grid_->GetTransition("_Big");
  Ice_ = Grid_->RequireChildAs<UiComponent>("_Ice");
  IceTex_ = Ice_->RequireChild("title");
  IceTran_ = Ice_->GetTransition("tran");
  Boom_ = Grid_->RequireChildAs<UiComponent>("_Boom");
  BoomCtrl_ = Boom_->GetController("_Color");
  Select_ = Grid_->RequireChild("_Select");
  SixBoom_ = Grid_->RequireChildAs<UiComponent>("_SixBoom");
  SixCtrl_ = SixBoom_->GetController("_Status");
  SixColorCtrl_ = SixBoom_->GetController("_Color");
  Icon_ = Grid_->RequireChild("icon");
}

UIColor* UIColor::Get(int i, UiComponent* layer) {
  UIColor* dot = PoolMgr::Get<UIColor>();
  dot->Place(i, layer);
  return dot;
}

void UIColor::SetValue(int value) {
  // A value above 10000 is a colour with a bomb on it: 10003 gives plain 3 and shows the bomb,
  // while 3 is just the dot.
  IsBoom_ = value > 10000;
  Value_ = value;
  const int plain = IsBoom_ ? value - 10000 : value;
  ThemeUtil::SetDotIcon(Icon_, plain);
  Ice_->SetVisible(false);
  Boom_->SetVisible(false);
  const LvData* lv = LoadMgr::LvData_();
  int color = 0;
  if (lv && lv->Mode_ == DADAD_STATUS::COLLECT_ICE && lv->GetData(Index_, color) == BOX_TYPE::ICE) {
    // Shown before SetIce, which ignores a dot whose ice is hidden. The count is what the hits so
    // far have left: with Other_ 3 and one hit recorded for the cell, 2.
    Ice_->SetVisible(true);
    auto melt = lv->Connects_.find(DadadParams::ICE_KEY(Index_));
    SetIce(lv->Other_ - (melt == lv->Connects_.end() ? 0 : melt->second), false);
  }
  if (IsBoom_) {
    Boom_->SetVisible(true);
    if (BoomCtrl_) BoomCtrl_->SetSelectedIndex(plain);
    ShowBombSteps();
  }
  if (Blast_ && SixColorCtrl_) SixColorCtrl_->SetSelectedIndex(plain);
}

// Shows `left` on the ice. With `animate`, an unchanged count is skipped, so calling again after
// the same hit neither replays the melting nor its sound.
void UIColor::SetIce(int left, bool animate) {
  if (!Ice_->visible()) return;
  if (animate && left == IceShown_) return;
  IceTex_->SetText(std::to_string(left));
  IceTex_->SetColor(ThemeUtil::IsLightTheme() ? toolkit::Color{255, 255, 255, 255}
                                              : toolkit::Color{0, 0, 0, 255});
  const LvData* lv = LoadMgr::LvData_();
  if (animate && lv && left < lv->Other_) {
    if (IceTran_) IceTran_->Play();
    MsgSender::PlayClipSound("dots_冰块消除");
  }
  // The dot loses its marks (the board's cells drop them with this hit).
  if (SixMark_) {
    SixMark_ = false;
    Select_->SetVisible(false);
  }
  if (Blast_) {
    Blast_ = 0;
    SixBoom_->SetVisible(false);
  }
  IceShown_ = left;
}

// Shows the level's CurStep_ as it is at the time of the call, so it must be called again when a
// move is spent. A hidden bomb is skipped.
void UIColor::ShowBombSteps() {
  if (!Boom_->visible()) return;
  if (UiObject* t = Boom_->GetChild("title"); t && LoadMgr::LvData_())
    t->SetText(std::to_string(LoadMgr::LvData_()->CurStep_));
}

void UIColor::SetTouching(bool on) {
  if (on) {
    if (Touching_ && Touching_->playing()) return;
    // Started when Fall_ has played through, or at once if the component has no such transition;
    // -1 repeats it without end.
    auto loop = [this] {
      if (Touching_) Touching_->Play(nullptr, -1);
    };
    if (Fall_)
      Fall_->Play(loop);
    else
      loop();
    return;
  }
  // The transitions may stop halfway through a change of size, so the scale of the ice and the
  // icon is put back by hand.
  if (Fall_) Fall_->Stop(false, false);
  if (Touching_) Touching_->Stop(false, false);
  Ice_->SetScale(1, 1);
  Icon_->SetScale(1, 1);
}

void UIColor::SetSixMark(bool on) {
  SixMark_ = on;
  Select_->SetVisible(on);
}

void UIColor::SetBlast(int kind) {
  // Cells_ is null until a board sets it and again after Reset; the call then does nothing.
  if (Cells_) Cells_->SetBlast(Index_, kind);
}

void UIColor::ShowBlast(int kind) {
  MsgSender::PlayClipSound("dosts_连线下落");
  if (BigTran_) BigTran_->Play();
  // Kept so that a later SetValue recolours the mark along with the dot. The kind is also the page
  // shown, and the colour is taken without the bomb's 10000.
  Blast_ = kind;
  if (SixCtrl_) SixCtrl_->SetSelectedIndex(Blast_);
  SixBoom_->SetVisible(true);
  if (SixColorCtrl_) SixColorCtrl_->SetSelectedIndex(IsBoom_ ? Value_ - 10000 : Value_);
}

void UIColor::MoveTo(int cell, bool animate) {
  if (!Active_) {
    Grid_->SetVisible(false);
    PoolMgr::Return(this);
    return;
  }
  const LvData* lv = LoadMgr::LvData_();
  // The dot belongs to its new cell from here on, even while it is still on its way, so SetValue
  // and SetBlast called during the tween already use the new index.
  Index_ = cell;
  Col_ = cell % lv->X_;
  Row_ = cell / lv->X_;
  Pos_ = CellPos(Col_, Row_);
  Grid_->SetVisible(true);
  // Ends a move still running, which would otherwise go on pulling the dot to its old target.
  TweenManager::Kill(Grid_.get());
  if (animate)
    Grid_->TweenMove(Pos_, 0.5f);
  else
    Grid_->SetXY(Pos_);
}

void UIColor::ShuffleTween(engine::Vec2 centre) {
  int color = 0;
  // The colour is read now, not when the dot reaches the centre, so the level must already hold
  // the new layout. With the wait and both flights the whole takes 1.5 s.
  LoadMgr::LvData_()->GetData(Index_, color);
  Grid_->TweenMove(centre, 0.5f).SetDelay(0.5f).OnComplete([this, color] {
    SetValue(color);
    MoveTo(Index_, true);
  });
}

void UIColor::Reset() {
  Cells_ = nullptr;
  Blast_ = 0;
  Value_ = 0;
  SixMark_ = false;
  IsBoom_ = false;
  IceShown_ = -1;
  if (Grid_) {
    Ice_->SetVisible(false);
    Boom_->SetVisible(false);
    Select_->SetVisible(false);
    SixBoom_->SetVisible(false);
    SetTouching(false);
    // A running tween would go on moving the parked dot, and that of ShuffleTween would give it a
    // colour and a place after its return to the pool.
    TweenManager::Kill(Grid_.get());
    Grid_->SetScale(1, 1);
  }
  // Comes last: it parks the component and clears the index and Active_.
  UIBox::Reset();
}

UISelect::~UISelect() {
  if (Select_) Select_->Dispose();
}

UISelect* UISelect::Get(int i, UiComponent* layer) {
  UISelect* s = PoolMgr::Get<UISelect>();
  s->Place(i, layer);
  return s;
}

void UISelect::Place(int i, UiComponent* layer) {
  if (!Select_ || Select_->isDisposed()) {
    Select_ = Make("_UISelect");
    ColorCtrl_ = Select_->GetController("_Color");
    StatusCtrl_ = Select_->GetController("_Status");
  }
  PlaceCell(*Select_, i, layer, Index_, Col_, Row_, Pos_);
  // A connector stays hidden until Show; the colour page set below holds until Show replaces it.
  Select_->SetVisible(false);
  if (ColorCtrl_) ColorCtrl_->SetSelectedIndex(ThemeUtil::GetThemeID());
}

// `dir` is used directly as a page number, so the values of PATH must keep the order of the
// "_Status" pages. Switching off only hides the connector and leaves its pages as they are.
void UISelect::Show(bool on, int color, PATH dir) {
  Select_->SetVisible(on);
  if (!on) return;
  if (ColorCtrl_) ColorCtrl_->SetSelectedIndex(color);
  if (StatusCtrl_) StatusCtrl_->SetSelectedIndex(static_cast<int>(dir));
}

void UISelect::Reset() {
  if (Select_) {
    Park(*Select_);
    if (StatusCtrl_) StatusCtrl_->SetSelectedIndex(0);
  }
  Index_ = Col_ = Row_ = 0;
  Pos_ = {};
}
