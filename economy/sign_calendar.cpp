/*
 * Turns the clock and the stored claim into the slot to show and whether it can be claimed.
 * Callers take Today from Now and the Record from Load, pass both to Evaluate, and hand the
 * resulting slot with the same Today to Store once they pay. Evaluate only reads, so it can be
 * asked repeatedly.
 */
#include "economy/sign_calendar.h"

#include <optional>

#include "engine/clock.h"
#include "engine/engine.h"
#include "frame/player_prefs_mgr.h"
#include "frame/time_util.h"

namespace SignCalendar {
namespace {

constexpr int64_t kDayMs = 86400000;

// Days since 1970-01-01 of a yyyymmdd date, or nullopt when it is no real date.
std::optional<int64_t> DayNumber(int date) {
  if (date <= 0) return std::nullopt;
  engine::DateTime t;
  t.year = date / 10000;
  t.month = date / 100 % 100;
  t.day = date % 100;
  if (t.year < 1970 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31)
    return std::nullopt;
  // The round trip catches dates that pass the range test but do not exist: 20230230 does not come
  // back as 30 February. Years from 1970 on keep the milliseconds non-negative, so the division
  // below rounds down.
  const int64_t ms = engine::MsFromCivil(t);
  const engine::DateTime back = engine::CivilFromMs(ms);
  if (back.year != t.year || back.month != t.month || back.day != t.day) return std::nullopt;
  return ms / kDayMs;
}

// Slot 6 wraps to 0, and a slot outside 0 to 6 also restarts the ladder at 0.
int NextSlot(int dayIndex) {
  if (dayIndex < 0 || dayIndex > 6) return 0;
  return (dayIndex + 1) % 7;
}

}  // namespace

Today FromLocalMs(int64_t localMs) {
  const engine::DateTime t = engine::CivilFromMs(localMs);
  Today today;
  today.yday = engine::DayOfYear(t);
  today.date = t.year * 10000 + t.month * 100 + t.day;
  engine::DateTime lastDay;
  lastDay.year = t.year - 1;
  lastDay.month = 12;
  lastDay.day = 31;
  today.prevDays = engine::DayOfYear(lastDay);
  today.known = TimeUtil::IsKnownLocalMs(localMs);
  return today;
}

Today Now() {
  return FromLocalMs(engine::Engine::Inst().clock().LocalNowMs());
}

Record Load() {
  Record r;
  r.signDay = PlayerPrefsMgr::GetInt("_SignDay", 0);
  r.dayIndex = PlayerPrefsMgr::GetInt("_DayIndex", 0);
  r.signDate = PlayerPrefsMgr::GetInt("_SignDate", 0);
  return r;
}

State Evaluate(const Record& record, const Today& today) {
  if (!today.known)
    return {record.signDay == 0 && record.signDate == 0 ? 0 : NextSlot(record.dayIndex), false};
  const bool validSlot = record.dayIndex >= 0 && record.dayIndex <= 6;
  if (const std::optional<int64_t> signed_ = DayNumber(record.signDate)) {
    const std::optional<int64_t> now = DayNumber(today.date);
    // Day numbers make the gap right across months and years: 20231231 to 20240101 is 1. A missed
    // day gives 2 or more and falls through to slot 0.
    const int64_t gap = now ? *now - *signed_ : 1;
    if (gap == 0) return {NextSlot(record.dayIndex), false};
    if (gap < 0) return {NextSlot(record.dayIndex), false};
    if (gap == 1 && validSlot) return {NextSlot(record.dayIndex), true};
    return {0, true};
  }
  if (record.signDay < 1 || record.signDay > 366) return {0, true};
  if (record.signDay == today.yday) return {NextSlot(record.dayIndex), false};
  // On 1 January the previous day is the last one of the old year: with prevDays 365, a signDay of
  // 365 counts as yesterday, while 364 means a missed day.
  const bool yesterday =
      record.signDay + 1 == today.yday || (today.yday == 1 && record.signDay == today.prevDays);
  if (yesterday && validSlot) return {NextSlot(record.dayIndex), true};
  return {0, true};
}

void Store(int slot, const Today& today) {
  PlayerPrefsMgr::SetInt("_SignDay", today.yday);
  PlayerPrefsMgr::SetInt("_DayIndex", slot);
  PlayerPrefsMgr::SetInt("_SignDate", today.date);
  // A day's reward is worth keeping through a kill of the app right after the claim.
  PlayerPrefsMgr::Flush();
}

}  // namespace SignCalendar
