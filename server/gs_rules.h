#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the game services accept, and how they count time and rank.

// A device id: 8 to 64 of [A-Za-z0-9_-].
bool IsGsDeviceId(std::string_view text);
// A board or achievement id: 1 to 64 of [A-Za-z0-9_.-].
bool IsGsId(std::string_view text);

// The words a children's game does not show in a name: one a line, lowercase; blank lines and
// lines starting with "#" are skipped.
class NameWords {
 public:
  NameWords() = default;
  explicit NameWords(std::vector<std::string> words) : words_(std::move(words)) {}
  // Throws std::runtime_error when the file cannot be read.
  static NameWords Load(const std::filesystem::path& file);
  // True when `name` holds a listed word: compared lowercase (ASCII), with blanks and the
  // separators "_-." taken out so that spacing a word out does not hide it.
  bool Holds(std::string_view name) const;
  size_t size() const { return words_.size(); }

 private:
  std::vector<std::string> words_;
};

// A display name as shown: trimmed of blanks, 1 to 20 code points of clean UTF-8 with no control
// character (Cc), no bidi control and no listed word. nullopt with `why` set otherwise.
std::optional<std::string> CheckName(std::string_view name, const NameWords& words, std::string& why);

// The periods of a moment (unix seconds) on the game's clock (UTC+8): "d20270102" for its day,
// "w20261228" for its week (named by its Monday), "a" for all time.
struct PeriodKeys {
  std::string daily, weekly, alltime = "a";
};
PeriodKeys PeriodsAt(int64_t unixSeconds);
// The unix second at which a period ends (a day or a week on UTC+8; 0 for all time).
int64_t PeriodEnd(std::string_view key);
// True when `key` names a period of `span` ("daily", "weekly", "alltime") well formed.
bool IsPeriodOf(std::string_view key, std::string_view span);

// The order of a board: a higher score first, and of equal scores the one reached first. One
// whole number (exact in a double, so a ranking store that keeps doubles agrees): the score in
// the high bits, the seconds before 2^32 seconds past 2025-01-01 in the low 32.
constexpr int64_t kMaxRankScore = (int64_t(1) << 21) - 1;
int64_t RankKey(int64_t score, int64_t unixSeconds);
int64_t ScoreOfRankKey(int64_t key);
