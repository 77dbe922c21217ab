// The chests, the piggy bank, the online gift, the free coins and the free gift: their meters,
// their payouts by plain claim and by rewarded advert, end to end under the driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "frame/msg_sender.h"
#include "frame/task_type.h"
#include "home_fixture.h"

namespace {

// Drives the game through text commands and checks the reward meters and windows from outside. The
// usual path is to start at the menu with chosen stored values, wait for an advert if one is
// needed, open a window by message, tap a button, wait, then compare the recorded payouts, the
// store and the windows left open. Int reads the raw stored value, while Get asks the game by
// message, and for the meters that read can change the store. The recorder is created before the
// window opens, so a payout at any later step is caught.
class RewardsTest : public HomeTest {
 protected:
  int Get(const char* msg) { return Do(std::string("send ") + msg)["result"]["int"]; }
  // Waits until a rewarded advert is loaded.
  void AdvertReady() {
    // The count is tested before each wait, so an advert already loaded costs no game time; the
    // loop gives up after 60 waits.
    for (int i = 0; i < 60 && Do("ads")["loaded"]["rewarded"].get<int>() == 0; ++i) Do("wait 1");
    // A failed ASSERT leaves only this helper; the calling test still runs on, with the failure
    // recorded.
    ASSERT_GT(Do("ads")["loaded"]["rewarded"].get<int>(), 0);
  }
  bool Touchable(const std::string& path) {
    const Json n = Node(path);
    return n["touchable"].get<bool>() && !n["grayed"].get<bool>();
  }
};

TEST_F(RewardsTest, TheMetersAddEmptyAndCapWhenRead) {
  Home({"_Lv=int:0", "_Star=int:0", "_Pig=int:0"});
  for (int win = 0; win < 20; ++win) Do("send DadadAddLv 5");
  EXPECT_EQ(Get("DadadGetLv"), 100);  // twenty wins fill the level chest
  // The raw store has to be checked before the next Get: that read cuts 105 back to 100 and writes
  // it, after which the uncapped value is gone.
  Do("send DadadAddLv 5");
  EXPECT_EQ(Int("_Lv"), 105);  // adds do not cap ...
  EXPECT_EQ(Get("DadadGetLv"), 100);
  EXPECT_EQ(Int("_Lv"), 100);  // ... a read does, and stores it
  // A negative amount is a reset, not a subtraction: 100 goes to 0, not to 99. The star meter
  // below is emptied by an amount of 0.
  Do("send DadadAddLv -1");
  EXPECT_EQ(Get("DadadGetLv"), 0);
  Do("send DadadAddStar 3");
  Do("send DadadAddStar 0");
  EXPECT_EQ(Get("DadadGetStar"), 0);
  // A finished level drops 20 to 55 coins into the bank, whatever it was sent with.
  std::set<int> drops;
  // Twelve drops of at most 55 add up to 660, short of the bank's cap of 800, so the cap cannot
  // distort the differences.
  for (int level = 0; level < 12; ++level) {
    const int before = Int("_Pig");
    Do("send DadadAddPig 10");
    drops.insert(Int("_Pig") - before);
  }
  EXPECT_GE(*drops.begin(), 20);
  EXPECT_LE(*drops.rbegin(), 55);
  EXPECT_GT(drops.size(), 5u);
  // Even the smallest drop carries 790 past the cap: 790 + 20 = 810.
  Do("store set _Pig int 790");
  Do("send DadadAddPig 1");
  EXPECT_GT(Int("_Pig"), 800);
  EXPECT_EQ(Get("DadadGetPig"), 800);
  // Damaged meters read as empty or full, never beyond.
  Do("store set _Star int -40");
  EXPECT_EQ(Get("DadadGetStar"), 0);
  // The largest int plus 5 does not fit in an int. A sum that wrapped to a negative number would
  // read as 0, so the expected 100 shows that the meter stays full.
  Do("store set _Lv int 2147483647");
  Do("send DadadAddLv 5");
  EXPECT_EQ(Get("DadadGetLv"), 100);
}

TEST_F(RewardsTest, AFullChestPaysOnceByClaimOrDoubleByAdvertAndEmpties) {
  struct Case {
    const char* name;
    const char* chest;  // the message that opens it
    const char* meter;
    const char* button;
    int paid;
  };
  const Case cases[] = {
      {"the level chest by claim", "OpenLvReward", "_Lv", "_Claim", 100},
      {"the level chest by advert", "OpenLvReward", "_Lv", "_LookAdsBtn", 200},
      {"the star chest by claim", "OpenStarReward", "_Star", "_Claim", 100},
      {"the star chest by advert", "OpenStarReward", "_Star", "_LookAdsBtn", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 115 is above the full mark of 100, yet the claim is worth 100: the surplus is neither paid
    // nor left in the meter.
    Home({std::string(c.meter) + "=int:115"});
    AdvertReady();
    Recorder coins{MsgID::InCome};
    Do(std::string("send ") + c.chest);
    Do("wait 1");
    EXPECT_EQ(Node("/_GiftWnd/_Claim")["text"], "100");
    EXPECT_EQ(Node("/_GiftWnd/_LookAdsBtn")["text"], "200");
    Do(std::string("tap /_GiftWnd/") + c.button);
    Do("wait 8");
    // Comparing the whole list, not just its sum, also fails on a second payment or one split in
    // parts.
    EXPECT_EQ(coins.Values(MsgID::InCome), std::vector<int>{c.paid});
    EXPECT_EQ(Int(c.meter), 0);
    EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
    Do("quit");
  }
}

TEST_F(RewardsTest, AChestNotYetFullOffersNothing) {
  // 95 is one win short, as a win adds 5.
  Home({"_Lv=int:95"});
  Recorder coins{MsgID::InCome};
  Do("send OpenLvReward");
  Do("wait 1");
  EXPECT_FALSE(Touchable("/_GiftWnd/_Claim"));
  EXPECT_FALSE(Touchable("/_GiftWnd/_LookAdsBtn"));
  EXPECT_FALSE(TryTap("/_GiftWnd/_Claim"));
  Do("wait 3");
  EXPECT_EQ(coins.Count(MsgID::InCome), 0);
  EXPECT_EQ(Int("_Lv"), 95);
}

// A chest says what is left before it opens: the levels still to win (five points each) or the
// stars still to collect; a full one offers its doubled claim.
TEST_F(RewardsTest, AChestThatIsNotFullSaysWhatIsLeftToDo) {
  struct Case {
    const char* pref;
    const char* open;
    const char* desc;
  };
  // Points left are divided by five and rounded up: 93 leaves 7, which takes 2 wins, and 95 leaves
  // 5, which takes 1. Stars count singly, so 7 leaves 93.
  const Case cases[] = {
      {"_Lv=int:0", "OpenLvReward", "Levels to win to open it: 20"},
      {"_Lv=int:93", "OpenLvReward", "Levels to win to open it: 2"},
      {"_Lv=int:95", "OpenLvReward", "Levels to win to open it: 1"},
      {"_Lv=int:100", "OpenLvReward", "Watch a video to get it doubled!"},
      {"_Star=int:7", "OpenStarReward", "Stars needed to open it: 93"},
      {"_Star=int:99", "OpenStarReward", "Stars needed to open it: 1"},
      {"_Star=int:130", "OpenStarReward", "Watch a video to get it doubled!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pref);
    Home({c.pref});
    Do(std::string("send ") + c.open);
    Do("wait 1");
    EXPECT_EQ(Node("/_GiftWnd/_DescLab")["text"], c.desc);
    Do("quit");
  }
}

TEST_F(RewardsTest, TheOnlineGiftIsFreeEveryTenMinutes) {
  Home();
  Recorder coins{MsgID::InCome};
  Do("send OpenOnlineGift");
  Do("wait 1");
  EXPECT_FALSE(Touchable("/_GiftWnd/_Claim"));
  // A window left open takes the gift when the wait ends.
  for (int minute = 0; minute < 10; ++minute) {
    // Six frames of 10000 ms make one minute, and ten rounds make the ten minutes of the wait.
    Do("frames 6 10000");
    Do("down 360 1000");
    Do("up 360 1000");
  }
  Do("wait 1.1");
  ASSERT_TRUE(Touchable("/_GiftWnd/_Claim"));
  Do("tap /_GiftWnd/_Claim");
  Do("wait 4");
  EXPECT_EQ(coins.Values(MsgID::InCome), std::vector<int>{50});
  Do("send OpenOnlineGift");
  Do("wait 1");
  EXPECT_FALSE(Touchable("/_GiftWnd/_Claim"));  // the next wait began with the claim
}

TEST_F(RewardsTest, ThreeAdvertsOpenThePiggyBankOverSeveralVisits) {
  // 650 lies between the 600 that admits adverts and the cap of 800, so the payout can be told
  // from both limits.
  Home({"_Pig=int:650", "_WatchCount=int:0"});
  AdvertReady();
  Recorder coins{MsgID::InCome, MsgID::CompleteTask};
  Do("send OpenPigWnd");
  Do("wait 1.5");
  EXPECT_EQ(Node("/_PigWnd/_Bar")["value"], 650);
  EXPECT_EQ(Node("/_PigWnd/_LookAdsBtn")["text"], "Watch 0/3");
  for (int watched = 1; watched <= 2; ++watched) {
    Do("tap /_PigWnd/_LookAdsBtn");
    Do("wait 8");
    // Each viewing needs a loaded advert, so the next one is awaited here; the last round's serves
    // the third tap after the window is reopened.
    AdvertReady();
  }
  EXPECT_EQ(Int("_WatchCount"), 2);
  Do("tap /_PigWnd/_BtmPanel/_CloseBtn");
  Do("wait 1");
  Do("send OpenPigWnd");
  Do("wait 1");
  EXPECT_EQ(Node("/_PigWnd/_LookAdsBtn")["text"], "Watch 2/3");  // the count outlives the window
  EXPECT_EQ(coins.Count(MsgID::InCome), 0);
  Do("tap /_PigWnd/_LookAdsBtn");
  Do("wait 8");
  EXPECT_EQ(coins.Values(MsgID::InCome), std::vector<int>{650});
  const std::vector<int> tasks = coins.Values(MsgID::CompleteTask);
  // Other tasks may complete during the same stretch, so only this type is counted.
  EXPECT_EQ(std::count(tasks.begin(), tasks.end(), static_cast<int>(TaskType::OpenPig)), 1);
  EXPECT_EQ(Int("_Pig"), 0);
  EXPECT_EQ(Int("_WatchCount"), 0);
  EXPECT_EQ(Top(), "_PigWnd");  // the window stays open, its advert button off again
  EXPECT_FALSE(Touchable("/_PigWnd/_LookAdsBtn"));
}

TEST_F(RewardsTest, ABankBelowSixHundredTakesNoAdvertAndAFailedOneDoesNotCount) {
  Home({"_Pig=int:599"});
  // With an advert loaded, a disabled button must come from the 599 coins, one below the limit.
  AdvertReady();
  Do("send OpenPigWnd");
  Do("wait 1.5");
  EXPECT_FALSE(Touchable("/_PigWnd/_LookAdsBtn"));
  Do("quit");
  Home({"_Pig=int:600", "_WatchCount=int:0"});
  AdvertReady();
  // The outcome is set before the tap, so the advert ends closed, without its reward, and the
  // count must stay at 0.
  Do("ads outcome closed");
  Do("send OpenPigWnd");
  Do("wait 1.5");
  Do("tap /_PigWnd/_LookAdsBtn");
  Do("wait 8");
  EXPECT_EQ(Int("_WatchCount"), 0);
}

TEST_F(RewardsTest, FreeCoinsPayAHundredForAnAdvert) {
  Home({}, true, {"ads rewarded empty"});
  Recorder coins{MsgID::InCome};
  // Time passes before the window opens, to show that no advert has turned up meanwhile.
  Do("wait 10");
  Do("send OpenFreeCoins");
  Do("wait 1");
  EXPECT_FALSE(Touchable("/FreeCoinsWnd/_LookAdsBtn"));  // no advert ready
  EXPECT_EQ(Node("/FreeCoinsWnd/_CoinLabel")["text"], "X100");
  Do("tap /FreeCoinsWnd/_BtmPanel/_CloseBtn");
  Do("wait 1");
  Do("ads rewarded ready");
  AdvertReady();
  Do("send OpenFreeCoins");
  Do("wait 1");
  Do("tap /FreeCoinsWnd/_LookAdsBtn");
  Do("wait 8");
  EXPECT_EQ(coins.Values(MsgID::InCome), std::vector<int>{100});
  EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
}

TEST_F(RewardsTest, TheFreeGiftPaysOneOfItsThreeOffersDoubledByAnAdvert) {
  for (const bool advert : {false, true}) {
    SCOPED_TRACE(advert ? "advert" : "close button");
    Home();
    AdvertReady();
    Recorder coins{MsgID::InCome};
    Do("send OpenFreeGift");
    Do("wait 0.5");
    EXPECT_FALSE(TryTap("/FreeGiftWnd/_GiftGroup/1"));  // the gifts are still arriving
    Do("wait 3");
    // The offers are read before the pick, because the amount shown on the chosen gift afterwards
    // need only be one of the three, not the one that stood there.
    std::vector<int> offer;
    for (const char* gift : {"0", "1", "2"})
      offer.push_back(std::stoi(
          Node(std::string("/FreeGiftWnd/_GiftGroup/") + gift + "/gift")["text"].get<std::string>()));
    for (int amount : offer) {
      EXPECT_TRUE(amount >= 50 && amount <= 100 && amount % 5 == 0) << amount;
    }
    Do("tap /FreeGiftWnd/_GiftGroup/1");
    Do("wait 3");
    EXPECT_TRUE(Node("/FreeGiftWnd/_LookAdsBtn")["visible"].get<bool>());
    const int won = std::stoi(Node("/FreeGiftWnd/_GiftGroup/1/gift")["text"].get<std::string>());
    EXPECT_NE(std::find(offer.begin(), offer.end(), won), offer.end());
    EXPECT_EQ(coins.Count(MsgID::InCome), 0);
    Do(advert ? "tap /FreeGiftWnd/_LookAdsBtn" : "tap /FreeGiftWnd/_BtmPanel/_CloseBtn");
    Do("wait 8");
    // Nothing is paid at the pick; leaving the window decides the sum. A gift of 75 pays 75 by the
    // close button and 150 by the advert.
    EXPECT_EQ(coins.Values(MsgID::InCome), std::vector<int>{advert ? 2 * won : won});
    EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
    Do("quit");
  }
}

TEST_F(RewardsTest, AnOpeningWithACallbackCallsItOnceWhenTheWindowCloses) {
  Home();
  for (const MsgID id : {MsgID::OpenOnlineGift, MsgID::OpenFreeGift}) {
    SCOPED_TRACE(std::string(MsgIDName(id)));
    int called = 0;
    // The callback holds a reference to a counter local to this round, so it must not be called
    // after the round ends.
    MsgSender::Send(MsgInt2Cb::Create(id, 0, 0, [&called] { ++called; }));
    Do("wait 4");
    EXPECT_EQ(called, 0);
    // The free gift needs a pick before its close button is used; the online gift can be closed at
    // once.
    if (id == MsgID::OpenFreeGift) {
      Do("tap /FreeGiftWnd/_GiftGroup/2");
      Do("wait 3");
    }
    Do("tap /" + Top() + "/_BtmPanel/_CloseBtn");
    Do("wait 4");
    EXPECT_EQ(called, 1);
    EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
    // Opened again without one: nothing is called.
    Do(std::string("send ") + std::string(MsgIDName(id)));
    Do("wait 4");
    if (id == MsgID::OpenFreeGift) {
      Do("tap /FreeGiftWnd/_GiftGroup/0");
      Do("wait 3");
    }
    Do("tap /" + Top() + "/_BtmPanel/_CloseBtn");
    Do("wait 4");
    // A count still at 1 shows that the second opening did not reuse the first one's callback.
    EXPECT_EQ(called, 1);
  }
}

}  // namespace
