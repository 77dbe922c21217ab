/*
 * Boils the plays of one level and strategy down to a LevelReport and prints it as a JSON line or
 * a table row. Summarise fills in what follows from the plays alone; the level's mode, size, limit
 * and timing stay at their defaults until the caller sets them, which has to happen before either
 * writer runs.
 */
#include "app/bot/bot_report.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

// Takes a copy because it sorts. An even count averages the middle two: 2, 4, 6, 10 gives 5.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

const char* ModeName(int mode) {
  static constexpr const char* kNames[] = {"score", "fall", "collect", "cloud", "ice", "bomb"};
  return mode >= 0 && mode < 6 ? kNames[mode] : "?";
}

}  // namespace

LevelReport Summarise(int level, Strategy strategy, const std::vector<PlayResult>& plays) {
  LevelReport r;
  r.level = level;
  r.strategy = strategy;
  r.plays = static_cast<int>(plays.size());
  std::vector<double> usedWon, usedAll, left, scores;
  double stars = 0;
  for (const PlayResult& p : plays) {
    usedAll.push_back(p.used);
    scores.push_back(p.score);
    stars += p.stars;
    if (p.won) {
      ++r.wins;
      usedWon.push_back(p.used);
      left.push_back(p.left);
      r.usedWins.push_back(p.used);
    } else {
      ++r.losses[p.lost];
    }
  }
  r.winRate = r.plays ? static_cast<double>(r.wins) / r.plays : 0;
  // Lost plays count here only when there is no win; medianLeft has no such fallback and is then
  // 0.
  r.medianUsed = Median(usedWon.empty() ? usedAll : usedWon);
  r.medianLeft = Median(left);
  r.meanStars = r.plays ? stars / r.plays : 0;
  r.medianScore = Median(scores);
  return r;
}

void WriteJsonLine(std::ostream& out, const LevelReport& r) {
  // The ordered variant keeps the keys in the order they are set below.
  nlohmann::ordered_json j;
  j["level"] = r.level;
  j["strategy"] = StrategyName(r.strategy);
  j["mode"] = ModeName(r.mode);
  j["timed"] = r.timed;
  j["size"] = std::to_string(r.x) + "x" + std::to_string(r.y);
  j["limit"] = r.limit;
  j["plays"] = r.plays;
  j["wins"] = r.wins;
  j["win_rate"] = r.winRate;
  j["median_used"] = r.medianUsed;
  j["median_left"] = r.medianLeft;
  j["mean_stars"] = r.meanStars;
  j["median_score"] = r.medianScore;
  j["used_wins"] = r.usedWins;
  j["losses"] = r.losses;
  out << j.dump() << '\n';
}

void WriteTableHeader(std::ostream& out) {
  out << "level  strategy  mode     size   limit   win%   used   left  stars   score  lost\n";
}

void WriteTableLine(std::ostream& out, const LevelReport& r) {
  std::string lost;
  for (const auto& [why, n] : r.losses) lost += (lost.empty() ? "" : ", ") + why + " " + std::to_string(n);
  char line[160];
  std::snprintf(line, sizeof line, "%5d  %-8s  %-7s %6s %5d%s %6.1f %6.1f %6.1f %6.2f %7.0f  ", r.level,
                StrategyName(r.strategy), ModeName(r.mode),
                (std::to_string(r.x) + "x" + std::to_string(r.y)).c_str(), r.limit, r.timed ? "s" : "m",
                100 * r.winRate, r.medianUsed, r.medianLeft, r.meanStars, r.medianScore);
  // The reasons for losses have no fixed length, so they bypass the fixed buffer, which snprintf
  // would cut short.
  out << line << lost << '\n';
}
