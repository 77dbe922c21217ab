/*
 * Turns a tool or a line blast into a list of cells to clear. USE marks the board as falling and
 * starts the animation; when that strikes, the guarded step fills BoomList_, which goes to
 * BoomMgr_, and End_ then lets the board fall and updates the score. Row and column blasts skip
 * the animation wait and End_. The helpers only append to the shared BoomList_, so it has to be
 * emptied before each new blast.
 */
#include "board/tools.h"

#include "board/board_hud.h"
#include "board/board_view.h"
#include "board/boom.h"
#include "board/dadad_params.h"
#include "board/fall.h"
#include "board/guide_ctrl.h"
#include "board/ice_cube_collect.h"
#include "board/lv_data.h"
#include "board/move_state.h"
#include "frame/msg_sender.h"
#include "frame/task_type.h"

void Tools::Clear() {
  // Steps still waiting are dropped along with the list, so a strike begun earlier does not land
  // on the cleared board.
  Steps_.Forget();
  BoomList_.clear();
}

void Tools::UseTools(int index) {
  USE(index, static_cast<USE_>(Board_.move.USE_STATUS_), true);
}

namespace {

void Report(TaskType first) {
  MsgSender::SendTaskType(MsgID::CompleteTask, first, 1, true);
  MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::Daily_Tools, 1, true);
}

}  // namespace

void Tools::USE(int index, USE_ tool, bool player) {
  const LvData* lv = LoadMgr::LvData_();
  if (index < 0 || !lv || !lv->Boxs_.count(index) || tool == USE_::NONE) return;
  const float t = player ? 0.2f : 0.0f;
  // Raised before the animation starts: the no-move check and the sixth-dot hand-out both wait
  // while it is set.
  Board_.move.FALLING_ = true;
  BoomList_.clear();
  BoardView& view = Board_.view;
  switch (tool) {
    case USE_::CHUIZI:
    case USE_::BOOM:
      // The tool strikes when its animation says so.
      view.ToolPlayed(tool, index,
                      Steps_.Guard([this, index, tool, player, t] { Strike(index, tool, player, t); }));
      break;
    case USE_::LIGHT:
      view.ToolPlayed(tool, index, Steps_.Guard([this, index, player, t] {
        Board_.view.Sound("dots_闪电");
        BoomXY(index, player);
        IceCubeCollect::BOOM_ICE_LIGHT(index);
        // Here the pause t comes after the clear and before End_; for the hammer and the bomb it
        // comes before the clear.
        BoomMgr_.ToolsBoom(BoomList_, [this, t] { Steps_.After(t, [this] { End_(); }); });
        if (player) Report(TaskType::USE_LIGHT);
      }));
      break;
    case USE_::BOOM_X:
    case USE_::BOOM_Y: {
      const bool row = tool == USE_::BOOM_X;
      view.BlastFired(index, row ? 0 : 1);
      Boom_(index, row);
      // No completion is passed, so this path never reaches End_; whoever fires the blast has to
      // see to the fall.
      BoomMgr_.OnlyBoom(BoomList_);
      break;
    }
    case USE_::NONE:
      break;
  }
}

void Tools::Strike(int index, USE_ tool, bool player, float t) {
  const bool hammer = tool == USE_::CHUIZI;
  if (hammer) {
    IceCubeCollect::BOOM_CHUIZI(index);
    ChuiZi(index, player);
  } else {
    Board_.view.BombExploded(index);
    IceCubeCollect::BOOM_ICE_XY(index);
    Boom3X3(index, player);
  }
  BoomEnd(t);
  Board_.view.Sound(hammer ? "dots_锤子" : "dots_炸弹");
  if (player) Report(hammer ? TaskType::USE_ADD_CHUIZI : TaskType::USE_BOM);
}

void Tools::BoomEnd(float t) {
  // BoomList_ is read when the pause ends, not copied now, so it must stay unchanged until then.
  Steps_.After(t, [this] { BoomMgr_.ToolsBoom(BoomList_, [this] { End_(); }); });
}

void Tools::End_() {
  // The clear may finish after the board has gone off; then there is nothing to let fall.
  if (!Board_.on) return;
  FallMgr_.BoomEnd(nullptr);
  if (ModeMgr_) ModeMgr_->UpdateScore();
}

void Tools::BoomNode_(const std::vector<std::pair<int, int>>& node) {
  const LvData* lv = LoadMgr::LvData_();
  for (const auto& [cell, kind] : node) {
    // Each blast gets a list of its own, or the cells of the previous one would be cleared again.
    BoomList_.clear();
    if (!lv->Boxs_.count(cell)) continue;
    if (kind == 2 || kind == 3) Boom_(cell, false);
    if (kind == 1 || kind == 3) Boom_(cell, true);
    // Kinds here are 1 row, 2 column, 3 both; the view counts the same sweeps from 0.
    Board_.view.BlastFired(cell, kind - 1);
    BoomMgr_.OnlyBoom(BoomList_);
  }
  BoomList_.clear();
}

void Tools::Boom_(int index, bool row) {
  const LvData* lv = LoadMgr::LvData_();
  // Cells are numbered row by row: with X_ = 7, cell 16 is row 2, column 2, so its row is 14 to 20
  // and its column 2, 9, 16 and so on.
  const int r = index / lv->X_, c = index % lv->X_;
  if (row)
    for (int k = 0; k < lv->X_; ++k) BoomList_.push_back(r * lv->X_ + k);
  else
    for (int k = 0; k < lv->Y_; ++k) BoomList_.push_back(k * lv->X_ + c);
}

namespace {

// The stock of a player's tool goes down by one and its use counter up, then the tool bar redraws
// its counts and disarms. The tool of a running lesson (level 4 hammer, 5 bomb, 6 lightning) keeps
// its stock.
void TakeStock(USE_ tool) {
  // Reached only from the strike, so a tool whose strike is dropped costs no stock.
  const int lesson = GuideCtrl::GuideLv_();
  switch (tool) {
    case USE_::CHUIZI:
      if (lesson != 4) DadadParams::ChuiziCount_(DadadParams::ChuiziCount_() - 1);
      DadadParams::UseChuizi_(DadadParams::UseChuizi_() + 1);
      break;
    case USE_::BOOM:
      if (lesson != 5) DadadParams::BoomCount_(DadadParams::BoomCount_() - 1);
      DadadParams::UseBoom_(DadadParams::UseBoom_() + 1);
      break;
    // The callers pass only hammer, bomb or lightning, so this is the lightning.
    default:
      if (lesson != 6) DadadParams::LightCount_(DadadParams::LightCount_() - 1);
      DadadParams::UseLight_(DadadParams::UseLight_() + 1);
      break;
  }
  MsgSender::SendNil(MsgID::DadadRefreshProps);
}

}  // namespace

void Tools::ChuiZi(int index, bool player) {
  BoomList_.push_back(index);
  if (player) TakeStock(USE_::CHUIZI);
}

void Tools::Boom3X3(int index, bool player) {
  const LvData* lv = LoadMgr::LvData_();
  const int X = lv->X_;
  // Without these tests a side neighbour would wrap into another row: with X = 7, cell 13 ends its
  // row, and 14 starts the next one.
  const bool left = index % X > 0, right = index % X < X - 1;
  // The cell, above, below, left, right, above-left, above-right, below-left, below-right. A side
  // beyond the board's edge is no cell (-1); rows above or below it stay and clear nothing.
  for (int cell :
       {index, index - X, index + X, left ? index - 1 : -1, right ? index + 1 : -1, left ? index - X - 1 : -1,
        right ? index - X + 1 : -1, left ? index + X - 1 : -1, right ? index + X + 1 : -1})
    BoomList_.push_back(cell);
  if (player) TakeStock(USE_::BOOM);
}

void Tools::BoomXY(int index, bool player) {
  const LvData* lv = LoadMgr::LvData_();
  const int r = index / lv->X_, c = index % lv->X_;
  // One pass over the board lists the crossing cell once, where two calls of Boom_ would list it
  // twice.
  for (int i = 0; i < lv->XY_(); ++i)
    if (i / lv->X_ == r || i % lv->X_ == c) BoomList_.push_back(i);
  if (player) TakeStock(USE_::LIGHT);
}
