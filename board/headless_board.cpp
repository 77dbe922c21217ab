#include "board/headless_board.h"

#include <algorithm>
#include <cmath>

#include "board/lv_data.h"
#include "board/ui_box.h"

engine::Vec2 HeadlessView::DotPos(int i) const {
  const LvData* lv = LoadMgr::LvData_();
  return lv && lv->X_ > 0 ? CellPos(i % lv->X_, i / lv->X_) : engine::Vec2{};
}

void HeadlessView::Later(const void* owner, float seconds, std::function<void()> step) {
  Steps_.push_back({Now_ + seconds, Order_++, owner, std::move(step)});
}

void HeadlessView::Cancel(const void* owner) {
  std::erase_if(Steps_, [owner](const Step& s) { return s.owner == owner; });
}

void HeadlessView::PlayWave(std::span<const FallPath>, std::function<void()> landed) {
  Later(this, 0, std::move(landed));
}

std::function<void()> HeadlessView::TakeNext(double& due) {
  auto next = std::min_element(Steps_.begin(), Steps_.end(), [](const Step& a, const Step& b) {
    return a.due < b.due || (a.due == b.due && a.order < b.order);
  });
  due = next->due;
  std::function<void()> run = std::move(next->run);
  Steps_.erase(next);
  return run;
}

HeadlessBoard::HeadlessBoard() : DadadBase(static_cast<HeadlessView&>(*this), false) {}

HeadlessBoard::~HeadlessBoard() {
  Clear();
}

void HeadlessBoard::LoadEnd() {
  if (BoardHud* mode = hud()) mode->Refresh();
}

void HeadlessBoard::Drag(const std::vector<int>& path) {
  for (int cell : path) touch().OnTouchCell(cell);
  touch().OnReleaseCell(path.empty() ? -1 : path.back());
}

void HeadlessBoard::PassTo(double t) {
  const int ms = static_cast<int>(std::lround((t - Now_) * 1000));
  Now_ = std::max(Now_, t);
  // The frames of the wait: the polled rules see the time go by.
  if (ms > 0) OnUpdate(ms);
}

void HeadlessBoard::Settle() {
  while (true) {
    if (Pending()) {
      double due = 0;
      std::function<void()> step = TakeNext(due);
      PassTo(due);
      if (step) step();
      continue;
    }
    // Quiet: the score is published after 0.2 s without removals, the deadlock check runs after a
    // second of rest (a board that stays unsettled with nothing left to run never rests).
    const bool falling = moveState().FALLING_;
    const bool scoring = boomMgr().publishing();
    const bool checking = noMoveMgr().armed() && !falling;
    // A waiting sixth-dot mark is handed out, and the level-end bonus begins, in the next frame
    // once the board rests.
    const bool resting = !falling && (sixMgr().count() > 0 || winer().waiting());
    if (resting) {
      PassTo(Now_ + 0.016);
      continue;
    }
    if (!scoring && !checking) return;
    PassTo(Now_ + 1.0);
  }
}
