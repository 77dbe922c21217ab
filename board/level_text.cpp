#include "board/level_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace {

// The cells a board may have. The ice goals are counted under a key that holds the cell's index
// below 100000 (DadadParams::ICE_KEY), so a larger board could not tell its ice cells apart; no
// other part of the game limits a board's size.
constexpr int64_t kMaxCells = 100000;

std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

std::string_view Trim(std::string_view s) {
  const auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal integer with white space around it tolerated; an empty token is not a number.
std::optional<int> Int(std::string_view token) {
  token = Trim(token);
  if (token.empty()) return std::nullopt;
  int v = 0;
  auto [p, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
  if (ec != std::errc() || p != token.data() + token.size()) return std::nullopt;
  return v;
}

// Reads the lines of a level text: every number a header line names, with the line for errors.
class Reader {
 public:
  explicit Reader(std::string_view text) : lines_(Split(text, '\n')) {}

  size_t lines() const { return lines_.size(); }
  std::vector<std::string_view> Tokens(int line) const {
    return Split(lines_[static_cast<size_t>(line)], ' ');
  }

  // Token `token` of line `line`; an error when the line or the token is missing.
  std::optional<std::string_view> Token(int line, int token, LevelError& error) const {
    if (line >= static_cast<int>(lines_.size())) {
      error = {line, "the text ends before this line"};
      return std::nullopt;
    }
    const auto tokens = Tokens(line);
    if (token >= static_cast<int>(tokens.size())) {
      error = {line, "the line has no token " + std::to_string(token)};
      return std::nullopt;
    }
    return tokens[static_cast<size_t>(token)];
  }
  std::optional<int> Number(int line, int token, LevelError& error) const {
    auto t = Token(line, token, error);
    if (!t) return std::nullopt;
    auto v = Int(*t);
    if (!v) error = {line, "not a number: \"" + std::string(*t) + "\""};
    return v;
  }
  // Numbers separated by "/" in one token; empty entries are kept as nullopt.
  std::optional<std::vector<std::optional<int>>> List(int line, int token, LevelError& error) const {
    auto t = Token(line, token, error);
    if (!t) return std::nullopt;
    std::vector<std::optional<int>> values;
    for (std::string_view part : Split(Trim(*t), '/')) {
      if (Trim(part).empty()) {
        values.push_back(std::nullopt);
        continue;
      }
      auto v = Int(part);
      if (!v) {
        error = {line, "not a number: \"" + std::string(part) + "\""};
        return std::nullopt;
      }
      values.push_back(v);
    }
    return values;
  }

 private:
  std::vector<std::string_view> lines_;
};

bool Need(const std::vector<std::optional<int>>& v, size_t n, int line, LevelError& error) {
  if (v.size() >= n &&
      std::all_of(v.begin(), v.begin() + static_cast<long>(n), [](auto& x) { return x.has_value(); }))
    return true;
  error = {line, "expected " + std::to_string(n) + " numbers separated by /"};
  return false;
}

}  // namespace

std::optional<LevelText> ParseLevelText(std::string_view text, LevelError& error) {
  const Reader r(text);
  LevelText level;
  auto mode = r.Number(0, 1, error);
  if (!mode) return std::nullopt;
  auto xy = r.List(1, 1, error);
  if (!xy || !Need(*xy, 2, 1, error)) return std::nullopt;
  auto minMax = r.List(2, 1, error);
  if (!minMax || !Need(*minMax, 2, 2, error)) return std::nullopt;
  auto colors = r.Number(3, 2, error);
  if (!colors) return std::nullopt;
  auto stars = r.List(4, 1, error);
  if (!stars || !Need(*stars, 3, 4, error)) return std::nullopt;
  level.x = *(*xy)[0];
  level.y = *(*xy)[1];
  level.min = *(*minMax)[0];
  level.max = *(*minMax)[1];
  level.maxColor = *colors;
  level.star3 = *(*stars)[2];
  if (level.x < 1 || level.y < 1) {
    error = {1, "the board needs at least one column and one row"};
    return std::nullopt;
  }
  if (static_cast<int64_t>(level.x) * level.y > kMaxCells) {
    error = {1, "the board has more than " + std::to_string(kMaxCells) + " cells"};
    return std::nullopt;
  }
  if (level.maxColor < 1 || level.maxColor > 6) {
    error = {3, "a level uses 1 to 6 colours"};
    return std::nullopt;
  }
  if (level.max < 0) {
    error = {2, "the moves or seconds cannot be negative"};
    return std::nullopt;
  }
  if (*mode < 0 || *mode > 5) {
    error = {0, "unknown mode " + std::to_string(*mode)};
    return std::nullopt;
  }
  level.mode = *mode;

  int gridLine = 6;
  switch (level.mode) {
    case 0:    // SCORE
    case 4: {  // COLLECT_ICE
      auto other = r.Number(5, 1, error);
      if (!other) return std::nullopt;
      level.other = *other;
      break;
    }
    case 1:    // FALL
    case 2: {  // COLLECT
      auto k = r.List(5, 2, error);
      if (!k) return std::nullopt;
      auto c = r.List(6, 2, error);
      if (!c) return std::nullopt;
      // The two lists are walked in step; an empty kind is skipped.
      for (size_t i = 0; i < k->size(); ++i) {
        if (!(*k)[i]) continue;
        if (i >= c->size() || !(*c)[i]) {
          error = {6, "no count for goal " + std::to_string(*(*k)[i])};
          return std::nullopt;
        }
        level.kinds.push_back(*(*k)[i]);
        level.counts.push_back(*(*c)[i]);
      }
      gridLine = 7;
      break;
    }
    case 5: {  // COLLECT_BOOM
      auto boom = r.List(6, 1, error);
      if (!boom || !Need(*boom, 2, 6, error)) return std::nullopt;
      level.other = *(*boom)[0];
      gridLine = 7;
      break;
    }
    default:
      break;  // COLLECT_CLOUD has no lines of its own
  }

  if (gridLine + level.y > static_cast<int>(r.lines())) {
    error = {static_cast<int>(r.lines()), "the grid has fewer than " + std::to_string(level.y) + " rows"};
    return std::nullopt;
  }
  // The first row decides the form: a comma after its first character means "type,colour".
  const std::string_view firstRow = Split(text, '\n')[static_cast<size_t>(gridLine)];
  const size_t comma = firstRow.find(',');
  level.pairForm = comma != std::string_view::npos && comma > 0;
  level.cells.reserve(static_cast<size_t>(level.x * level.y));
  for (int row = 0; row < level.y; ++row) {
    const int line = gridLine + row;
    std::vector<std::string_view> cells = r.Tokens(line);
    while (!cells.empty() && Trim(cells.back()).empty()) cells.pop_back();  // a trailing blank or "\r"
    if (static_cast<int>(cells.size()) != level.x) {
      error = {line,
               "the row has " + std::to_string(cells.size()) + " cells, not " + std::to_string(level.x)};
      return std::nullopt;
    }
    for (std::string_view cell : cells) {
      LevelText::Cell c;
      std::optional<int> type, color;
      if (level.pairForm) {
        const auto parts = Split(cell, ',');
        if (parts.size() != 2) {
          error = {line, "cell \"" + std::string(cell) + "\" is not type,colour"};
          return std::nullopt;
        }
        type = Int(parts[0]);
        color = Int(parts[1]);
      } else {
        type = Int(cell);
        color = 0;
      }
      if (!type || !color) {
        error = {line, "not a number: \"" + std::string(cell) + "\""};
        return std::nullopt;
      }
      const bool knownColor = *color <= 8 || (*color > 10000 && *color <= 10006);
      if (!knownColor) {
        error = {line, "cell \"" + std::string(cell) + "\" has no such colour"};
        return std::nullopt;
      }
      c.type = *type;
      c.color = *color;
      level.cells.push_back(c);
    }
  }
  return level;
}
