#pragma once

#include "toolkit/ui_object.h"

// The level map of the menu: 1250 rows of four level buttons, level 5000 at the top right and
// level 1 at the bottom left. Row r holds levels 4997 - 4r to 5000 - 4r; its button "_Btn" c
// (1 to 4) shows level 4996 - 4r + c.
namespace LevelMap {

constexpr int Levels = 5000;
constexpr int PerRow = 4;
constexpr int Rows = Levels / PerRow;

// The progress the map shows, read when the menu opens. Stored values outside 1 to 5000 are
// shown on the map's range; a current level beyond the highest one counts as reached.
struct Progress {
  int cur = 1;
  int max = 1;
};
Progress FromStored(int cur, int max);

constexpr int LevelAt(int row, int col) {
  return Levels - PerRow - PerRow * row + col;
}
// The row that holds `level` (1 to 5000).
constexpr int RowOf(int level) {
  return Rows - 1 - (level - 1) / PerRow;
}

// Button page of "_Status": 2 the current level, 1 reached, 0 locked.
int StatusPage(int level, const Progress& p);
// Best stars of a level, 0 to 3 (a damaged table never shows more).
int StarPage(int level);

// Draws row `row` into the map row `item`. A row whose data holds an int (1: its buttons stand as
// in the package, 2: mirrored) is turned to the way its row runs.
void RenderRow(int row, toolkit::UiObject* item, const Progress& p);

}  // namespace LevelMap
