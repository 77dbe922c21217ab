#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Why a level text could not be read: the line (0-based, -1 for the text as a whole) and what
// was wrong.
struct LevelError {
  int line = -1;
  std::string what;
};

// What a level text says, before anything is drawn at random.
//
// The text has one line per item, tokens separated by single spaces, token 0 of every header line
// a label: line 0 the mode; line 1 "X/Y"; line 2 "Min/Max" (Min 0: moves, else seconds); line 3
// token 2 the number of colours; line 4 three numbers, the third the three-star score. Then the
// mode's lines (SCORE and COLLECT_ICE: line 5 token 1 the mode parameter; FALL and COLLECT: lines
// 5 and 6 token 2 the goal kinds and counts, "/"-separated; COLLECT_BOOM: line 6 token 1 "bombs/n")
// and the grid, one line a row: "type" or "type,colour" a cell.
struct LevelText {
  struct Cell {
    int type = 0;
    int color = 0;  // pair form only; 0: a colour is drawn
  };
  int mode = 0;
  int x = 0, y = 0;
  int min = 0, max = 0;
  int maxColor = 0;
  int star3 = 0;
  int other = 0;
  std::vector<int> kinds, counts;  // FALL and COLLECT goals, in step
  bool pairForm = false;
  std::vector<Cell> cells;  // row by row
};

// Nullopt with `error` set when the text is malformed: a missing line or token, a token that is
// not a number, a row with the wrong number of cells, an unknown mode, a board of no cells or of more than
// 100000, a colour count out of range.
std::optional<LevelText> ParseLevelText(std::string_view text, LevelError& error);
