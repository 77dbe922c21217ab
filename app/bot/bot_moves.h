#pragma once

#include <cstdint>
#include <vector>

#include "board/dadad_types.h"
#include "engine/random.h"

class LvData;
class BoardCells;

// How the bot chooses its moves.
enum class Strategy {
  RANDOM,  // a random valid path
  GREEDY,  // the path that most advances the goals, then the longest
  TOOLS,   // greedy, with the player's hammer, bomb and lightning when they do more than a path
  PLAN,    // the path that, with the best one the board then leaves, does most for the goals
};

const char* StrategyName(Strategy s);

// How the person the bot stands for plays, besides the strategy.
struct PlayerModel {
  // Seconds the player takes over each move on a timed level (looking and drawing); the settling
  // of the move runs on the board's clock besides.
  double pace = 0.6;
  // Every load has the easy assistance on, as for a player who failed the level three times and
  // drew it.
  bool assist = false;
};

// One move: a path of three or more dots, or a tool used on one cell.
struct BotMove {
  std::vector<int> path;
  USE_ tool = USE_::NONE;
  double value = 0;  // what it does for the goals, as the greedy player judges it
};

// The moves a player can see on the current board: it takes in the level record's cells and the
// dots' marks once and changes nothing. Every path it offers is one the touch rules accept
// (neighbouring dots of one plain colour, diagonal steps allowed, each dot once).
class MoveFinder {
 public:
  MoveFinder(const LvData& lv, const BoardCells& cells);

  // A random valid path, or empty when no three dots of one colour touch.
  std::vector<int> RandomPath(engine::Random& random) const;
  // The path that most advances the goals, the longest among equals; empty when there is none.
  BotMove BestPath() const;
  // Of the kPlanWidth paths worth most now, the one that with the best path on the board it leaves
  // (kLookAhead of that path's worth) does most; empty when there is none.
  BotMove PlannedPath() const;
  // The tool use (of those with stock in `stock`, indexed by USE_) that does most for the goals.
  BotMove BestTool(const int (&stock)[4]) const;

  // What clearing the dot or hitting the obstacle of `cell` does for the goals.
  double CellValue(int cell) const;

  // The board as this finder sees it once `path` is cleared and the dots above have fallen.
  void Clear(const std::vector<int>& path);

  static constexpr size_t kPlanWidth = 6;
  static constexpr double kLookAhead = 0.6;

 private:
  // The cell's type and its stored colour (bomb mark included), or its plain colour.
  BOX_TYPE Read_(int cell, int& stored) const;
  BOX_TYPE Read(int cell, int& color) const;
  // The path grown from each dot of the columns `fromColumn`..`toColumn`, with its worth.
  std::vector<BotMove> Candidates(int fromColumn, int toColumn) const;
  bool Joinable(int cell, int color) const;
  // The cells around `cell` that a path may step to from it, in a fixed order.
  int Neighbours(int cell, int (&out)[8]) const;
  double PathValue(const std::vector<int>& path) const;
  double AreaValue(const std::vector<int>& area) const;
  // Obstacles next to the cells of `area` (and not in it) take a hit each: what that is worth.
  double SideHits(const std::vector<int>& area) const;
  // The row or column through `cell` that a blast sweeps.
  std::vector<int> Line(int cell, bool row) const;

  // The colour a path may join on each cell: its plain colour where a path may cross it, else 0.
  void Colour_();

  // The cells around one cell, in Neighbours' order.
  struct Around {
    int cells[8];
    int count = 0;
  };

  const LvData& Lv_;  // the goals and what has been collected
  std::vector<BOX_TYPE> Type_;
  std::vector<int> Stored_;
  std::vector<int> Blast_;
  std::vector<int> Join_;       // Colour_ of Stored_, kept with it
  std::vector<Around> Around_;  // by cell, fixed by the board's size
};
