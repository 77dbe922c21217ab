/*
 * Converts between milliseconds since 1970 and calendar fields, parses and prints fixed-width
 * texts, and supplies the real and the manual clock. Both conversions go through a day count on
 * years that begin in March, which puts the leap day last. The parsers check shape, then digits,
 * then ranges, and give nullopt at the first failure. The conversions apply no time zone.
 */
#include "engine/clock.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

// Howard Hinnant's days-from-civil algorithm.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as months 10 and 11 of the previous year. For 1970-01-01, y becomes
  // 1969, era 4, yoe 369, doy 306 and doe 135080, so the result is 4 * 146097 + 135080 - 719468 =
  // 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  // Division truncates toward zero, so one is taken off when there is a remainder and the signs
  // differ. Thus -1 ms falls on day -1, leaving CivilFromMs 86399999 ms, which is 23:59:59.999.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool ParseFixed(std::string_view text, size_t pos, size_t len, int& out) {
  if (pos + len > text.size()) return false;
  for (size_t i = pos; i < pos + len; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  // The digits are already checked and callers ask for at most four, so the number fits an int.
  std::from_chars(text.data() + pos, text.data() + pos + len, out);
  return true;
}

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

DateTime CivilFromMs(int64_t ms) {
  const int64_t days = FloorDiv(ms, 86400000);
  int64_t rest = ms - days * 86400000;
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 does not reach the next year
  // too early.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  DateTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (t.month <= 2));
  t.hour = static_cast<int>(rest / 3600000);
  rest %= 3600000;
  t.minute = static_cast<int>(rest / 60000);
  rest %= 60000;
  t.second = static_cast<int>(rest / 1000);
  t.millisecond = static_cast<int>(rest % 1000);
  return t;
}

int64_t MsFromCivil(const DateTime& t) {
  const int64_t days = DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
  return ((days * 24 + t.hour) * 60 + t.minute) * 60000 + int64_t{t.second} * 1000 + t.millisecond;
}

int DayOfYear(const DateTime& t) {
  return static_cast<int>(
             DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) -
             DaysFromCivil(t.year, 1, 1)) +
         1;
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
  // The length is tested first, so the indexed characters exist.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  DateTime t;
  if (!ParseFixed(text, 0, 4, t.year) || !ParseFixed(text, 5, 2, t.month) || !ParseFixed(text, 8, 2, t.day) ||
      !ParseFixed(text, 11, 2, t.hour) || !ParseFixed(text, 14, 2, t.minute) ||
      !ParseFixed(text, 17, 2, t.second))
    return std::nullopt;
  // The month is tested before DaysInMonth uses it as an index.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
      t.minute > 59 || t.second > 59)
    return std::nullopt;
  return t;
}

std::string FormatDateTime(const DateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

std::string FormatDate(const DateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

std::optional<int> ParseUtcOffset(std::string_view text) {
  int h = 0, m = 0;
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':' ||
      !ParseFixed(text, 1, 2, h) || !ParseFixed(text, 4, 2, m) || h > 14 || m > 59)
    return std::nullopt;
  const int seconds = h * 3600 + m * 60;
  // The sign covers the minutes too: "-03:30" gives -12600.
  return text[0] == '-' ? -seconds : seconds;
}

int64_t SystemClock::UtcNowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int SystemClock::UtcOffsetSeconds() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int>(local.tm_gmtoff);
}

void ManualClock::AdvanceMs(double ms) {
  fractionMs_ += ms;
  // Using floor keeps the remainder in [0, 1) even for a negative step: -0.25 ms from zero moves
  // the clock back 1 ms and leaves 0.75.
  const double whole = std::floor(fractionMs_);
  utcMs_ += static_cast<int64_t>(whole);
  fractionMs_ -= whole;
}

}  // namespace engine
