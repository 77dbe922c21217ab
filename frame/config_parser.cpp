/*
 * Reads table files into lines and cells and converts cells to typed values, for the Parse
 * template in the header. ReadLines loads and decodes the text, SplitCells cuts a line at its
 * tabs, and the converters in `cell` fill record members. A converter that fails returns false and
 * leaves its output untouched, so the member keeps its default and the caller logs the cell.
 */
#include "frame/config_parser.h"

#include <charconv>
#include <cmath>
#include <type_traits>

#include "engine/decimal_text.h"
#include "engine/engine.h"
#include "frame/data_marker.h"
#include "frame/settings.h"

namespace cell {
namespace {

std::string_view Trim(std::string_view s) {
  const auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

template <class T>
bool Whole(std::string_view text, T& out) {
  text = Trim(text);
  // std::from_chars accepts no leading plus sign, so it is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  T value{};
  if constexpr (std::is_floating_point_v<T>) {
    if (!engine::ParseDecimal(text, value)) return false;
  } else {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole cell and fit its type: "12abc" stops early, and "300" is out
    // of range for a uint8_t.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  }
  out = value;
  return true;
}

// A cell that is not a finite number leaves the member as it was, like any other bad cell.
template <class T>
bool Finite(std::string_view text, T& out) {
  T value{};
  if (!Whole(text, value) || !std::isfinite(value)) return false;
  out = value;
  return true;
}

}  // namespace

bool ToInt(std::string_view text, int32_t& out) {
  return Whole(text, out);
}
bool ToUInt16(std::string_view text, uint16_t& out) {
  return Whole(text, out);
}
bool ToByte(std::string_view text, uint8_t& out) {
  return Whole(text, out);
}
bool ToFloat(std::string_view text, float& out) {
  return Finite(text, out);
}
bool ToDouble(std::string_view text, double& out) {
  return Finite(text, out);
}

std::string Unquote(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    s.push_back(text[i]);
    // Skips the second quote of a pair, so pairs shrink before the outer quotes go. The cell "a
    // ""b""" first becomes "a "b"" and then a "b".
    if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
  }
  if (s.size() > 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

}  // namespace cell

namespace ConfigParser {

std::optional<std::vector<std::string>> ReadLines(std::string_view tableName) {
  auto& log = engine::Engine::Inst().log();
  if (tableName.empty()) {
    log.Error("表名有问题");
    return std::nullopt;
  }
  auto raw = engine::Engine::Inst().assets().LoadText("cfg/" + std::string(tableName));
  if (!raw) {
    log.Error("表格文件缺失：cfg/" + std::string(tableName));
    return std::nullopt;
  }
  // Decoding comes before the split, because line breaks can be looked for only in the decoded
  // text.
  auto text = DecodeMarkedText(*raw, Settings::Get().dataMarker);
  if (!text) {
    log.Error("表格文件解码失败：cfg/" + std::string(tableName));
    return std::nullopt;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  // Either line-end character closes a line. In "\r\n" the piece between the two is empty and
  // dropped, as blank lines are. At the end of the text, start becomes size + 1 and the loop
  // stops.
  while (start <= text->size()) {
    size_t end = text->find_first_of("\r\n", start);
    if (end == std::string::npos) end = text->size();
    if (end > start) lines.push_back(text->substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The cells are views into `line`, so its text must outlive them. "a\t\tb" gives three cells with
// an empty middle one, and an empty line gives one empty cell.
std::vector<std::string_view> SplitCells(std::string_view line) {
  std::vector<std::string_view> cells;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return cells;
    start = tab + 1;
  }
}

void LogTooFewLines(std::string_view tableName) {
  engine::Engine::Inst().log().Error("表格文件行数错误，【1】属性名称【2】变量名称【3-...】值：" +
                                     std::string(tableName));
}

// Parse passes both numbers counted from 1. The row counts the lines ReadLines kept, so blank
// lines in the file shift it, and the column counts only non-empty header names.
void LogBadCell(size_t row, size_t column, std::string_view name, std::string_view want,
                std::string_view got) {
  engine::Engine::Inst().log().Error("表数据错误: Row=" + std::to_string(row) +
                                     " Column=" + std::to_string(column) + " Name=" + std::string(name) +
                                     " Want=" + std::string(want) + " Get=" + std::string(got));
}

}  // namespace ConfigParser
