#pragma once

class BoardView;
class BoardCells;
struct MoveState;

// What every part of one board works with: what the board shows and its clock, its cells, the move
// in progress, whether the board is live and whether it is the how-to-play demonstration. The board
// owns each of them and outlives its parts; a part knows the other parts it calls by their own
// references, never through the board.
struct BoardBasics {
  BoardView& view;
  BoardCells& cells;
  MoveState& move;
  const bool& on;  // the board is built and live: clearing and settling do nothing while it is false
  bool guide;      // the how-to-play board: no score publication, no path meter, no lesson mask
};
