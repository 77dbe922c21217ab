#include "board/howtoplay_ctrl.h"

#include <cstdlib>

#include "board/dadad_params.h"
#include "board/lv_data.h"

namespace {

const std::vector<int> kNone;
const std::vector<int> kLevel1{11, 7, 13};
const std::vector<int> kLevel2Step1{18, 19, 14, 15, 9, 10};
const std::vector<int> kLevel2Step2{21, 16, 17};
const std::vector<int> kLevel3{18, 19, 26, 21, 15};

std::string CellText(int cell) {
  return "格子" + std::to_string(cell);
}

// What is wrong with the path `path` on level `lv`, or empty.
std::string PathMismatch(const LvData& lv, const std::vector<int>& path) {
  int first = 0;
  for (size_t k = 0; k < path.size(); ++k) {
    const int cell = path[k];
    if (cell < 0 || cell >= lv.XY_()) return CellText(cell) + "不在棋盘上";
    int color = 0;
    const BOX_TYPE type = lv.GetData(cell, color);
    if (!LvData::Cross(type) || !lv.Colors_.count(cell) || color < 1 || color > 6)
      return CellText(cell) + "不能连线（空洞或障碍）";
    if (k == 0) {
      first = color;
      continue;
    }
    if (color != first) return CellText(cell) + "的颜色与路径第一个点不同";
    const int before = path[k - 1];
    if (std::abs(cell % lv.X_ - before % lv.X_) > 1 || std::abs(cell / lv.X_ - before / lv.X_) > 1)
      return CellText(cell) + "与" + CellText(before) + "不相邻";
  }
  return {};
}

}  // namespace

int HowtoplayCtrl::Steps(int lv) {
  return lv == 2 ? 2 : lv == 1 || lv == 3 ? 1 : 0;
}

const std::vector<int>& HowtoplayCtrl::Get(int step) {
  return Get(DadadParams::CurLevel_(), step);
}

const std::vector<int>& HowtoplayCtrl::Get(int lv, int step) {
  switch (lv) {
    case 1:
      return kLevel1;
    case 2:
      return step == 1 ? kLevel2Step1 : step == 2 ? kLevel2Step2 : kNone;
    case 3:
      return step == 1 ? kLevel3 : kNone;
    default:
      return kNone;
  }
}

std::string HowtoplayCtrl::Mismatch(const LvData& lv) {
  if (lv.Lv_ >= 4 && lv.Lv_ <= 6) {
    int color = 0;
    if (ToolCell_ >= lv.XY_() || lv.GetData(ToolCell_, color) == BOX_TYPE::NONE)
      return CellText(ToolCell_) + "不在棋盘上或是空洞";
    return {};
  }
  // Every step's cells are checked on the level as it is laid out: the cells of a later step keep
  // their colours through the settling of the steps before them.
  for (int step = 1; step <= Steps(lv.Lv_); ++step) {
    std::string why = PathMismatch(lv, Get(lv.Lv_, step));
    if (!why.empty()) return "第" + std::to_string(step) + "步：" + why;
  }
  return {};
}
