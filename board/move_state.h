#pragma once

// The move in progress on one board. Each board owns its own and hands it to the parts that read
// or change it, so that two boards (the game window's and the how-to-play demonstration, or two
// boards of a test) never see each other's move. A cleared board has no move in progress.
struct MoveState {
  bool FALLING_ = false;  // the board is settling: input and several timers wait
  int NUMBER_ = 0;        // dots removed by the current move
  int USE_STATUS_ = 0;    // the armed tool, a USE_ value (0: none)
};
