/*
 * Turns each clear on an ice level into goal progress. Every entry point gathers the ice cells it
 * reaches and one number of points for them all, and Credit then books that number on each cell's
 * own goal and empties both. The pair is shared per run, so each entry point sets it afresh before
 * crediting.
 */
#include "board/ice_cube_collect.h"

#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "engine/run_state.h"

namespace {
struct PendingMelt {
  std::set<int> cells;
  int points = 0;
};
}  // namespace

std::set<int>& IceCubeCollect::BOXS() {
  return engine::PerRun<PendingMelt>().cells;
}

int& IceCubeCollect::Count_() {
  return engine::PerRun<PendingMelt>().points;
}

namespace {

// Null on levels of another mode, which makes the entry points return early.
LvData* IceLevel() {
  LvData* lv = LoadMgr::LvData_();
  return lv && lv->Mode_ == DADAD_STATUS::COLLECT_ICE ? lv : nullptr;
}

bool IsIce(const LvData& lv, int i) {
  int color = 0;
  return i >= 0 && i < lv.XY_() && lv.GetData(i, color) == BOX_TYPE::ICE;
}

int Plain(const LvData& lv, int i) {
  int color = 0;
  lv.GetData(i, color);
  return color;
}

}  // namespace

void IceCubeCollect::Credit() {
  // Not checked for null here: callers come only after IceLevel has found a level.
  LvData* lv = LoadMgr::LvData_();
  for (int i : BOXS()) lv->CollectItem(DadadParams::ICE_KEY(i), Count_());
  BOXS().clear();
  Count_() = 0;
}

void IceCubeCollect::REMOVE_ICE(const std::vector<int>& crr, int status) {
  LvData* lv = IceLevel();
  if (!lv || status > 0) return;
  BOXS().clear();
  Count_() = 0;
  for (int i : crr) {
    const int c = Plain(*lv, i);
    // Ice dots with a colour count too: five coloured dots, two of them on ice, give both ice
    // cells 5 points.
    if (c >= 1 && c <= 6) ++Count_();
    if (IsIce(*lv, i)) BOXS().insert(i);
  }
  Credit();
}

void IceCubeCollect::BOOM_CHUIZI(int index) {
  LvData* lv = IceLevel();
  if (!lv || !IsIce(*lv, index)) return;
  BOXS() = {index};
  Count_() = BOOM_COUNT;
  Credit();
}

void IceCubeCollect::BOOM_ICE_XY(int index) {
  LvData* lv = IceLevel();
  if (!lv) return;
  BOXS().clear();
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc)
      if (const int n = lv->Neighbour(index, dc, dr); IsIce(*lv, n)) BOXS().insert(n);
  Count_() = BOOM_COUNT;
  Credit();
}

void IceCubeCollect::BOOM_ICE_LIGHT(int index) {
  LvData* lv = IceLevel();
  if (!lv) return;
  BOXS().clear();
  // On 7 columns, index 17 is row 2, column 3.
  const int row = index / lv->X_, col = index % lv->X_;
  auto add = [&](int n) {
    const int c = Plain(*lv, n);
    if (IsIce(*lv, n) && c >= 1 && c <= 6) BOXS().insert(n);  // a set: the crossing cell counts once
  };
  for (int c = 0; c < lv->X_; ++c) add(row * lv->X_ + c);
  for (int r = 0; r < lv->Y_; ++r) add(r * lv->X_ + col);
  Count_() = BOOM_COUNT;
  Credit();
}
