#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "board/board_basics.h"
#include "board/board_steps.h"
#include "board/dadad_types.h"

class BoardHud;
class Boom;
class Fall;

// The board's tools: the hammer clears a cell, the bomb a 3 x 3 square, the lightning a row and a
// column, and the two blast actions a row or a column (the level-end bonus fires them). A player's
// tool plays its animation first and clears when it strikes, uses up one of its stock and settles
// the board. The tools also fire the row and column blasts of marked dots.
class Tools {
 public:
  // `boom` clears what a tool hits and `fall` settles the board after it; `hud`, the board's HUD
  // slot, shows the score.
  Tools(const BoardBasics& board, Boom& boom, Fall& fall, const std::unique_ptr<BoardHud>& hud)
      : Board_(board), BoomMgr_(boom), FallMgr_(fall), ModeMgr_(hud), Steps_(board.view, board.on) {}

  // The player's use of the armed tool at a cell (-1: the finger was lifted outside the board,
  // which wastes nothing and keeps the tool armed).
  void UseTools(int index);
  // Applies `tool` at cell `index`; `player` for the player's tools and the level-end bonus: it
  // takes the stock, counts the use for the tasks and lets the board breathe 0.2 s before the
  // clear. Without it (the how-to-play demonstration) the tool clears what it hits, nothing more.
  void USE(int index, USE_ tool, bool player);
  // Fires blasts, (cell, 1 row | 2 column | 3 both) in the order given: each line sweeps and is
  // cleared at once.
  void BoomNode_(const std::vector<std::pair<int, int>>& node);
  // The cells of the row (`row`) or column of `index`, in index order, into the tool's list.
  void Boom_(int index, bool row);
  // The areas of the player's tools into the list, taking their stock with `player`.
  void ChuiZi(int index, bool player);
  void Boom3X3(int index, bool player);
  void BoomXY(int index, bool player);
  // The board is cleared: a tool on its way does nothing any more.
  void Clear();

  const std::vector<int>& boomList() const { return BoomList_; }
  // A strike or a clear is on its way.
  bool striking() const { return Steps_.Waiting() > 0; }

 private:
  // The hammer or the bomb strikes at `index`: its cells are cleared `t` seconds later.
  void Strike(int index, USE_ tool, bool player, float t);
  // The clear of the list `t` seconds later, then the settling.
  void BoomEnd(float t);
  void End_();

  BoardBasics Board_;
  Boom& BoomMgr_;
  Fall& FallMgr_;
  const std::unique_ptr<BoardHud>& ModeMgr_;
  std::vector<int> BoomList_;
  BoardSteps Steps_;
};
