/*
 * Checks the ids and display names that players send, and turns moments into period keys and
 * ranking numbers. CheckName decodes a name into code points, trims it and then asks NameWords
 * about what is left. PeriodsAt writes the keys that IsPeriodOf and PeriodEnd read back, all on a
 * day that starts at midnight UTC+8. RankKey packs a score and its time into one integer, and
 * ScoreOfRankKey takes the score out again. Apart from loading the word list, the functions work
 * on their arguments and keep no state between calls.
 */
#include "server/gs_rules.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "server/requests.h"

namespace {

constexpr int64_t kRankEpoch = 1735689600;  // 2025-01-01T00:00:00Z
constexpr int64_t kGameOffset = 8 * 3600;   // the game's clock is UTC+8

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// "yyyymmdd" of a day counted from 1970-01-01.
std::string DateText(int64_t day) {
  const year_month_day date{sys_days{days{day}}};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return buf;
}

// The day number of "yyyymmdd", or nullopt when it names no real date.
std::optional<int64_t> DaysOf(std::string_view text) {
  int v = 0;
  if (text.size() != 8) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + 8, v);
  if (ec != std::errc() || end != text.data() + 8) return std::nullopt;
  // Splits the number by decimal places: 20270102 gives year 2027, month 102 % 100 = 1 and day 2.
  // ok() below then refuses dates such as 20270230.
  const year_month_day date{std::chrono::year{v / 10000}, std::chrono::month{static_cast<unsigned>(v / 100 % 100)},
                            std::chrono::day{static_cast<unsigned>(v % 100)}};
  if (date.year() < std::chrono::year{2000} || !date.ok()) return std::nullopt;
  return sys_days{date}.time_since_epoch().count();
}

// Decodes one code point; 0 bytes consumed on bad UTF-8 (the text was checked clean before).
char32_t NextCodePoint(std::string_view t, size_t& i) {
  // The lead byte alone decides the length, and the bytes after it are read unchecked, so `t` must
  // hold whole sequences. For C3 A9: n is 2, C3 & 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
  const auto c = static_cast<unsigned char>(t[i]);
  const size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
  i += n;
  return cp;
}

bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool IsBlank(char32_t c) {
  return c == ' ' || c == 0x00A0 || c == 0x3000;
}

}  // namespace

bool IsGsDeviceId(std::string_view text) {
  return IsOf(text, 8, 64, "-_");
}

bool IsGsId(std::string_view text) {
  return IsOf(text, 1, 64, "_.-");
}

NameWords NameWords::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the word list " + file.string());
  std::vector<std::string> words;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Folds ASCII only, the same way as Holds, so that the two sides compare equal.
    for (char& c : line) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    words.push_back(line);
  }
  return NameWords(std::move(words));
}

bool NameWords::Holds(std::string_view name) const {
  std::string folded;
  for (char c : name) {
    if (c == ' ' || c == '_' || c == '-' || c == '.') continue;
    folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  // A match may start anywhere, also inside a longer word: with "bad" listed, "B-a d" folds to
  // "bad" and "Badger" to "badger", and both are held.
  for (const std::string& w : words_)
    if (folded.find(w) != std::string::npos) return true;
  return false;
}

std::optional<std::string> CheckName(std::string_view name, const NameWords& words, std::string& why) {
  // Counts bytes, to bound the decoding below; the limit of 20 further down counts code points.
  // The comma expression sets `why` and then yields nullopt.
  if (name.size() > 400) return why = "name is too long", std::nullopt;
  if (!IsCleanText(name)) return why = "name is not clean UTF-8 text", std::nullopt;
  std::vector<std::pair<size_t, char32_t>> points;  // the byte offset of each code point
  for (size_t i = 0; i < name.size();) {
    const size_t at = i;
    points.emplace_back(at, NextCodePoint(name, i));
  }
  // Runs before trimming, so a tab or newline at either end refuses the name instead of being cut
  // off.
  for (const auto& [at, c] : points) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return why = "name holds a control character", std::nullopt;
    if (IsBidiControl(c)) return why = "name holds a bidi control", std::nullopt;
  }
  size_t first = 0, last = points.size();
  while (first < last && IsBlank(points[first].second)) ++first;
  while (last > first && IsBlank(points[last - 1].second)) --last;
  if (last - first < 1) return why = "name is empty", std::nullopt;
  if (last - first > 20) return why = "name is longer than 20 characters", std::nullopt;
  // `last` is one past the last kept point, so its offset is where the kept bytes end. "  Ann "
  // has 6 points, first 2 and last 5, which cuts bytes 2 to 5.
  const size_t end = last == points.size() ? name.size() : points[last].first;
  std::string trimmed(name.substr(points[first].first, end - points[first].first));
  if (words.Holds(trimmed)) return why = "name holds a word that is not allowed", std::nullopt;
  return trimmed;
}

PeriodKeys PeriodsAt(int64_t unixSeconds) {
  // Shifting by eight hours first makes the UTC day the game's day: 2027-01-01T16:00Z already
  // falls on 20270102. floor keeps moments before 1970 on the right day.
  const sys_days day = std::chrono::floor<days>(std::chrono::sys_seconds{std::chrono::seconds{unixSeconds + kGameOffset}});
  // Subtracting weekdays gives 0 to 6, never a negative: Saturday 2027-01-02 gives 5, and five
  // days back is Monday 2026-12-28.
  const int64_t sinceMonday = (std::chrono::weekday{day} - std::chrono::Monday).count();
  const int64_t n = day.time_since_epoch().count();
  return PeriodKeys{"d" + DateText(n), "w" + DateText(n - sinceMonday), "a"};
}

int64_t PeriodEnd(std::string_view key) {
  if (key.size() != 9) return 0;
  const auto days = DaysOf(key.substr(1));
  if (!days) return 0;
  // The first midnight after the period, moved back to UTC: "d20270102" ends at 2027-01-02T16:00Z.
  return (*days + (key[0] == 'w' ? 7 : 1)) * 86400 - kGameOffset;
}

bool IsPeriodOf(std::string_view key, std::string_view span) {
  if (span == "alltime") return key == "a";
  const char kind = span == "daily" ? 'd' : span == "weekly" ? 'w' : 0;
  if (kind == 0 || key.size() != 9 || key[0] != kind) return false;
  const auto days = DaysOf(key.substr(1));
  // Day 0 was a Thursday, so adding 3 makes Mondays divisible by 7: day 4 was a Monday, and 4 + 3
  // = 7. A week key naming another weekday is refused.
  return days && (kind == 'd' || ((*days + 3) % 7 + 7) % 7 == 0);
}

int64_t RankKey(int64_t score, int64_t unixSeconds) {
  // Clamped to 32 bits so that the time cannot spill into the score's bits.
  const int64_t since = std::clamp<int64_t>(unixSeconds - kRankEpoch, 0, (int64_t(1) << 32) - 1);
  // Time is stored inverted so that earlier is larger: score 7 reached 10 seconds after the epoch
  // has 2^32 - 11 in its low half and beats 7 reached at 20 seconds. The score is not checked here
  // and must lie within 0 to kMaxRankScore.
  return (score << 32) | ((int64_t(1) << 32) - 1 - since);
}

int64_t ScoreOfRankKey(int64_t key) {
  return key >> 32;
}
