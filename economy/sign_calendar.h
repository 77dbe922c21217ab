#pragma once

#include <cstdint>

// The rules of the daily sign-in, apart from its window: which slot of the seven-day ladder is
// today's and whether today may still be claimed.
//
// The store keeps the day of the year of the last claim ("_SignDay", 1 to 366) and its slot
// ("_DayIndex", 0 to 6). The day of the year alone cannot tell this year from the last, nor a
// clock that was moved back, so a claim also stores its local calendar date ("_SignDate",
// yyyymmdd); a record without it (an older store) is read by the day of the year alone.
namespace SignCalendar {

struct Today {
  int yday = 1;       // day of the year, 1 for 1 January
  int date = 0;       // yyyymmdd
  int prevDays = 0;   // the number of days of last year (365 or 366)
  bool known = true;  // the clock's date lies in the years it can be trusted in (TimeUtil)
};

struct Record {
  int signDay = 0;   // "_SignDay"
  int dayIndex = 0;  // "_DayIndex"
  int signDate = 0;  // "_SignDate", 0 when absent
};

struct State {
  int slot = 0;          // the slot shown as today's
  bool canClaim = true;  // today has not been claimed
};

// Today on the device's local wall clock.
Today Now();
Today FromLocalMs(int64_t localMs);
Record Load();
// What the window shows and pays for `record` on `today`:
// - the clock is unknown: nothing is claimable (the record stays as it is until it is known);
// - claimed today: the next slot, not claimable;
// - claimed on a later date than today (the clock was moved back, or the record is damaged):
//   nothing is claimable until that date has passed, so one day is never paid twice;
// - claimed yesterday: the next slot of the ladder;
// - otherwise (a day was missed, never claimed, a damaged record): slot 0.
State Evaluate(const Record& record, const Today& today);
// Stores a claim of `slot` on `today`.
void Store(int slot, const Today& today);

}  // namespace SignCalendar
