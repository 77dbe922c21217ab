#pragma once

#include <set>
#include <utility>
#include <vector>

#include "board/board_basics.h"
#include "board/cell_map.h"

class Tools;

// Row and column blasts. A path holding dots with blast marks blasts the row and/or column of its
// last dot; marked dots the blast crosses fire their own blast in turn. While the path is drawn,
// the cells the blasts will hit show their highlight.
class BoomXY {
 public:
  // `tools` clear the lines of the blasts that fire.
  BoomXY(const BoardBasics& board, Tools& tools) : Board_(board), ToolsMgr_(tools) {}

  // Recomputes the preview for the path as it stands.
  void TouchMove(const std::vector<int>& crr);
  // At release: fires the path's blasts; true when at least one fired.
  bool TouchBoom(const std::vector<int>& crr);
  // Fires the given (cell, kind) blasts of marked dots met in a tool's area; true when any.
  bool OtherBoom(const std::vector<std::pair<int, int>>& arr);
  void Clear();

  // The blasts to fire, in the order they were found: (cell, 1 row | 2 column | 3 both).
  const std::vector<std::pair<int, int>>& node() const { return Node_; }
  const std::set<int>& removes() const { return Removes_; }

 private:
  void BoomX(int cell);
  void BoomY(int cell);
  void Add(int cell);
  bool InNode(int cell) const;
  // Fires the blasts: the tools clear each blast's line, one after the other.
  void Fire(const std::vector<std::pair<int, int>>& node);

  BoardBasics Board_;
  Tools& ToolsMgr_;
  std::vector<int> BBS_;
  std::vector<std::pair<int, int>> Node_;
  CellMap<bool> Datas_;
  std::set<int> Removes_;
};
