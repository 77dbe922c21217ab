#pragma once

#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One member of a record kind that a table column can fill, found by its name in the header row.
template <class Record>
struct RecordField {
  std::string_view name;
  std::string_view typeName;                                   // shown in the bad-cell error line
  std::function<bool(Record&, std::string_view cell)> assign;  // false when the cell does not convert
};

namespace cell {

bool ToInt(std::string_view text, int32_t& out);
bool ToUInt16(std::string_view text, uint16_t& out);
bool ToByte(std::string_view text, uint8_t& out);
bool ToFloat(std::string_view text, float& out);
bool ToDouble(std::string_view text, double& out);
// Removes the table's quoting: "" becomes ", then one pair of surrounding quotes goes.
std::string Unquote(std::string_view text);

}  // namespace cell

// Field makers: Field("ID", &Sound::ID) binds a column to a member by its type.
template <class R>
RecordField<R> Field(std::string_view name, int32_t R::*member) {
  return {name, "Int32", [member](R& r, std::string_view c) { return cell::ToInt(c, r.*member); }};
}
template <class R>
RecordField<R> Field(std::string_view name, uint16_t R::*member) {
  return {name, "UInt16", [member](R& r, std::string_view c) { return cell::ToUInt16(c, r.*member); }};
}
template <class R>
RecordField<R> Field(std::string_view name, uint8_t R::*member) {
  return {name, "Byte", [member](R& r, std::string_view c) { return cell::ToByte(c, r.*member); }};
}
template <class R>
RecordField<R> Field(std::string_view name, float R::*member) {
  return {name, "Single", [member](R& r, std::string_view c) { return cell::ToFloat(c, r.*member); }};
}
template <class R>
RecordField<R> Field(std::string_view name, double R::*member) {
  return {name, "Double", [member](R& r, std::string_view c) { return cell::ToDouble(c, r.*member); }};
}
template <class R>
RecordField<R> Field(std::string_view name, std::string R::*member) {
  return {name, "String", [member](R& r, std::string_view c) {
            r.*member = cell::Unquote(c);
            return true;
          }};
}

// Turns a table text into records.
//
// A table is the text asset "cfg/<name>": line 1 describes the columns for people, line 2 holds
// the member names separated by tabs (empty names dropped before numbering), and every further line
// is one record with its cells separated by single tabs (an empty cell leaves its member at the
// default). Line endings may be "\n" or "\r\n"; blank lines are ignored. A text holding the data
// marker is decoded first.
namespace ConfigParser {

// The lines of a table text after the marker rule; nullopt (with an error line) when it fails.
std::optional<std::vector<std::string>> ReadLines(std::string_view tableName);
std::vector<std::string_view> SplitCells(std::string_view line);
void LogTooFewLines(std::string_view tableName);
void LogBadCell(size_t row, size_t column, std::string_view name, std::string_view want,
                std::string_view got);

// The records, or nullopt when the table is missing, undecodable or has too few lines.
template <class R>
std::optional<std::vector<R>> Parse(std::string_view tableName) {
  auto lines = ReadLines(tableName);
  if (!lines) return std::nullopt;
  if (lines->size() <= 2) {
    LogTooFewLines(tableName);
    return std::nullopt;
  }
  // Column k (among the non-empty header names) -> member.
  std::vector<const RecordField<R>*> columns;
  for (std::string_view name : SplitCells((*lines)[1])) {
    if (name.empty()) continue;
    const RecordField<R>* found = nullptr;
    for (const RecordField<R>& f : R::Fields())
      if (f.name == name) found = &f;
    columns.push_back(found);
  }
  std::vector<R> rows;
  rows.reserve(lines->size() - 2);
  for (size_t li = 2; li < lines->size(); ++li) {
    R record{};
    const std::vector<std::string_view> cells = SplitCells((*lines)[li]);
    for (size_t k = 0; k < columns.size(); ++k) {
      if (!columns[k] || k >= cells.size() || cells[k].empty()) continue;
      if (!columns[k]->assign(record, cells[k]))
        LogBadCell(li + 1, k + 1, columns[k]->name, columns[k]->typeName, cells[k]);
    }
    rows.push_back(std::move(record));
  }
  return rows;
}

}  // namespace ConfigParser
