#include "app/bot/bot_moves.h"

#include <algorithm>
#include <map>

#include "board/board_cells.h"
#include "board/dadad_params.h"
#include "board/lv_data.h"

namespace {

// What one hit on an obstacle is worth to a player who wants the board open: a blob of poison
// spreads if left alone, a box only stands in the way.
constexpr double kPoisonHit = 0.6;
constexpr double kBoxHit = 0.3;
// A path of six dots earns a blaster later.
constexpr double kSixthDot = 0.5;
// Breaking an ice cell is worth this much, its melt points in proportion.
constexpr double kIceBroken = 2.0;
// A dot carrying a bomb on a bomb level.
constexpr double kBomb = 1.5;

// An obstacle a clear beside it hits: every blocking cell but ice, which melts under its own dot.
bool SideHit(BOX_TYPE t) {
  return t != BOX_TYPE::ICE && LvData::Block(t);
}

bool IsCloudFamily(BOX_TYPE t) {
  switch (t) {
    case BOX_TYPE::CLOUD_BOX:
    case BOX_TYPE::CLOUD_POISON:
    case BOX_TYPE::CLOUD2_BOX:
    case BOX_TYPE::CLOUD2_BOX2:
    case BOX_TYPE::CLOUD2_POISON:
      return true;
    default:
      return false;
  }
}

int Remaining(const LvData& lv, int key) {
  auto need = lv.Items_.find(key);
  if (need == lv.Items_.end()) return 0;
  auto got = lv.Connects_.find(key);
  return std::max(0, need->second - (got == lv.Connects_.end() ? 0 : got->second));
}

}  // namespace

const char* StrategyName(Strategy s) {
  switch (s) {
    case Strategy::RANDOM:
      return "random";
    case Strategy::GREEDY:
      return "greedy";
    case Strategy::TOOLS:
      return "tools";
  }
  return "?";
}

bool MoveFinder::Joinable(int cell, int color) const {
  int c = 0;
  const BOX_TYPE t = Lv_.GetData(cell, c);
  return LvData::Cross(t) && c >= 1 && c <= 6 && (color == 0 || c == color);
}

int MoveFinder::Neighbours(int cell, int (&out)[8]) const {
  int n = 0;
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      if (dr == 0 && dc == 0) continue;
      const int next = Lv_.Neighbour(cell, dc, dr);
      if (next >= 0) out[n++] = next;
    }
  return n;
}

std::vector<int> MoveFinder::RandomPath(engine::Random& random) const {
  // The dots that have a neighbour of their colour with a neighbour of its own: a path of three
  // can begin at each of them.
  std::vector<int> starts;
  int around[8];
  for (auto [cell, stored] : Lv_.Colors_) {
    int c = 0;
    Lv_.GetData(cell, c);
    if (!Joinable(cell, 0)) continue;
    const int n = Neighbours(cell, around);
    for (int k = 0; k < n; ++k)
      if (Joinable(around[k], c)) {
        starts.push_back(cell);
        break;
      }
  }
  random.Shuffle(starts.begin(), starts.end());
  for (int start : starts) {
    int color = 0;
    Lv_.GetData(start, color);
    // A walk to a length drawn at the start, or until it is stuck.
    const size_t want = static_cast<size_t>(random.Range(3, 9));
    std::vector<int> path{start};
    while (path.size() < want) {
      int next[8], options = 0;
      const int n = Neighbours(path.back(), around);
      for (int k = 0; k < n; ++k)
        if (Joinable(around[k], color) && std::find(path.begin(), path.end(), around[k]) == path.end())
          next[options++] = around[k];
      if (options == 0) break;
      path.push_back(next[random.Range(0, options)]);
    }
    if (path.size() >= 3) return path;
  }
  return {};
}

double MoveFinder::CellValue(int cell) const {
  int stored = 0;
  const BOX_TYPE t = Lv_.GetData_(cell, stored);
  const int plain = stored > 10000 ? stored - 10000 : stored;
  const DADAD_STATUS mode = Lv_.Mode_;
  if (t == BOX_TYPE::NONE) return 0;
  if (SideHit(t)) {
    if (mode == DADAD_STATUS::COLLECT_CLOUD && IsCloudFamily(t)) return 1.0;
    const bool poison = t == BOX_TYPE::POISON || t == BOX_TYPE::CLOUD_POISON || t == BOX_TYPE::CLOUD2_POISON;
    double v = poison ? kPoisonHit : kBoxHit;
    // A box under a falling piece holds the piece up.
    if (mode == DADAD_STATUS::FALL)
      for (int up = cell - Lv_.X_; up >= 0; up -= Lv_.X_) {
        int c = 0;
        Lv_.GetData(up, c);
        if (c == 7 || c == 8) v += 1.0;
      }
    return v;
  }
  if (plain < 1 || plain > 6) return 0;
  switch (mode) {
    case DADAD_STATUS::COLLECT:
      return Remaining(Lv_, stored) > 0 ? 1.0 : 0.0;
    case DADAD_STATUS::COLLECT_CLOUD:
      return t == BOX_TYPE::CLOUD || t == BOX_TYPE::CLOUD2 ? 1.0 : 0.0;
    case DADAD_STATUS::COLLECT_BOOM:
      return stored > 10000 ? kBomb : 0.0;
    case DADAD_STATUS::FALL: {
      double v = Remaining(Lv_, stored) > 0 ? 1.0 : 0.0;
      // Every piece above the dot comes one row nearer the bottom.
      for (int up = cell - Lv_.X_; up >= 0; up -= Lv_.X_) {
        int c = 0;
        const BOX_TYPE above = Lv_.GetData(up, c);
        if (LvData::Block(above)) break;
        if (c == 7 || c == 8) v += 1.0;
      }
      return v;
    }
    case DADAD_STATUS::SCORE:
      return 1.0;  // every dot scores
    default:
      return 0;
  }
}

double MoveFinder::SideHits(const std::vector<int>& area) const {
  double v = 0;
  for (int cell : area) {
    const int x = cell % Lv_.X_;
    const int side[4] = {cell - Lv_.X_, cell + Lv_.X_, x > 0 ? cell - 1 : -1, x + 1 < Lv_.X_ ? cell + 1 : -1};
    for (int n : side) {
      if (n < 0 || n >= Lv_.XY_() || std::find(area.begin(), area.end(), n) != area.end()) continue;
      int c = 0;
      if (SideHit(Lv_.GetData(n, c))) v += CellValue(n);
    }
  }
  return v;
}

std::vector<int> MoveFinder::Line(int cell, bool row) const {
  std::vector<int> line;
  if (row)
    for (int c = 0; c < Lv_.X_; ++c) line.push_back(cell / Lv_.X_ * Lv_.X_ + c);
  else
    for (int r = 0; r < Lv_.Y_; ++r) line.push_back(r * Lv_.X_ + cell % Lv_.X_);
  return line;
}

double MoveFinder::AreaValue(const std::vector<int>& area) const {
  double v = SideHits(area);
  for (int cell : area) {
    int c = 0;
    const BOX_TYPE t = Lv_.GetData(cell, c);
    if (Lv_.Mode_ == DADAD_STATUS::COLLECT_ICE && t == BOX_TYPE::ICE) {
      // A tool gives an ice cell five melt points.
      const int left = Remaining(Lv_, DadadParams::ICE_KEY(cell));
      if (left > 0 && Lv_.Other_ > 0) v += kIceBroken * std::min(left, 5) / Lv_.Other_;
      continue;
    }
    v += CellValue(cell);
  }
  return v;
}

double MoveFinder::PathValue(const std::vector<int>& path) const {
  double v = SideHits(path);
  std::map<int, int> taken;  // goal colour -> dots of it on the path, counted up to what is missing
  int marks = 0, lastMark = 0, dots = 0;
  for (int cell : path) {
    int stored = 0;
    const BOX_TYPE t = Lv_.GetData_(cell, stored);
    if (stored >= 1 && stored <= 6) ++dots;
    if (stored > 10000) ++dots;
    if (const int mark = Cells_.Blast(cell)) {
      ++marks;
      lastMark = mark;
    }
    if (t == BOX_TYPE::ICE) continue;
    if (Lv_.Mode_ == DADAD_STATUS::COLLECT || Lv_.Mode_ == DADAD_STATUS::FALL) {
      const int need = Remaining(Lv_, stored);
      if (need > 0 && ++taken[stored] > need) {
        v += CellValue(cell) - 1.0;  // enough of this colour: only what lies above still counts
        continue;
      }
    }
    v += CellValue(cell);
  }
  if (Lv_.Mode_ == DADAD_STATUS::COLLECT_ICE && Lv_.Other_ > 0)
    for (int cell : path) {
      int c = 0;
      if (Lv_.GetData(cell, c) != BOX_TYPE::ICE) continue;
      const int left = Remaining(Lv_, DadadParams::ICE_KEY(cell));
      v += kIceBroken * std::min(left, dots) / Lv_.Other_;
    }
  if (path.size() >= 6) v += kSixthDot;
  if (marks > 0) {
    // The blast runs through the path's last dot.
    const int last = path.back();
    std::vector<int> swept;
    if (marks >= 2 || lastMark == 1) swept = Line(last, true);
    if (marks >= 2 || lastMark == 2) {
      const std::vector<int> column = Line(last, false);
      swept.insert(swept.end(), column.begin(), column.end());
    }
    std::erase_if(swept, [&path](int c) { return std::find(path.begin(), path.end(), c) != path.end(); });
    v += AreaValue(swept);
  }
  return v;
}

BotMove MoveFinder::BestPath() const {
  // From every dot a path grows one dot at a time: to the neighbour worth most for the goals, and
  // among equals to the one with the fewest ways on, so that the path does not cut itself off.
  BotMove best;
  int around[8], onward[8];
  std::vector<int> path;
  for (auto [start, stored] : Lv_.Colors_) {
    if (!Joinable(start, 0)) continue;
    int color = 0;
    Lv_.GetData(start, color);
    path.assign(1, start);
    while (true) {
      int choice = -1, choiceWays = 0;
      double choiceValue = -1;
      const int n = Neighbours(path.back(), around);
      for (int k = 0; k < n; ++k) {
        const int cell = around[k];
        if (!Joinable(cell, color) || std::find(path.begin(), path.end(), cell) != path.end()) continue;
        const double value = CellValue(cell);
        int ways = 0;
        const int m = Neighbours(cell, onward);
        for (int j = 0; j < m; ++j)
          ways += Joinable(onward[j], color) && std::find(path.begin(), path.end(), onward[j]) == path.end();
        if (value > choiceValue || (value == choiceValue && ways < choiceWays)) {
          choice = cell;
          choiceValue = value;
          choiceWays = ways;
        }
      }
      if (choice < 0) break;
      path.push_back(choice);
    }
    if (path.size() < 3) continue;
    const double value = PathValue(path);
    if (best.path.empty() || value > best.value || (value == best.value && path.size() > best.path.size())) {
      best.path = path;
      best.value = value;
    }
  }
  return best;
}

BotMove MoveFinder::BestTool(const int (&stock)[4]) const {
  BotMove best;
  for (int cell = 0; cell < Lv_.XY_(); ++cell) {
    int c = 0;
    if (Lv_.GetData(cell, c) == BOX_TYPE::NONE || !Lv_.Boxs_.count(cell)) continue;
    for (USE_ tool : {USE_::CHUIZI, USE_::BOOM, USE_::LIGHT}) {
      if (stock[static_cast<int>(tool)] <= 0) continue;
      std::vector<int> area;
      if (tool == USE_::CHUIZI) {
        area = {cell};
      } else if (tool == USE_::BOOM) {
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc)
            if (const int n = Lv_.Neighbour(cell, dc, dr); n >= 0) area.push_back(n);
      } else {
        area = Line(cell, true);
        for (int r = 0; r < Lv_.Y_; ++r)
          if (r != cell / Lv_.X_) area.push_back(r * Lv_.X_ + cell % Lv_.X_);
      }
      const double value = AreaValue(area);
      if (value > best.value) {
        best.path = {cell};
        best.tool = tool;
        best.value = value;
      }
    }
  }
  return best;
}
