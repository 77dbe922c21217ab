/*
 * Works out which row and column blasts a path sets off, previews their cells and hands the blasts
 * to the tools. TouchMove starts afresh each time: the path's marks go to BBS_, its cells to
 * Datas_, the cells hit to Removes_ and the blasts to Node_. TouchBoom repeats that computation at
 * release before firing.
 */
#include "board/boom_xy.h"

#include "board/board_cells.h"
#include "board/board_view.h"
#include "board/lv_data.h"
#include "board/tools.h"

bool BoomXY::InNode(int cell) const {
  for (const auto& [c, kind] : Node_)
    if (c == cell) return true;
  return false;
}

void BoomXY::Clear() {
  Board_.view.PreviewShown({});
  BBS_.clear();
  Node_.clear();
  Datas_.clear();
  Removes_.clear();
}

void BoomXY::TouchMove(const std::vector<int>& crr) {
  Clear();
  const BoardCells& cells = Board_.cells;
  for (int i : crr) {
    if (!cells.HasDot(i)) continue;
    if (const int mark = cells.Blast(i)) BBS_.push_back(mark);
    Datas_[i] = true;
  }
  if (BBS_.empty() || crr.empty()) return;
  const int last = crr.back();
  // The blast always runs through the path's last dot, wherever the marks lie in the path.
  if (BBS_.size() == 1) {
    if (BBS_[0] == 1) {
      BoomX(last);
      Node_.emplace_back(last, 1);
    } else {
      BoomY(last);
      Node_.emplace_back(last, 2);
    }
  } else {
    // Two or more marks give both lines whatever their kinds: two row marks blast the column too.
    Node_.emplace_back(last, 3);
    BoomX(last);
    BoomY(last);
  }
  Board_.view.PreviewShown(Removes_);
}

void BoomXY::BoomX(int cell) {
  const LvData* lv = LoadMgr::LvData_();
  // Cells are numbered row by row: with X_ 7, cell 17 lies in row 2, cells 14 to 20.
  const int row = cell / lv->X_;
  for (int c = 0; c < lv->X_; ++c) Add(row * lv->X_ + c);
}

void BoomXY::BoomY(int cell) {
  const LvData* lv = LoadMgr::LvData_();
  const int col = cell % lv->X_;
  for (int r = 0; r < lv->Y_; ++r) Add(r * lv->X_ + col);
}

void BoomXY::Add(int cell) {
  const LvData* lv = LoadMgr::LvData_();
  int color = 0;
  const BOX_TYPE type = lv->GetData(cell, color);
  // A cell already in Removes_ stops here, which ends the recursion when marked dots lie in each
  // other's lines.
  if (Removes_.count(cell) || type == BOX_TYPE::NONE || color > 6) return;  // holes and pieces stay
  Removes_.insert(cell);
  // Dots of the path do not chain: TouchMove has already counted their marks.
  if (InNode(cell) || Datas_.count(cell) || !Board_.cells.HasDot(cell)) return;
  // A marked dot in the line fires its own blast.
  const int mark = Board_.cells.Blast(cell);
  if (mark == 1)
    BoomX(cell);
  else if (mark == 2)
    BoomY(cell);
  // Entered after the blasts it set off, so those fire before it.
  if (mark != 0 && !InNode(cell)) Node_.emplace_back(cell, mark);
}

void BoomXY::Fire(const std::vector<std::pair<int, int>>& node) {
  ToolsMgr_.BoomNode_(node);
}

bool BoomXY::TouchBoom(const std::vector<int>& crr) {
  TouchMove(crr);
  // The copy still holds the answer once Clear has emptied Node_.
  const std::vector<std::pair<int, int>> node = Node_;
  Fire(node);
  Clear();
  return !node.empty();
}

bool BoomXY::OtherBoom(const std::vector<std::pair<int, int>>& arr) {
  Fire(arr);
  Clear();
  return !arr.empty();
}
