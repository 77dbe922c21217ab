// The daily sign-in: which slot of the seven days is today's and whether it may be claimed, from
// the stored record and today's date; then the window end to end, with its monthly bar.
#include <gtest/gtest.h>

#include "board/dadad_params.h"
#include "economy/sign_calendar.h"
#include "engine/clock.h"
#include "home_fixture.h"

namespace {

// Builds the date at noon and passes it through the same conversion from local milliseconds that
// the tests below check, so a table row names only year, month and day.
SignCalendar::Today Day(int year, int month, int day) {
  engine::DateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = 12;
  return SignCalendar::FromLocalMs(engine::MsFromCivil(t));
}

// Evaluate gets both the record and the date as arguments, so this table needs no running game,
// store or clock.
TEST(SignCalendar, TodaysSlotAndClaimFollowTheRecord) {
  struct Case {
    const char* name;
    // In order: the day of the year of the last claim, the slot it paid (0 to 6), and its date as
    // year, month and day digits. A date of 0 marks a record that has only the day of the year.
    SignCalendar::Record record;
    SignCalendar::Today today;
    // Counted from 0. When nothing can be claimed, this is the slot that comes next, not the one
    // already paid.
    int slot;
    bool canClaim;
  };
  // 5 March 2026 is day 31 + 28 + 5 = 64, so 63 stands for yesterday. A claim of slot 2 yesterday
  // leads to slot 3, a claim of slot 6 wraps to 0, and a gap of a day goes back to 0. Where the
  // date is unusable, as in 20261399, day 64 still matches today and blocks a second claim.
  const Case cases[] = {
      {"never signed", {0, 0, 0}, Day(2026, 3, 5), 0, true},
      {"signed today: tomorrow's slot, nothing to claim", {64, 2, 20260305}, Day(2026, 3, 5), 3, false},
      {"signed yesterday: the next slot", {63, 2, 20260304}, Day(2026, 3, 5), 3, true},
      {"the seventh day is followed by the first", {63, 6, 20260304}, Day(2026, 3, 5), 0, true},
      {"a day missed starts the ladder again", {62, 4, 20260303}, Day(2026, 3, 5), 0, true},
      {"across new year", {365, 1, 20251231}, Day(2026, 1, 1), 2, true},
      {"the same day of another year is a new day", {64, 2, 20250305}, Day(2026, 3, 5), 0, true},
      {"a claim dated after today (clock moved back) pays nothing until then",
       {65, 3, 20260306},
       Day(2026, 3, 5),
       4,
       false},
      {"a record from far in the future", {200, 1, 20990719}, Day(2026, 3, 5), 2, false},
      {"a slot out of range after yesterday starts again", {63, 9, 20260304}, Day(2026, 3, 5), 0, true},
      {"a damaged date falls back on the day of the year", {64, 1, 20261399}, Day(2026, 3, 5), 2, false},
      // Records of an older store carry the day of the year alone.
      {"old record: signed today", {64, 5, 0}, Day(2026, 3, 5), 6, false},
      {"old record: signed yesterday", {63, 5, 0}, Day(2026, 3, 5), 6, true},
      {"old record: last day of a leap year", {366, 0, 0}, Day(2025, 1, 1), 1, true},
      {"old record: a day out of range", {400, 2, 0}, Day(2026, 3, 5), 0, true},
      {"old record: a negative day", {-3, 2, 0}, Day(2026, 3, 5), 0, true},
      // A clock outside the years 2000 to 2200 is unknown: nothing is claimed on it.
      {"a clock before 1970", {63, 2, 20260304}, Day(1969, 7, 20), 3, false},
      {"a clock in 1999", {0, 0, 0}, Day(1999, 12, 31), 0, false},
      {"a clock after 2106", {63, 2, 20260304}, Day(2110, 1, 1), 0, true},
      {"a clock after 2200", {63, 2, 20260304}, Day(2201, 1, 1), 3, false},
      {"the last known day", {0, 0, 0}, Day(2200, 12, 31), 0, true},
      {"the first known day", {0, 0, 0}, Day(2000, 1, 1), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SignCalendar::State s = SignCalendar::Evaluate(c.record, c.today);
    EXPECT_EQ(s.slot, c.slot);
    EXPECT_EQ(s.canClaim, c.canClaim);
  }
  // The length of the year before: 2024 was a leap year. Without it, an old record of day 366
  // could not be recognised as yesterday on 1 January 2025.
  EXPECT_EQ(Day(2025, 1, 1).prevDays, 366);
  EXPECT_EQ(Day(2026, 3, 5).yday, 64);
}

// Drives the real window by messages and taps, and reads the result back from its nodes and the
// stored values.
class SignInTest : public HomeTest {
 protected:
  // The wait gives the window time to open before a test reads its nodes.
  void OpenSign() {
    Do("send OpenSignWnd");
    Do("wait 1");
  }
  // Both conditions count: a button that is grayed, or one that takes no touch, is not enabled.
  bool ClaimEnabled() {
    const Json n = Node("/SignWnd/_ClaimBtn");
    return n["touchable"].get<bool>() && !n["grayed"].get<bool>();
  }
  // Finds the marked slot by the controller page of each item. With no item marked it returns
  // "none", so a failed comparison shows that instead of a misleading number.
  std::string Today() {
    for (int slot = 0; slot < 7; ++slot)
      if (Node("/SignWnd/_Item" + std::to_string(slot))["controllers"]["_SelectItem"] == "today")
        return std::to_string(slot);
    return "none";
  }
};

TEST_F(SignInTest, EachDayPaysItsSlotOnceAndTheLadderGoesOnTheNextDay) {
  Home({"_SignMonth=int:0"}, false);
  Do("wait 3");  // the calendar opened by itself
  ASSERT_EQ(Top(), "SignWnd");
  // Created before the first tap and kept for the whole test, so the expected lists below grow
  // from day to day.
  Recorder paid{MsgID::InCome, MsgID::DadadUnlimit};
  EXPECT_EQ(Today(), "0");
  EXPECT_EQ(Node("/SignWnd/_Item0/_DayLabel")["text"], "Today");
  EXPECT_EQ(Node("/SignWnd/_Item1/_DayLabel")["text"], "Day 2");
  EXPECT_TRUE(ClaimEnabled());
  Do("tap /SignWnd/_ClaimBtn");
  Do("wait 4");
  EXPECT_EQ(paid.Values(MsgID::InCome), std::vector<int>{100});
  EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
  // The stored record after the claim: day 1 of the year, slot 0, and one sign-in on the monthly
  // bar.
  EXPECT_EQ(Int("_SignDay"), 1);
  EXPECT_EQ(Int("_DayIndex"), 0);
  EXPECT_EQ(Int("_SignMonth"), 1);
  // IsSignDay answers whether a claim is open: false right after one, true again once the clock
  // has moved a day.
  EXPECT_FALSE(Do("send IsSignDay")["result"]["bool"].get<bool>());
  // Opened again the same day: tomorrow's slot is marked and nothing can be claimed.
  OpenSign();
  EXPECT_EQ(Today(), "1");
  EXPECT_FALSE(ClaimEnabled());
  Do("tap /SignWnd/_BtmPanel/_CloseBtn");
  Do("wait 1");
  // The next days: 150 coins, then thirty minutes of unlimited lives.
  const int before = DadadParams::BoomCount_();
  // Each turn must claim before the clock moves on, because a missed day would send the ladder
  // back to slot 0.
  for (const char* day : {"1", "2", "3", "4"}) {
    SCOPED_TRACE(day);
    Do("clock +86400");
    EXPECT_TRUE(Do("send IsSignDay")["result"]["bool"].get<bool>());
    OpenSign();
    EXPECT_EQ(Today(), day);
    Do("tap /SignWnd/_ClaimBtn");
    Do("wait 4");
  }
  // Slots 0, 1 and 3 pay coins; slot 2 gives the unlimited lives and slot 4 the two bombs, so
  // neither adds an entry here.
  EXPECT_EQ(paid.Values(MsgID::InCome), (std::vector<int>{100, 150, 250}));
  EXPECT_EQ(paid.Count(MsgID::DadadUnlimit), 1);
  EXPECT_EQ(DadadParams::BoomCount_(), before + 2);
  EXPECT_EQ(Int("_SignMonth"), 5);
}

TEST_F(SignInTest, AClockMovedBackAcrossMidnightPaysNoDayTwiceAndLosesNone) {
  Home({}, false);
  Do("wait 3");
  Recorder paid{MsgID::InCome};
  Do("tap /SignWnd/_ClaimBtn");
  Do("wait 4");
  Do("clock -43200");  // back to the evening before
  EXPECT_FALSE(Do("send IsSignDay")["result"]["bool"].get<bool>());
  OpenSign();
  EXPECT_FALSE(ClaimEnabled());
  Do("tap /SignWnd/_BtmPanel/_CloseBtn");
  Do("wait 1");
  // -43200 and +129600 add up to 86400 seconds, exactly one day after the claim, so the ladder
  // goes on to slot 1.
  Do("clock +129600");  // the clock is right again, and it is the next day
  OpenSign();
  EXPECT_EQ(Today(), "1");
  Do("tap /SignWnd/_ClaimBtn");
  Do("wait 4");
  EXPECT_EQ(paid.Values(MsgID::InCome), (std::vector<int>{100, 150}));
}

TEST_F(SignInTest, TheMonthlyMilestonesPayOnceAndANewMonthBeginsWhenAllArePaid) {
  // Seven sign-ins with no milestone paid: one short of the first, at 8.
  Home({"_SignMonth=int:7", "_SIGN_MONTH0=int:0", "_SIGN_MONTH1=int:0", "_SIGN_MONTH2=int:0",
        "_SIGN_MONTH3=int:0"},
       false);
  Do("wait 3");
  Recorder paid{MsgID::InCome};
  EXPECT_EQ(Node("/SignWnd/_Month/_Bar/_Btn0")["controllers"]["_Status"], "wait");
  EXPECT_EQ(Node("/SignWnd/_Month/_Bar/_Btn0")["text"], "8");
  Do("tap /SignWnd/_ClaimBtn");  // the eighth sign-in
  // Short enough to read the bar while the window is still up after the claim.
  Do("wait 0.2");
  EXPECT_EQ(Node("/SignWnd/_Month/_Bar/_Btn0")["controllers"]["_Status"], "ready");
  Do("wait 4");
  OpenSign();
  EXPECT_EQ(Node("/SignWnd/_Month/_Bar/_Btn0")["text"], "Claim");
  Do("tap /SignWnd/_Month/_Bar/_Btn0");
  Do("wait 3");
  // 100 coins from slot 0, then 500 from the milestone.
  EXPECT_EQ(paid.Values(MsgID::InCome), (std::vector<int>{100, 500}));
  EXPECT_EQ(Int("_SIGN_MONTH0"), 1);
  EXPECT_EQ(Int("_SIGN_MONTH1"), 0);
  // A paid milestone shows "wait" just like one not yet reached; only its stored flag tells them
  // apart.
  EXPECT_EQ(Node("/SignWnd/_Month/_Bar/_Btn0")["controllers"]["_Status"], "wait");
  Do("tap /SignWnd/_Month/_Bar/_Btn0");  // paid already
  Do("tap /SignWnd/_Month/_Bar/_Btn1");  // 15 not reached
  Do("wait 3");
  EXPECT_EQ(paid.Values(MsgID::InCome), (std::vector<int>{100, 500}));
  Do("quit");

  // A full bar with milestones 0, 2 and 3 paid: milestone 1 pays a tool of each kind and the month
  // starts again.
  Home({"_SignMonth=int:30", "_SIGN_MONTH0=int:1", "_SIGN_MONTH1=int:0", "_SIGN_MONTH2=int:1",
        "_SIGN_MONTH3=int:1"});
  // A fresh recorder, since the first one still holds the payments of the game that has quit.
  Recorder more{MsgID::InCome};
  const int bombs = DadadParams::BoomCount_(), hammers = DadadParams::ChuiziCount_();
  OpenSign();
  Do("tap /SignWnd/_Month/_Bar/_Btn1");
  Do("wait 4");
  EXPECT_EQ(more.Count(MsgID::InCome), 0);
  EXPECT_EQ(DadadParams::BoomCount_(), bombs + 1);
  EXPECT_EQ(DadadParams::ChuiziCount_(), hammers + 1);
  // The count and the four flags must be cleared together: a flag left at 1 would keep its
  // milestone from paying in the new month.
  EXPECT_EQ(Int("_SignMonth"), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Int("_SIGN_MONTH" + std::to_string(i)), 0);
}

TEST_F(SignInTest, AFullBarCountsNoFurtherAndTheSeventhDayPaysCoinsAndLightnings) {
  // 31 December 2025 is yesterday for this game, and slot 5 was paid then, so slot 6 is due.
  Home({"_SignMonth=int:30", "_SignDay=int:365", "_SignDate=int:20251231", "_DayIndex=int:5"}, false);
  Do("wait 3");
  Recorder paid{MsgID::InCome};
  const int lights = DadadParams::LightCount_();
  EXPECT_EQ(Today(), "6");
  EXPECT_EQ(Node("/SignWnd/_Item6/_ItemNumLabel")["text"], "x500");
  EXPECT_EQ(Node("/SignWnd/_Item6/_ItemNumLabel2")["text"], "x2");
  Do("tap /SignWnd/_ClaimBtn");
  Do("wait 4");
  EXPECT_EQ(paid.Values(MsgID::InCome), std::vector<int>{500});
  EXPECT_EQ(DadadParams::LightCount_(), lights + 2);
  // The bar is full at 30, so this claim pays its slot but leaves the count alone.
  EXPECT_EQ(Int("_SignMonth"), 30);
}

// The third day's item says what it gives, thirty minutes of unlimited lives, and once claimed
// the lives button counts those minutes down.
TEST_F(SignInTest, TheThirdDayShowsTheMinutesOfUnlimitedLivesItGives) {
  Home({"_SignDay=int:365", "_SignDate=int:20251231", "_DayIndex=int:1"}, false);
  Do("wait 3");
  ASSERT_EQ(Today(), "2");
  EXPECT_EQ(Node("/SignWnd/_Item2/_ItemNumLabel")["text"], "30 min");
  EXPECT_EQ(Node("/SignWnd/_Item2/_Icon")["icon"], "ui://Dadad/heart_unlimit");
  EXPECT_EQ(Node("/SignWnd/_Item4/_ItemNumLabel")["text"], "x2");  // the other days count their items
  Do("tap /SignWnd/_ClaimBtn");
  Do("wait 4");
  ASSERT_EQ(Top(), "_MenuWnd");
  EXPECT_TRUE(Node("/_MenuWnd/_HeartBtn/_Unlimit")["visible"].get<bool>());
  // Only the tens of seconds are compared, as a few seconds of the thirty minutes have already run
  // off during the wait.
  EXPECT_EQ(Node("/_MenuWnd/_HeartBtn")["text"].get<std::string>().substr(0, 4), "29:5");
  // 600 seconds are ten minutes, which takes the countdown from 29:5x to 19:5x.
  Do("wait 600");
  EXPECT_EQ(Node("/_MenuWnd/_HeartBtn")["text"].get<std::string>().substr(0, 4), "19:5");
}

TEST_F(SignInTest, ARewardedAdvertDoublesTheDaysReward) {
  struct Case {
    const char* name;
    // -1 stands for no earlier claim; otherwise today's slot is one higher, so 1 leads to the
    // lives of slot 2 and 4 to slot 5.
    int dayIndex;  // of yesterday's claim
    int coins;
    bool offered;
  };
  const Case cases[] = {
      {"the first day: 200 coins", -1, 200, true},
      {"the lives day cannot be doubled", 1, 0, false},
      {"the sixth day: 600 coins", 4, 600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> prefs = {"_SignDay=int:0", "_SignDate=int:0", "_DayIndex=int:0"};
    if (c.dayIndex >= 0)
      prefs = {"_SignDay=int:365", "_SignDate=int:20251231", "_DayIndex=int:" + std::to_string(c.dayIndex)};
    Home(prefs, false);
    // Waits up to 30 seconds for a rewarded advert to load, and leaves as soon as one has.
    for (int i = 0; i < 30 && Do("ads")["loaded"]["rewarded"].get<int>() == 0; ++i) Do("wait 1");
    Recorder paid{MsgID::InCome, MsgID::DadadUnlimit};
    OpenSign();
    Do("wait 1.1");
    const Json ad = Node("/SignWnd/_LookAdsBtn");
    EXPECT_EQ(ad["touchable"].get<bool>() && !ad["grayed"].get<bool>(), c.offered);
    if (c.offered) {
      Do("tap /SignWnd/_LookAdsBtn");
      Do("wait 10");
      // The doubled amount arrives as one payment, 200 for the first day, not as 100 twice.
      EXPECT_EQ(paid.Values(MsgID::InCome), std::vector<int>{c.coins});
      EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
    }
    // Ends this game so that the next case starts from its own record.
    Do("quit");
  }
}

TEST_F(SignInTest, AWindowOpenAtMidnightOffersTheNewDay) {
  Home();  // signed today, 2026-01-01 at noon
  OpenSign();
  EXPECT_FALSE(ClaimEnabled());
  // Twelve hours from noon reach the next date. The window is not opened again, so it has to
  // notice the change by itself.
  Do("clock +43200");
  Do("wait 1.1");
  EXPECT_TRUE(ClaimEnabled());
  EXPECT_EQ(Today(), "1");
}

}  // namespace
