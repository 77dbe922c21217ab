// Coins and lives under the driver: spending and income with their refreshes, the stored count,
// lives regenerating on the wall clock (also while the game is closed), the unlimited period, and
// the clock or store going wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixtures.h"
#include "economy/coin_mgr.h"
#include "economy/heart_mgr.h"
#include "frame/msg_sender.h"
#include "frame/task_type.h"
#include "frame/time_util.h"

namespace {

// The driver's wall clock at the wake: 2026-01-01T12:00:00, local = UTC.
constexpr int64_t kWake = 1767268800;

class EconomyTest : public DriverFixture {
 protected:
  // A game of its own on the test's store; the previous one ends first, so it writes nothing after.
  void Wake(const std::vector<std::string>& extra = {}) {
    session.reset();
    ASSERT_NO_FATAL_FAILURE(Start(extra));
    PastSplash();
  }
  // The answer's integer view; 0 when nobody answers.
  int Send(const std::string& line) {
    const Json result = Do("send " + line)["result"];
    return result.is_null() ? 0 : result["int"].get<int>();
  }
  int Stored(const std::string& key, int fallback) {
    return Do("store get " + key + " int " + std::to_string(fallback))["value"];
  }
  static std::string Pref(const std::string& key, int64_t v) { return key + "=int:" + std::to_string(v); }
};

TEST_F(EconomyTest, ANewPlayerHasOneHundredCoinsAndSpendingNeverGoesBelowNothing) {
  Wake();
  EXPECT_EQ(Send("GetCoin"), 100);
  struct Case {
    int spend;
    int answer;
    int left;
  };
  // From 100: more than held, a negative amount (an income in disguise), all of it, nothing more.
  const Case cases[] = {{101, 0, 100}, {-50, 0, 100}, {100, 1, 0}, {1, 0, 0}, {0, 1, 0}};
  Sent refresh(MsgID::RefashCoin);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spend);
    refresh.values.clear();
    EXPECT_EQ(Send("UseCoin " + std::to_string(c.spend)), c.answer);
    EXPECT_EQ(Send("GetCoin"), c.left);
    EXPECT_EQ(refresh.values, c.answer ? std::vector<int>{c.left} : std::vector<int>{});
  }
}

TEST_F(EconomyTest, EveryChangeSendsOneRefreshAndOneTaskReportAndIsStoredAtOnce) {
  Wake();
  Sent refresh(MsgID::RefashCoin);
  Sent task(MsgID::CompleteTask);
  Send("InCome 250");
  Send("UseCoin 30");
  EXPECT_EQ(refresh.values, (std::vector<int>{350, 320}));
  // The 250 coins also complete the daily coin task, which the task manager reports in turn.
  std::erase(task.values, static_cast<int>(TaskType::LJ_CompleteDaily));
  EXPECT_EQ(task.values, (std::vector<int>{static_cast<int>(TaskType::Daily_GetCoin),
                                           static_cast<int>(TaskType::LJ_UseCoin)}));
  EXPECT_EQ(Stored("QlCoin", -1), 320);
  Do("wait 1.5");  // the store's flush
  Do("relaunch");
  PastSplash();
  EXPECT_EQ(Send("GetCoin"), 320);
  EXPECT_EQ(Do("ui /_MenuWnd/_CoinBtn 0")["node"]["text"], "320");  // a later start is on the menu
}

TEST_F(EconomyTest, CoinsStayWithinNothingAndTheLargestCount) {
  struct Case {
    int stored;
    int income;
    int expected;
  };
  const Case cases[] = {{-40, 0, 0}, {10, -100, 0}, {2147483000, 1000, 2147483647}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Wake({"--pref", Pref("QlCoin", c.stored)});
    Send("InCome " + std::to_string(c.income));
    EXPECT_EQ(Send("GetCoin"), c.expected);
  }
}

TEST_F(EconomyTest, LivesDueWhileTheGameWasClosedComeBackAtStartAndTheRemainderIsDropped) {
  // Two lives, the next due 1000 s before the wake: 1000 / 300 + 1 = 4 come back, capped at 5.
  Wake({"--pref", "_HeartCount=int:2", "--pref", Pref("_TimeHeart", kWake - 1000)});
  EXPECT_EQ(Send("GetHeart"), 5);
  EXPECT_NEAR(HeartMgr::LastTime_(), kWake + 300, 5);
}

TEST_F(EconomyTest, ALifeJustDueComesBackWithTheNextAFullIntervalLater) {
  Wake({"--pref", "_HeartCount=int:3", "--pref", Pref("_TimeHeart", kWake - 200)});
  EXPECT_EQ(Send("GetHeart"), 4);
  EXPECT_NEAR(Send("GetHeartTime"), 300, 5);
}

TEST_F(EconomyTest, TheFirstLossFromAFullStockStartsTheWaitAndLaterLossesDoNotMoveIt) {
  Wake();
  EXPECT_EQ(Send("GetHeart"), 5);
  Sent refresh(MsgID::RefashHeart);
  Send("DadadUseHeart 1");
  EXPECT_EQ(Send("GetHeart"), 4);
  const int64_t due = HeartMgr::LastTime_();
  Do("wait 100");
  Send("DadadUseHeart 1");
  EXPECT_EQ(HeartMgr::LastTime_(), due);
  EXPECT_NEAR(Send("GetHeartTime"), 200, 2);
  EXPECT_EQ(Do("ui /DadadWnd/_HeartBtn/title2")["node"]["text"], "3");
  // The losses refresh with 1 (besides the periodic 0s).
  std::vector<int> losses;
  for (int v : refresh.values)
    if (v != 0) losses.push_back(v);
  EXPECT_EQ(losses, (std::vector<int>{1, 1}));
  Do("wait 201");
  EXPECT_EQ(Send("GetHeart"), 4);  // one life back, the next 300 s later
  Do("wait 300");
  EXPECT_EQ(Send("GetHeart"), 5);
  EXPECT_EQ(Do("ui /DadadWnd/_HeartBtn 0")["node"]["text"], "5/5");
}

TEST_F(EconomyTest, LivesRegenerateWhileTheGameIsClosedButNeverBeyondFive) {
  Wake();
  for (int i = 0; i < 5; ++i) Send("DadadUseHeart 1");
  EXPECT_EQ(Send("GetHeart"), 0);
  Send("DadadUseHeart 1");
  EXPECT_EQ(Send("GetHeart"), 0);  // never below none
  Do("wait 1.5");
  Do("relaunch");
  Do("clock +86400");  // a day later
  PastSplash();
  EXPECT_EQ(Send("GetHeart"), 5);
  Send("DadadAddHeart 3");
  EXPECT_EQ(Send("GetHeart"), 5);
}

TEST_F(EconomyTest, AClockSetBackGivesNoLifeUntilItPassesTheDueTimeAgain) {
  Wake();
  Send("DadadUseHeart 2");
  Do("clock -86400");
  Do("wait 400");
  EXPECT_EQ(Send("GetHeart"), 3);
  Do("clock +86400");
  Do("wait 1");
  EXPECT_EQ(Send("GetHeart"), 4);
}

TEST_F(EconomyTest, UnlimitedLivesAnswer9999CostNothingAndLastThirtyMinutesFromTheLastAdvert) {
  Wake();
  Send("DadadUnlimit");
  EXPECT_EQ(Send("GetHeart"), 9999);
  Send("DadadUseHeart 1");
  Do("wait 1200");  // 20 of the 30 minutes
  EXPECT_EQ(Send("GetHeart"), 9999);
  const Json button = Do("ui /DadadWnd/_HeartBtn")["node"];
  EXPECT_EQ(Send("GetUnlimitTime"), 599);  // ten minutes left, cut to the second
  EXPECT_EQ(button["text"], "09:59");
  for (const Json& c : button["children"]) {
    if (c["name"] == "_Unlimit") {
      EXPECT_TRUE(c["visible"].get<bool>());
    }
  }
  Send("DadadUnlimit");  // replaced, not extended: exactly 30 minutes from now
  EXPECT_NEAR(static_cast<double>(HeartMgr::UnlimitTime_()), static_cast<double>(kWake + 1200 + 1800), 5);
  Do("wait 1799");
  EXPECT_EQ(Send("GetHeart"), 9999);
  Do("wait 2");
  EXPECT_EQ(Send("GetHeart"), 5);  // the use during the period took nothing
}

TEST_F(EconomyTest, StoredLivesOutOfRangeAreReadAsNoneOrFive) {
  Wake({"--pref", "_HeartCount=int:-3", "--pref", Pref("_TimeHeart", kWake + 100)});
  EXPECT_EQ(Send("GetHeart"), 0);
  Wake({"--pref", "_HeartCount=int:12"});
  EXPECT_EQ(Send("GetHeart"), 5);
}

// After 2038 a stamp no longer fits a signed 32-bit count, after 2106 no unsigned one: stamps are
// kept whole, so lives go on regenerating every five minutes. A store of the older kind, which
// kept the stamps of 2038 to 2106 as the bits of an unsigned count, reads the same.
TEST_F(EconomyTest, LivesRegenerateAfter2038And2106WithTheStampsKeptWhole) {
  for (const char* now : {"2040-06-01T12:00:00", "2110-06-01T12:00:00", "2199-12-31T23:50:00"}) {
    SCOPED_TRACE(now);
    Wake({"--now", now});
    Send("DadadUseHeart 1");
    EXPECT_NEAR(Send("GetHeartTime"), 300, 2);
    Do("frames 2");
    EXPECT_EQ(Send("GetHeart"), 4);
    Do("wait 1.5");
    EXPECT_EQ(engine::Engine::Inst().store().GetInt64("_TimeHeart"), HeartMgr::LastTime_());
    Do("wait 300");
    EXPECT_EQ(Send("GetHeart"), 5);
  }
  // 2040-06-01T12:00:00 is 2222164800: the older store held it as the bits of that count.
  const int64_t due = 2222164800 + 100;
  Wake({"--now", "2040-06-01T12:00:00", "--pref", "_HeartCount=int:3", "--pref",
        Pref("_TimeHeart", static_cast<int32_t>(static_cast<uint32_t>(due)))});
  EXPECT_EQ(HeartMgr::LastTime_(), due);
  EXPECT_NEAR(Send("GetHeartTime"), 100, 4);
  EXPECT_EQ(Send("GetHeart"), 3);
}

// What each move of the clock may do to the unlimited period and to the lives: a clock set back
// never lengthens the period (it keeps what it had left) and delays lives; one set forward ends the
// period and brings lives, as time passing would; a date outside the years 2000 to 2200 is unknown:
// no period runs, no life comes back, and the stored stamps wait for a known clock.
TEST_F(EconomyTest, MovingTheClockNeverLengthensARewardAndAnUnknownClockGrantsNothing) {
  struct Check {
    std::vector<std::string> commands;
    int heart;      // GetHeart afterwards: 9999 while unlimited
    int heartTime;  // GetHeartTime afterwards, or -1 to leave it
  };
  struct Case {
    const char* name;
    bool period;  // thirty minutes of unlimited lives a minute before the move
    Check move, later;
  };
  const Case cases[] = {
      {"back a year, then forward a day",
       true,
       {{"clock -31536000", "frames 2"}, 9999, -1},
       {{"clock +86400", "frames 2"}, 2, -1}},
      {"back a year while the game is closed",
       true,
       {{"wait 1.5", "relaunch", "clock -31536000", "wait 2.5"}, 9999, -1},
       {{"clock +86400", "frames 2"}, 2, -1}},
      {"back a minute", true, {{"clock -60", "frames 2"}, 9999, -1}, {{"wait 1741"}, 5, -1}},
      {"forward an hour", true, {{"clock +3600", "frames 2"}, 5, -1}, {{}, 5, -1}},
      {"before 1970",
       false,
       {{"clock set 1969-07-20T20:17:00", "frames 2"}, 2, 300},
       {{"clock set 2026-01-01T12:00:30", "frames 2"}, 2, 70}},
      {"before 1970 during a period",
       true,
       {{"clock set 1969-07-20T20:17:00", "frames 2"}, 2, 300},
       {{"clock set 2026-01-01T12:00:30", "frames 2"}, 9999, -1}},
      {"a period given before 1970 starts once the clock is known",
       false,
       {{"clock set 1969-07-20T20:17:00", "send DadadUnlimit", "frames 2"}, 2, 300},
       {{"clock set 2026-01-01T12:00:30", "frames 2", "wait 1799"}, 9999, -1}},
      {"after 2106",
       false,
       {{"clock set 2110-01-01T00:00:00", "frames 2"}, 5, -1},
       {{"send DadadUseHeart 1", "frames 2"}, 4, 300}},
      {"after 2200",
       false,
       {{"clock set 2300-01-01T00:00:00", "frames 2"}, 2, 300},
       {{"clock set 2026-01-01T12:02:00", "frames 2"}, 3, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    for (const char* ending : {"", "-wal", "-shm"})
      std::filesystem::remove(dir.path() / ("store.db" + std::string(ending)));
    // Two lives, the next due 100 s after the wake.
    Wake({"--pref", "_HeartCount=int:2", "--pref", Pref("_TimeHeart", kWake + 100)});
    if (c.period) Send("DadadUnlimit");
    Do("wait 60");
    for (const Check* check : {&c.move, &c.later}) {
      for (const std::string& command : check->commands) {
        Do(command);
        if (command == "relaunch") PastSplash();
      }
      EXPECT_EQ(Send("GetHeart"), check->heart);
      if (check->heartTime >= 0) {
        EXPECT_NEAR(Send("GetHeartTime"), check->heartTime, 3);
      }
      if (check->heartTime == 300 && check->heart == 2) {
        EXPECT_EQ(HeartMgr::LastTime_(), kWake + 100);  // an unknown clock leaves the stamps alone
      }
    }
  }
}

TEST_F(EconomyTest, TheFirstStartIsRecordedOnceAndMakesANewPlayerForItsFirstTwoHours) {
  Wake({"--now", "2026-03-10T09:30:00"});
  EXPECT_EQ(engine::Engine::Inst().store().GetInt("FirstLoginGame", -1), 69);  // the day of the year
  EXPECT_EQ(CoinMgr::FirstDay_(), 69);
  EXPECT_EQ(CoinMgr::FirstHour_(), 9);
  EXPECT_FALSE(CoinMgr::IsOldPlayer());
  Do("clock +7200");  // 11:30, two hours on
  EXPECT_FALSE(CoinMgr::IsOldPlayer());
  Do("clock +3600");
  EXPECT_TRUE(CoinMgr::IsOldPlayer());
  Do("clock -10800");
  Do("relaunch");
  PastSplash();
  EXPECT_EQ(CoinMgr::FirstDay_(), 0);  // a later start
  EXPECT_EQ(engine::Engine::Inst().store().GetInt("FirstLoginGame", -1), 69);
  EXPECT_TRUE(CoinMgr::IsOldPlayer());
}

// A stored stamp reads as itself; a negative one but the unset mark is the older store's unsigned
// 32-bit count, which is also what a 32-bit reader makes of a 64-bit stamp up to 2106.
TEST(HeartStampTest, StoredStampsReadAsTheirCountWhicheverWidthWroteThem) {
  const struct {
    int64_t stored, stamp;
  } cases[] = {{-1, -1},
               {0, 0},
               {1767268800, 1767268800},
               {INT32_MAX, INT32_MAX},
               {INT32_MIN, int64_t{1} << 31},
               {-2, (int64_t{1} << 32) - 2},
               {int64_t{1} << 40, int64_t{1} << 40}};
  for (const auto& c : cases) EXPECT_EQ(TimeUtil::DecodeStamp(c.stored), c.stamp) << c.stored;
  for (int64_t s : {int64_t{2147483648}, int64_t{3000000000}, int64_t{4294967294}})
    EXPECT_EQ(TimeUtil::DecodeStamp(static_cast<int32_t>(static_cast<uint32_t>(s))), s) << s;
}

// The lives window and the shop --------------------------------------------------------------

class EconomyWindowsTest : public EconomyTest {
 protected:
  bool Has(const std::string& window) {
    const Json open = Do("windows");
    for (const Json& w : open["windows"])
      if (w["name"] == window) return true;
    return false;
  }
  Json Node(const std::string& path) { return Do("ui " + path + " 0")["node"]; }
  // Runs the game until no advert shows any more.
  void AdvertEnds() {
    for (int i = 0; i < 240 && !Do("ads")["showing"].is_null(); ++i) Do("wait 0.25");
  }
  std::vector<std::string> OneLifeWaiting() {
    return {"--pref", "_HeartCount=int:1", "--pref", Pref("_TimeHeart", kWake + 250)};
  }
};

TEST_F(EconomyWindowsTest, FiveLivesForCoinsCountAsTheyArePaidForAndFlyToTheHeartButton) {
  std::vector<std::string> options = OneLifeWaiting();
  options.insert(options.end(), {"--pref", "QlCoin=int:1000"});
  Wake(options);
  Do("send OpenDadadHeart");
  Do("wait 0.5");
  const std::string desc = Node("/_HeartWnd/_DescLab")["text"];
  EXPECT_EQ(desc.rfind("Next life in 04:", 0), 0u) << desc;  // the wait for the next life
  EXPECT_EQ(Node("/_HeartWnd/_Buy")["text"], "900");
  Do("tap /_HeartWnd/_Buy");
  EXPECT_EQ(Send("GetCoin"), 100);
  EXPECT_EQ(Send("GetHeart"), 5);  // with the payment; the flight only shows them
  EXPECT_TRUE(Has("_HeartWnd"));   // until they land
  Do("wait 3");
  EXPECT_EQ(Send("GetHeart"), 5);
  EXPECT_FALSE(Has("_HeartWnd"));
}

TEST_F(EconomyWindowsTest, FullOrUnlimitedLivesAreNotSoldAgain) {
  struct Case {
    const char* name;
    std::vector<std::string> prefs;
  };
  const Case cases[] = {
      {"five lives", {"--pref", "_HeartCount=int:5"}},
      {"unlimited lives", {"--pref", "_HeartCount=int:2", "--pref", Pref("_UnlimitTime", kWake + 600)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = c.prefs;
    options.insert(options.end(), {"--pref", "QlCoin=int:1000"});
    Wake(options);
    Do("send OpenDadadHeart");
    Do("wait 0.5");
    for (const char* offer : {"/_HeartWnd/_Buy", "/_HeartWnd/_LookAds"}) {
      EXPECT_TRUE(Node(offer)["grayed"].get<bool>()) << offer;
      EXPECT_FALSE(session->Handle(std::string("tap ") + offer).value("ok", false)) << offer;
    }
    Do("wait 3");
    EXPECT_EQ(Send("GetCoin"), 1000);
    EXPECT_TRUE(Has("_HeartWnd"));
  }
  // A life lost while the window is open brings the offer back within a second.
  Wake({"--pref", "_HeartCount=int:5", "--pref", "_UnlimitTime=int:0", "--pref", "QlCoin=int:1000"});
  Do("send OpenDadadHeart");
  Do("wait 0.5");
  Send("DadadUseHeart 1");
  Do("wait 1");
  EXPECT_FALSE(Node("/_HeartWnd/_Buy")["grayed"].get<bool>());
}

TEST_F(EconomyWindowsTest, WithTooFewCoinsTheLivesWindowSendsThePlayerToTheFreeCoins) {
  Wake(OneLifeWaiting());
  Sent freeCoins(MsgID::OpenFreeCoins);
  Do("tap /DadadWnd/_HeartBtn");  // the lives button opens the window
  Do("wait 0.5");
  Do("tap /_HeartWnd/_Buy");
  Do("wait 3");
  EXPECT_EQ(freeCoins.count, 1);
  EXPECT_EQ(Send("GetCoin"), 100);
  EXPECT_EQ(Send("GetHeart"), 1);
  EXPECT_TRUE(Has("_HeartWnd"));
}

TEST_F(EconomyWindowsTest, AdvertsGiveOneLifeOrThirtyMinutesOfUnlimitedLives) {
  struct Case {
    const char* button;
    int lives;
  };
  for (const Case& c : {Case{"_LookAds", 2}, Case{"_Btn/_Free", 9999}}) {
    SCOPED_TRACE(c.button);
    Wake(OneLifeWaiting());
    Do("ads rewarded ready");
    Do("ads outcome watched");
    Do("wait 1");
    Do("send OpenDadadHeart");
    Do("wait 0.5");
    Do(std::string("tap /_HeartWnd/") + c.button);
    AdvertEnds();
    Do("wait 3");
    EXPECT_EQ(Send("GetHeart"), c.lives);
    EXPECT_FALSE(Has("_HeartWnd"));
  }
}

// The lives window says in one sentence of the player's language when the next life comes, or
// how long the unlimited lives last; with five lives it says nothing.
TEST_F(EconomyWindowsTest, TheLivesWindowTellsWhenTheNextLifeComesInOneSentence) {
  struct Case {
    const char* name;
    const char* lang;
    bool unlimited;
    std::vector<std::string> prefs;
    const char* starts;
  };
  const Case cases[] = {
      {"one life waiting", "English", false, OneLifeWaiting(), "Next life in 04:"},
      {"in German", "German", false, OneLifeWaiting(), "Nächstes Leben in 04:"},
      {"in Japanese", "Japanese", false, OneLifeWaiting(), "次のライフまで 04:"},
      {"five lives", "English", false, {"--pref", "_HeartCount=int:5"}, ""},
      {"unlimited lives", "English", true, OneLifeWaiting(), "Unlimited lives for 29:5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = c.prefs;
    options.insert(options.end(), {"--lang", c.lang});
    Wake(options);
    if (c.unlimited) Send("DadadUnlimit");
    Do("send OpenDadadHeart");
    Do("wait 1.5");
    const std::string desc = Node("/_HeartWnd/_DescLab")["text"];
    if (*c.starts)
      EXPECT_EQ(desc.rfind(c.starts, 0), 0u) << desc;
    else
      EXPECT_EQ(desc, "");
  }
}

TEST_F(EconomyWindowsTest, ALevelStartedWithoutLivesOpensTheLivesWindowAndEndsWhenItClosesWithoutOne) {
  Wake({"--pref", "_HeartCount=int:0", "--pref", Pref("_TimeHeart", kWake + 250)});
  PastIntro();  // the lives are asked for as the level starts
  ASSERT_TRUE(Has("_HeartWnd"));
  Do("wait 0.5");
  Do("tap /_HeartWnd/_BtmPanel/_CloseBtn");
  Do("wait 1");
  EXPECT_FALSE(Has("_HeartWnd"));
  EXPECT_FALSE(Has("DadadWnd"));
}

// Records the pages the shop hands to the menu.
class SwitchWatch : public MsgHandlerBase {
 public:
  SwitchWatch() {
    Listen(MsgID::SwitchMenu, [this](IMsg* m) -> IMsgResult* {
      pages.push_back(MsgAs<MsgInt2>(m).Value1_);
      return nullptr;
    });
  }
  std::vector<int> pages;
};

TEST_F(EconomyWindowsTest, TheShopPaysAHundredCoinsForAWatchedAdvertWhenTheCoinsLand) {
  Wake();
  Do("ads rewarded ready");
  Do("ads outcome watched");
  Do("wait 1");
  Do("tap /DadadWnd/_CoinBtn");  // the coin button's "+" opens the shop
  Do("wait 0.5");
  ASSERT_TRUE(Has("ShopWnd"));
  EXPECT_EQ(Do("send OpendShop")["result"]["bool"], true);
  EXPECT_EQ(Node("/ShopWnd/_Shop/_ShopItemAds/_FreeNumLab")["text"], "100");
  Do("tap /ShopWnd/_Shop/_ShopItemAds/_Btn");
  AdvertEnds();
  Do("wait 3");
  EXPECT_EQ(Send("GetCoin"), 200);
  EXPECT_EQ(Node("/ShopWnd/_CoinBtn")["text"], "200");
  SwitchWatch menu;
  Sent freeCoins(MsgID::OpenFreeCoins);
  Do("tap /ShopWnd/_Menu/_Tab0");
  Do("wait 1");
  EXPECT_FALSE(Has("ShopWnd"));
  EXPECT_TRUE(menu.pages.empty());  // over a level, the levels tab is the level itself
  EXPECT_EQ(freeCoins.count, 0);    // the advert coins were taken
  EXPECT_EQ(Do("send OpendShop")["result"]["bool"], false);
}

TEST_F(EconomyWindowsTest, LeavingTheShopWithoutItsAdvertCoinsOffersTheFreeCoinsWhenAnAdvertIsReady) {
  Wake();
  Do("ads rewarded ready");
  Do("send DadadClose");  // the shop of the home pages, not one opened over a level
  Do("wait 1");
  Do("send OpenShop");
  Do("wait 0.5");
  Sent freeCoins(MsgID::OpenFreeCoins);
  SwitchWatch menu;
  Do("tap /ShopWnd/_Menu/_Tab0");
  Do("wait 0.2");
  EXPECT_TRUE(Has("ShopWnd"));  // it leaves 0.3 s after the tab, taking no touch meanwhile
  EXPECT_FALSE(session->Handle("tap /ShopWnd/_Menu/_Tab2").value("ok", false));
  Do("wait 1");
  EXPECT_FALSE(Has("ShopWnd"));
  EXPECT_EQ(menu.pages, std::vector<int>{0});
  EXPECT_EQ(freeCoins.count, 1);
}

}  // namespace
