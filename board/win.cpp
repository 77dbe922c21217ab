#include "board/win.h"

#include <algorithm>

#include "board/board_cells.h"
#include "board/board_hud.h"
#include "board/board_view.h"
#include "board/dadad_params.h"
#include "board/fall.h"
#include "board/lv_data.h"
#include "board/move_state.h"
#include "board/tools.h"
#include "engine/engine.h"
#include "frame/msg_sender.h"

void Win::Clear() {
  Steps_.Forget();
  Data_.clear();
  Waits_.clear();
  Waiting_ = -1;
  Running_ = Due_ = false;
}

void Win::Winer() {
  if (!Board_.on || Running_) return;
  if (Held_()) {
    Due_ = true;  // the banner and the fireworks wait for the pause to end
    return;
  }
  Due_ = false;
  Running_ = true;
  Board_.view.Sound("通用-胜利欢呼");
  Board_.view.VictoryPlayed();
  Board_.view.BannerShown(Steps_.Guard([this] {
    const LvData* lv = LoadMgr::LvData_();
    const int n = lv->IsStep_() ? lv->CurStep_ : 3;
    Index_ = n;
    // The conversion starts once the winning move has settled: its dots stand still to be marked.
    Waiting_ = std::clamp(n, 0, 8);
  }));
}

void Win::OnUpdate(int) {
  if (Due_) Winer();
  // The steps held so far, in the order they fell due; one that a step holds in turn (the level
  // paused again within it) waits for the next tick, and a step that clears the board ends them.
  for (size_t k = 0, n = Waits_.size(); k < n && !Waits_.empty() && !Held_(); ++k) {
    auto step = std::move(Waits_.front());
    Waits_.erase(Waits_.begin());
    step();
  }
  if (Waiting_ < 0 || Board_.move.FALLING_) return;
  const int c = Waiting_;
  Waiting_ = -1;
  Convert(c);
}

void Win::Convert(int c) {
  if (c <= 0) {
    Blasters();
    return;
  }
  const LvData* lv = LoadMgr::LvData_();
  if (lv->IsStep_()) {
    --Index_;
    if (ModeMgr_) ModeMgr_->ShowSteps(Index_);
  }
  BoardCells& cells = Board_.cells;
  const int target = DadadParams::RandoBall(cells, 0);
  if (target >= 0 && cells.HasDot(target)) {
    const int aim = cells.AimBlast(target, 0);
    const engine::Vec2 from = ModeMgr_ ? ModeMgr_->StarsPos() : engine::Vec2{};
    Board_.view.SparkFlown(from, Board_.view.DotPos(target), false,
                           Steps_.Guard(Unheld([this, aim] { Board_.cells.LandBlast(aim); })));
  }
  Steps_.After(0.5f, Unheld([this, c] { Convert(c - 1); }));
}

void Win::Blasters() {
  Board_.view.Sound("通用-胜利1");
  BoardCells& cells = Board_.cells;
  cells.LandBlasts();  // the last spark arrives as the blasters are counted
  Data_.clear();
  const LvData* lv = LoadMgr::LvData_();
  for (int i = 0; i < lv->XY_(); ++i)
    if (const int mark = cells.HasDot(i) ? cells.Blast(i) : 0) Data_.push_back(i * 100 + mark);
  const int most = std::min(static_cast<int>(Data_.size()), 5);
  const int k = most > 0 ? engine::Engine::Inst().random().Range(0, most) : 0;
  Fire(k);
}

void Win::Fire(int k) {
  if (k > 0 && !Data_.empty()) {
    Board_.view.Sound("dots_闪电");
    const size_t j =
        static_cast<size_t>(engine::Engine::Inst().random().Range(0, static_cast<int>(Data_.size())));
    const int code = Data_[j];
    Data_.erase(Data_.begin() + static_cast<long>(j));
    FireOne(code);
    Steps_.After(0.5f, Unheld([this, k] { Fire(k - 1); }));
    return;
  }
  // The volley: every blaster left at once.
  Volley_.assign(Data_.begin(), Data_.end());
  Data_.clear();
  for (int code : Volley_) FireOne(code);
  Volley_.clear();
  Board_.view.Sound("dots_闪电");
  Steps_.After(0.5f, Unheld([this] { FallMgr_.BoomEnd(Steps_.Guard(Unheld([this] { Over(); }))); }));
}

void Win::Over() {
  Running_ = false;
  MsgSender::SendNil(MsgID::OpenDadadOverWnd);
}

void Win::FireOne(int code) {
  const int cell = code / 100, mark = code % 100;
  if (mark == 1)
    ToolsMgr_.USE(cell, USE_::BOOM_X, true);
  else if (mark == 2)
    ToolsMgr_.USE(cell, USE_::BOOM_Y, true);
}
