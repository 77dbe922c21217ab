#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A calendar reading without a time zone (proleptic Gregorian calendar).
struct DateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Conversions between milliseconds since 1970-01-01 00:00 and calendar readings.
DateTime CivilFromMs(int64_t ms);
int64_t MsFromCivil(const DateTime& t);
int DayOfYear(const DateTime& t);  // 1 for 1 January

// "YYYY-MM-DDTHH:MM:SS" (the form the driver and its tests use); nullopt when malformed.
std::optional<DateTime> ParseDateTime(std::string_view text);
std::string FormatDateTime(const DateTime& t);  // "YYYY-MM-DDTHH:MM:SS"
std::string FormatDate(const DateTime& t);      // "YYYY-MM-DD"

// "+HH:MM" or "-HH:MM" as seconds east of UTC; nullopt when malformed.
std::optional<int> ParseUtcOffset(std::string_view text);

// The device's wall clock: UTC time and the local time zone. Lives and the sign-in calendar read
// the local time, so a clock that moves while the game is closed moves them too.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual int64_t UtcNowMs() const = 0;
  virtual int UtcOffsetSeconds() const = 0;  // local time minus UTC
  int64_t LocalNowMs() const { return UtcNowMs() + int64_t{UtcOffsetSeconds()} * 1000; }
};

// The host's real clock and time zone.
class SystemClock final : public WallClock {
 public:
  int64_t UtcNowMs() const override;
  int UtcOffsetSeconds() const override;
};

// A clock that moves only when told: the headless engine advances it with game time.
class ManualClock final : public WallClock {
 public:
  ManualClock(int64_t utcMs, int utcOffsetSeconds) : utcMs_(utcMs), offset_(utcOffsetSeconds) {}
  int64_t UtcNowMs() const override { return utcMs_; }
  int UtcOffsetSeconds() const override { return offset_; }
  void SetUtcMs(int64_t ms) { utcMs_ = ms; }
  void AdvanceMs(double ms);

 private:
  int64_t utcMs_;
  double fractionMs_ = 0;  // sub-millisecond remainder of advances
  int offset_;
};

}  // namespace engine
