#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One argument of a driver command: a bare word, or a JSON string literal ("a \"b\" 世界").
struct Token {
  std::string text;  // the word, or the decoded string
  bool quoted = false;
};

// Splits a command line at blanks; nullopt with `error` set when a string literal is malformed.
std::optional<std::vector<Token>> Tokenize(std::string_view line, std::string& error);

// Strict number parsing: the whole word must be the number.
std::optional<int64_t> ParseInt(std::string_view word);
std::optional<double> ParseNumber(std::string_view word);
