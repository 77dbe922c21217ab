#include "board/six.h"

#include "board/board_cells.h"
#include "board/board_view.h"
#include "board/dadad_params.h"
#include "board/guide_ctrl.h"
#include "board/move_state.h"

namespace {

constexpr int kLessonCell = 21;

}  // namespace

void Six::SixPlay(engine::Vec2 v2) {
  ++Flying_;
  Board_.view.SparkFlown(v2, StartV2_, true, Steps_.Guard([this] {
    --Flying_;
    ++Count_;
  }));
}

void Six::OnUpdate(int) {
  if (Count_ <= 0 || Board_.move.FALLING_) return;
  --Count_;
  HandOut();
}

void Six::HandOut() {
  // The lesson of the sixth dot (level 2, and its demonstration) always marks cell 21, the first
  // of the path it teaches next.
  BoardCells& cells = Board_.cells;
  const bool lesson = GuideCtrl::GuideLv_() == 2 || (Board_.guide && DadadParams::CurLevel_() == 2);
  const int target = lesson ? kLessonCell : DadadParams::RandoBall(cells, 0);
  if (target < 0 || !cells.HasDot(target)) return;  // no dot to take it: the mark is lost
  // The mark is drawn now and set down where the dot is when the spark arrives.
  const int aim = cells.AimBlast(target, 0);
  ++Flying_;
  Board_.view.SparkFlown(StartV2_, Board_.view.DotPos(target), false, Steps_.Guard([this, aim] {
    --Flying_;
    Board_.cells.LandBlast(aim);
  }));
}

void Six::Clear() {
  Steps_.Forget();
  Count_ = 0;
  Flying_ = 0;
}
