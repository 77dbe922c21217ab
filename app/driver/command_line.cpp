/*
 * Turns a driver line into words and words into numbers. One pass cuts the line at blanks and
 * marks which words were string literals, so a command's parser can tell "5" from 5. The number
 * parsers work on one word at a time and answer nullopt rather than a partial value.
 */
#include "app/driver/command_line.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/decimal_text.h"

std::optional<std::vector<Token>> Tokenize(std::string_view line, std::string& error) {
  std::vector<Token> tokens;
  size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < line.size()) {
    if (blank(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      // Finds the closing quote. A backslash skips two characters, so an escaped quote does not
      // end the literal, and a skip beyond the line's end counts as unterminated.
      size_t j = i + 1;
      while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
      if (j >= line.size()) {
        error = "unterminated string";
        return std::nullopt;
      }
      try {
        tokens.push_back({nlohmann::json::parse(line.substr(i, j - i + 1)).get<std::string>(), true});
      } catch (const std::exception&) {
        error = "malformed string";
        return std::nullopt;
      }
      i = j + 1;
      if (i < line.size() && !blank(line[i])) {
        error = "a string must be followed by a blank";
        return std::nullopt;
      }
      continue;
    }
    size_t j = i;
    while (j < line.size() && !blank(line[j])) ++j;
    tokens.push_back({std::string(line.substr(i, j - i)), false});
    i = j;
  }
  return tokens;
}

std::optional<int64_t> ParseInt(std::string_view word) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // from_chars stops at the first character it cannot use: 12x leaves p before the x and is
  // refused, as is a value beyond 64 bits.
  if (word.empty() || ec != std::errc() || p != word.data() + word.size()) return std::nullopt;
  return v;
}

std::optional<double> ParseNumber(std::string_view word) {
  double v = 0;
  if (!engine::ParseDecimal(word, v) || !std::isfinite(v)) return std::nullopt;
  return v;
}
