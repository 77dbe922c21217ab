#pragma once

// What a cell is.
enum class BOX_TYPE : int {
  NONE = 0,  // hole: dots fall through it, nothing stops in it
  NORMAL = 10,
  ICE = 13,  // a dot frozen in ice: does not fall, blocks what is above it
  BOX = 14,
  BOX2 = 15,
  SUPER_BOX = 17,  // read as BOX2
  POISON = 18,
  CLOUD = 20,  // a dot standing on one floor layer
  CLOUD_BOX = 25,
  CLOUD_POISON = 28,
  CLOUD2 = 60,  // a dot standing on two floor layers
  CLOUD2_BOX = 64,
  CLOUD2_BOX2 = 65,
  CLOUD2_POISON = 68,
};

// The level's goal.
enum class DADAD_STATUS : int {
  SCORE = 0,
  FALL = 1,
  COLLECT = 2,
  COLLECT_CLOUD = 3,
  COLLECT_ICE = 4,
  COLLECT_BOOM = 5,
};

// The direction from a dot of a path back to the previous dot; rows grow downwards.
enum class PATH : int {
  NONE = 0,
  UP = 1,
  DOWN = 2,
  LEFT = 3,
  RIGHT = 4,
  LEFT_UP = 5,
  RIGHT_UP = 6,
  RIGHT_DOWN = 7,
  LEFT_DOWN = 8,
};

// The armed tool: what the next touch on the board does instead of drawing a path. The tool bar
// arms the player's three; the two blast actions fire a row or a column (the level-end bonus).
enum class USE_ : int {
  NONE = 0,
  CHUIZI = 1,  // hammer: the cell
  BOOM = 2,    // bomb: the cell and its eight neighbours
  LIGHT = 3,   // lightning: the cell's row and column
  BOOM_X = 4,  // the cell's row
  BOOM_Y = 5,  // the cell's column
};

// The tools sold by the tool offer: the window is opened with one of these.
enum class TOOL_TYPE : int { STEP = 3, TIME = 4, BOOM = 5, CHUIZI = 6, LIGHT = 7 };
