// The clock ticks managers in whole 16-ms steps and runs interval timers on game time.
#include "frame/time_mgr.h"

#include <gtest/gtest.h>

#include "frame/time_util.h"
#include "test_support.h"

namespace {

class TimeMgrTest : public EngineTest {
 protected:
  // The engine must run first, since the clock is a component on its main object. It has to be
  // there before a test calls the static AddInterTimer, which is handed no clock.
  void SetUp() override {
    StartEngine();
    clockMgr = eng().mainObject().AddComponent<TimeMgr>();
  }
  TimeMgr* clockMgr = nullptr;
};

// The carry runs 8, 7, 6 over the first three frames; the last adds 5 to make 11, less than a
// step.
TEST_F(TimeMgrTest, IndexTimerTicksWholeStepsAndCarriesTheRest) {
  std::vector<int> ticks;
  clockMgr->AddTimer(TimerFlags::Index, [&](int tick, float) { ticks.push_back(tick); });
  Frame(40);  // 32 now, 8 carried
  Frame(15);  // 23 in all: 16
  Frame(15);  // 22: 16
  Frame(5);   // 11: 0
  EXPECT_EQ(ticks, (std::vector<int>{32, 16, 16, 0}));
}

// An index timer is still called when no whole step has passed.
TEST_F(TimeMgrTest, AShortFrameTicksWithZero) {
  std::vector<int> ticks;
  clockMgr->AddTimer(TimerFlags::Index, [&](int tick, float) { ticks.push_back(tick); });
  Frame(15);
  EXPECT_EQ(ticks, (std::vector<int>{0}));
}

TEST_F(TimeMgrTest, IntervalTimerFiresUpToItsLimitThenUnlinks) {
  int fired = 0;
  // Held weakly, so that the test itself does not keep the timer alive and expired() shows whether
  // the clock let go.
  std::weak_ptr<Timer> weak = TimeMgr::AddInterTimer([&](int, float) { ++fired; }, 16, 3);
  for (int i = 0; i < 5; ++i) Frame(16);
  EXPECT_EQ(fired, 3);
  EXPECT_TRUE(weak.expired());  // the clock dropped it on the fourth due time
}

TEST_F(TimeMgrTest, StopEndsAnUnlimitedTimer) {
  int fired = 0;
  // A limit of -1 means no limit.
  auto timer = TimeMgr::AddInterTimer([&](int, float) { ++fired; }, 16, -1);
  Frame(16);
  Frame(16);
  timer->Stop();
  Frame(16);
  Frame(16);
  EXPECT_EQ(fired, 2);
}

TEST_F(TimeMgrTest, IntervalTimerFiresAtMostOncePerFrameAndFallsBehind) {
  int fired = 0;
  auto timer = TimeMgr::AddInterTimer([&](int, float) { ++fired; }, 10, -1);
  Frame(50);
  Frame(50);
  EXPECT_EQ(fired, 2);
  // Five intervals fit in each frame of 50, yet each frame gives one call and moves Last_ by 10.
  // After 100 ms it stands at 20, so the timer stays due.
  EXPECT_DOUBLE_EQ(timer->Last_, 20);  // advanced by the interval, not reset to now
}

// A pause of 10000 is passed on whole, but frames of 100 are reported as 80 each: 240 for 300 ms
// of game time.
TEST_F(TimeMgrTest, ShareTimerReportsALongPauseOnceAndSmoothsSlowFrames) {
  std::vector<float> reports;
  clockMgr->AddTimer(TimerFlags::Share, [&](int, float elapsed) { reports.push_back(elapsed); });
  Frame(10000);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FLOAT_EQ(reports[0], 10000);
  reports.clear();
  for (int i = 0; i < 3; ++i) Frame(100);
  EXPECT_EQ(reports, (std::vector<float>{80, 80, 80}));
}

// No steps and no smoothing, unlike the index and share timers.
TEST_F(TimeMgrTest, FloatTimerReportsTheExactElapsedTime) {
  std::vector<float> reports;
  clockMgr->AddTimer(TimerFlags::Float, [&](int, float elapsed) { reports.push_back(elapsed); });
  Frame(7);
  Frame(33);
  EXPECT_EQ(reports, (std::vector<float>{7, 33}));
}

TEST_F(TimeMgrTest, WallClockReadingAdvancesWithGameTime) {
  const double start = clockMgr->msTimestamp;
  Frame(16);
  Frame(1000);
  EXPECT_DOUBLE_EQ(clockMgr->msTimestamp, 1767268800000.0 + 1016);
  // The fraction is dropped: 1016 ms after the start is one whole second.
  EXPECT_EQ(clockMgr->Seconds, 1767268801);
  EXPECT_EQ(TimeMgr::MsTime(), 1016);
  (void)start;
}

TEST_F(TimeMgrTest, PastTwentyThirtyEightTheWholeSecondsStayAtTheLargestInt) {
  clockMgr->SetClock(2222222222000.0);  // 2040
  Frame(16);
  // 2222222222 seconds do not fit in a 32-bit int, so Seconds stops at the largest one while the
  // millisecond reading, a double, goes on.
  EXPECT_EQ(clockMgr->Seconds, 2147483647);
  EXPECT_DOUBLE_EQ(clockMgr->msTimestamp, 2222222222016.0);
}

class TimeUtilTest : public EngineTest {};

TEST_F(TimeUtilTest, DateIsTheUtcPlusEightCalendarDay) {
  // 20:00 UTC is 04:00 the next day at UTC+8.
  StartEngine(engine::MsFromCivil({2026, 3, 1, 20, 0, 0}));
  EXPECT_EQ(TimeUtil::GetDate(), "2026-03-02");
  // The last second before the date changes: 23:59:59 at UTC+8.
  clock().SetUtcMs(engine::MsFromCivil({2026, 3, 1, 15, 59, 59}));
  EXPECT_EQ(TimeUtil::GetDate(), "2026-03-01");
}

TEST_F(TimeUtilTest, SecondsAreLocalWallClockSeconds) {
  // Midnight UTC with an offset of two hours must read as 02:00.
  StartEngine(engine::MsFromCivil({2026, 1, 1, 0, 0, 0}), 2 * 3600);
  EXPECT_DOUBLE_EQ(TimeUtil::GetSeconds(), (engine::MsFromCivil({2026, 1, 1, 2, 0, 0})) / 1000.0);
}

TEST(CalendarTest, ConvertsBothWays) {
  // A leap day with milliseconds, so both have to survive the round trip.
  const engine::DateTime t{2028, 2, 29, 23, 59, 58, 250};
  const engine::DateTime back = engine::CivilFromMs(engine::MsFromCivil(t));
  EXPECT_EQ(engine::FormatDateTime(back), "2028-02-29T23:59:58");
  // Checked apart, because the formatted text leaves the milliseconds out.
  EXPECT_EQ(back.millisecond, 250);
  EXPECT_EQ(engine::DayOfYear({2026, 12, 31}), 365);
  EXPECT_FALSE(engine::ParseDateTime("2026-02-30T00:00:00"));
  EXPECT_FALSE(engine::ParseDateTime("2026-01-01 00:00:00"));
  // The sign applies to the minutes as well: -19800 seconds, not -16200.
  EXPECT_EQ(engine::ParseUtcOffset("-05:30"), -(5 * 3600 + 30 * 60));
  EXPECT_FALSE(engine::ParseUtcOffset("0800"));
}

}  // namespace
