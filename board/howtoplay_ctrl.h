#pragma once

#include <string>
#include <vector>

class LvData;

// The paths the lessons of levels 1 to 3 teach: the cells to draw, in order, at each step of a
// lesson. Levels 4 to 6 teach a tool on one cell instead.
class HowtoplayCtrl {
 public:
  // The cell the tool lessons (levels 4 hammer, 5 bomb, 6 lightning) use their tool on.
  static constexpr int ToolCell_ = 25;

  // The steps of level `lv`'s path lesson (0: it has none).
  static int Steps(int lv);
  // The path of `step` (from 1) of the current level's lesson; empty when there is none.
  static const std::vector<int>& Get(int step);
  // The same for level `lv`.
  static const std::vector<int>& Get(int lv, int step);

  // Why the laid-out level `lv` cannot be taught as its lesson says: a path cell missing, a hole or
  // an obstacle, a dot of another colour than the first of its step, a cell that is no neighbour of
  // the one before; the tool cell missing or a hole. Empty when the lesson fits.
  static std::string Mismatch(const LvData& lv);
};
