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
    case Strategy::PLAN:
      return "plan";
  }
  return "?";
}

MoveFinder::MoveFinder(const LvData& lv, const BoardCells& cells)
    : Lv_(lv),
      Type_(static_cast<size_t>(lv.XY_()), BOX_TYPE::NONE),
      Stored_(static_cast<size_t>(lv.XY_()), 0),
      Blast_(static_cast<size_t>(lv.XY_()), 0),
      Join_(static_cast<size_t>(lv.XY_()), 0),
      Around_(static_cast<size_t>(lv.XY_())) {
  for (int cell = 0; cell < lv.XY_(); ++cell) {
    int stored = 0;
    Type_[static_cast<size_t>(cell)] = lv.GetData_(cell, stored);
    Stored_[static_cast<size_t>(cell)] = stored;
    Blast_[static_cast<size_t>(cell)] = cells.Blast(cell);
    Around& around = Around_[static_cast<size_t>(cell)];
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) {
        if (dr == 0 && dc == 0) continue;
        const int next = lv.Neighbour(cell, dc, dr);
        if (next >= 0) around.cells[around.count++] = next;
      }
  }
  Colour_();
}

void MoveFinder::Colour_() {
  for (size_t cell = 0; cell < Join_.size(); ++cell) {
    const int stored = Stored_[cell];
    const int plain = stored > 10000 ? stored - 10000 : stored;
    Join_[cell] = LvData::Cross(Type_[cell]) && plain >= 1 && plain <= 6 ? plain : 0;
  }
}

BOX_TYPE MoveFinder::Read_(int cell, int& stored) const {
  const bool on = cell >= 0 && cell < Lv_.XY_();
  stored = on ? Stored_[static_cast<size_t>(cell)] : 0;
  return on ? Type_[static_cast<size_t>(cell)] : BOX_TYPE::NONE;
}

BOX_TYPE MoveFinder::Read(int cell, int& color) const {
  const BOX_TYPE t = Read_(cell, color);
  if (color > 10000) color -= 10000;
  return t;
}

bool MoveFinder::Joinable(int cell, int color) const {
  if (cell < 0 || cell >= Lv_.XY_()) return false;
  const int c = Join_[static_cast<size_t>(cell)];
  return c != 0 && (color == 0 || c == color);
}

int MoveFinder::Neighbours(int cell, int (&out)[8]) const {
  const Around& around = Around_[static_cast<size_t>(cell)];
  std::copy(around.cells, around.cells + around.count, out);
  return around.count;
}

std::vector<int> MoveFinder::RandomPath(engine::Random& random) const {
  // The dots that have a neighbour of their colour with a neighbour of its own: a path of three
  // can begin at each of them.
  std::vector<int> starts;
  int around[8];
  for (int cell = 0; cell < Lv_.XY_(); ++cell) {
    int c = 0;
    Read(cell, c);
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
    Read(start, color);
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
  const BOX_TYPE t = Read_(cell, stored);
  const int plain = stored > 10000 ? stored - 10000 : stored;
  const DADAD_STATUS mode = Lv_.Mode_;
  if (t == BOX_TYPE::NONE) return 0;
  if (SideHit(t)) {
    if (mode == DADAD_STATUS::COLLECT_CLOUD && LvData::FloorLayers(t) > 0) return 1.0;  // a cover on a floor
    const bool poison = t == BOX_TYPE::POISON || t == BOX_TYPE::CLOUD_POISON || t == BOX_TYPE::CLOUD2_POISON;
    double v = poison ? kPoisonHit : kBoxHit;
    // A box under a falling piece holds the piece up.
    if (mode == DADAD_STATUS::FALL)
      for (int up = cell - Lv_.X_; up >= 0; up -= Lv_.X_) {
        int c = 0;
        Read(up, c);
        if (c == 7 || c == 8) v += 1.0;
      }
    return v;
  }
  if (plain < 1 || plain > 6) return 0;
  switch (mode) {
    case DADAD_STATUS::COLLECT:
      return Remaining(Lv_, stored) > 0 ? 1.0 : 0.0;
    case DADAD_STATUS::COLLECT_CLOUD:
      return LvData::FloorLayers(t) > 0 ? 1.0 : 0.0;
    case DADAD_STATUS::COLLECT_BOOM:
      return stored > 10000 ? kBomb : 0.0;
    case DADAD_STATUS::FALL: {
      double v = Remaining(Lv_, stored) > 0 ? 1.0 : 0.0;
      // Every piece above the dot comes one row nearer the bottom.
      for (int up = cell - Lv_.X_; up >= 0; up -= Lv_.X_) {
        int c = 0;
        const BOX_TYPE above = Read(up, c);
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
      if (SideHit(Read(n, c))) v += CellValue(n);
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
    const BOX_TYPE t = Read(cell, c);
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
    const BOX_TYPE t = Read_(cell, stored);
    if (stored >= 1 && stored <= 6) ++dots;
    if (stored > 10000) ++dots;
    if (const int mark = Blast_[static_cast<size_t>(cell)]) {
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
      if (Read(cell, c) != BOX_TYPE::ICE) continue;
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

std::vector<BotMove> MoveFinder::Candidates(int fromColumn, int toColumn) const {
  // From every dot a path grows one dot at a time: to the neighbour worth most for the goals, and
  // among equals to the one with the fewest ways on, so that the path does not cut itself off.
  std::vector<BotMove> found;
  std::vector<int> path;
  std::vector<char> onPath(static_cast<size_t>(Lv_.XY_()), 0);
  for (int start = 0; start < Lv_.XY_(); ++start) {
    if (start % Lv_.X_ < fromColumn || start % Lv_.X_ > toColumn || !Joinable(start, 0)) continue;
    const int color = Join_[static_cast<size_t>(start)];
    path.assign(1, start);
    onPath[static_cast<size_t>(start)] = 1;
    // A dot the path may take next: of its colour and not on the path yet.
    const auto free = [&](int cell) { return Joinable(cell, color) && !onPath[static_cast<size_t>(cell)]; };
    while (true) {
      int choice = -1, choiceWays = 0;
      double choiceValue = -1;
      const Around& around = Around_[static_cast<size_t>(path.back())];
      for (int k = 0; k < around.count; ++k) {
        const int cell = around.cells[k];
        if (!free(cell)) continue;
        const double value = CellValue(cell);
        int ways = 0;
        const Around& onward = Around_[static_cast<size_t>(cell)];
        for (int j = 0; j < onward.count; ++j) ways += free(onward.cells[j]);
        if (value > choiceValue || (value == choiceValue && ways < choiceWays)) {
          choice = cell;
          choiceValue = value;
          choiceWays = ways;
        }
      }
      if (choice < 0) break;
      path.push_back(choice);
      onPath[static_cast<size_t>(choice)] = 1;
    }
    for (int cell : path) onPath[static_cast<size_t>(cell)] = 0;
    if (path.size() < 3) continue;
    found.push_back({path, USE_::NONE, PathValue(path)});
  }
  return found;
}

namespace {

// The first of the moves worth most, the longest among equals.
bool Better(const BotMove& a, const BotMove& b) {
  return b.path.empty() || a.value > b.value || (a.value == b.value && a.path.size() > b.path.size());
}

}  // namespace

BotMove MoveFinder::BestPath() const {
  BotMove best;
  for (BotMove& move : Candidates(0, Lv_.X_ - 1))
    if (Better(move, best)) best = std::move(move);
  return best;
}

void MoveFinder::Clear(const std::vector<int>& path) {
  for (int cell : path) Stored_[static_cast<size_t>(cell)] = 0;
  std::fill(Blast_.begin(), Blast_.end(), 0);
  // What is left falls in its column to the lowest free cell above the next obstacle; holes are
  // passed through. The cells it leaves at the top are unknown: the refill is not foreseen.
  std::vector<size_t> stretch;
  for (int col = 0; col < Lv_.X_; ++col) {
    stretch.clear();
    for (int row = Lv_.Y_ - 1; row >= -1; --row) {
      const size_t cell = static_cast<size_t>(row * Lv_.X_ + col);
      const BOX_TYPE t = row < 0 ? BOX_TYPE::BOX : Type_[cell];
      if (t == BOX_TYPE::NONE) continue;
      if (!LvData::Block(t)) {
        stretch.push_back(cell);
        continue;
      }
      // An obstacle ends the stretch below it: its dots settle to its bottom.
      size_t to = 0;
      for (size_t from = 0; from < stretch.size(); ++from)
        if (const int dot = Stored_[stretch[from]]) {
          Stored_[stretch[from]] = 0;
          Stored_[stretch[to++]] = dot;
        }
      stretch.clear();
    }
  }
  Colour_();
}

BotMove MoveFinder::PlannedPath() const {
  std::vector<BotMove> moves = Candidates(0, Lv_.X_ - 1);
  std::stable_sort(moves.begin(), moves.end(),
                   [](const BotMove& a, const BotMove& b) { return Better(a, b); });
  // The few paths worth most now are weighed with what the board they leave offers next: a path
  // that brings dots of a goal colour together (or pieces down to where the next path moves them)
  // beats one that is worth as much now and leaves scattered dots. The refill is unknown, so the
  // next path is sought among the dots that are there already.
  BotMove best;
  double bestPlan = 0;
  size_t weighed = 0;
  for (size_t k = 0; k < moves.size() && weighed < kPlanWidth; ++k) {
    const BotMove& move = moves[k];
    bool seen = false;
    for (size_t j = 0; j < k && !seen; ++j)
      seen =
          std::is_permutation(moves[j].path.begin(), moves[j].path.end(), move.path.begin(), move.path.end());
    if (seen) continue;
    ++weighed;
    int left = Lv_.X_, right = 0;
    for (int cell : move.path) {
      left = std::min(left, cell % Lv_.X_);
      right = std::max(right, cell % Lv_.X_);
    }
    MoveFinder after(*this);
    after.Clear(move.path);
    // Away from the columns the path empties the board stands as it was: the best path there is
    // one found already, if it keeps clear of those columns.
    double next = 0;
    for (const BotMove& other : moves) {
      const bool apart = std::none_of(other.path.begin(), other.path.end(), [&](int cell) {
        return cell % Lv_.X_ >= left - 1 && cell % Lv_.X_ <= right + 1;
      });
      if (apart) next = std::max(next, other.value);
    }
    for (const BotMove& other : after.Candidates(left - 2, right + 2)) next = std::max(next, other.value);
    const double plan = move.value + kLookAhead * next;
    if (best.path.empty() || plan > bestPlan) {
      best = move;
      bestPlan = plan;
    }
  }
  return best;
}

BotMove MoveFinder::BestTool(const int (&stock)[4]) const {
  BotMove best;
  for (int cell = 0; cell < Lv_.XY_(); ++cell) {
    int c = 0;
    if (Read(cell, c) == BOX_TYPE::NONE) continue;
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
