#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/bot/bot_moves.h"
#include "app/bot/bot_table.h"

// The plays of one level with one strategy, summed up.
struct LevelReport {
  int level = 0;
  Strategy strategy = Strategy::GREEDY;
  int mode = 0;
  bool timed = false;
  int x = 0, y = 0;
  int limit = 0;  // the moves or seconds the level gives
  int plays = 0, wins = 0;
  double winRate = 0;
  double medianUsed = 0;  // moves or seconds, over the won plays (over all when none was won)
  double medianLeft = 0;  // over the won plays
  double meanStars = 0;
  double medianScore = 0;
  std::vector<int> usedWins;          // moves or seconds each won play used, in order
  std::map<std::string, int> losses;  // why the lost plays ended, counted
};

LevelReport Summarise(int level, Strategy strategy, const std::vector<PlayResult>& plays);

// One JSON object on one line.
void WriteJsonLine(std::ostream& out, const LevelReport& r);
// The table: a header, then a line a report.
void WriteTableHeader(std::ostream& out);
void WriteTableLine(std::ostream& out, const LevelReport& r);
