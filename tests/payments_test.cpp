// Every payment and what it buys reach the store at the tap, before the reward's flight lands: the
// game killed while the coins, lives or tools fly (the driver's relaunch) finds them all on the
// next start, and a second tap or the flight's landing pays nothing more.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frame/mgr_root.h"
#include "home_fixture.h"
#include "ui/beizer_mgr.h"
#include "ui/wnd_base.h"
#include "ui/wnd_mgr.h"

namespace {

// The driver's wall clock at the wake: 2026-01-01T12:00:00, local = UTC.
constexpr int64_t kWake = 1767268800;
// One life, the next one due in four minutes: a start regenerates none.
const std::string kOneLife = "_HeartCount=int:1";
const std::string kLifeDue = "_TimeHeart=int:" + std::to_string(kWake + 250);

class PaymentsTest : public HomeTest {
 protected:
  static bool Flying() {
    const BeizerMgr* flights = MgrRoot::Inst()->Find<BeizerMgr>();
    return flights && !flights->flights().empty();
  }
  // Runs the game until the reward's flight has set off (after the advert, or a tool's short wait).
  void RewardFlies() {
    for (int i = 0; i < 1200 && !Flying(); ++i) Do("frames 1");
    ASSERT_TRUE(Flying());
  }
  void AdvertReady() {
    for (int i = 0; i < 60 && Do("ads")["loaded"]["rewarded"].get<int>() == 0; ++i) Do("wait 1");
    ASSERT_GT(Do("ads")["loaded"]["rewarded"].get<int>(), 0);
  }
};

std::vector<std::string> OnlineGiftReady() {
  std::vector<std::string> steps{"send OpenOnlineGift", "wait 1"};
  for (int minute = 0; minute < 10; ++minute)
    steps.insert(steps.end(), {"frames 6 10000", "down 360 1000", "up 360 1000"});
  steps.push_back("wait 1.1");
  return steps;
}

struct Payment {
  const char* name;
  std::vector<std::string> prefs;
  bool signedToday;
  bool advert;                    // the tap starts a rewarded advert, which is watched
  std::vector<std::string> open;  // what brings the offer up
  const char* tap;                // the paying tap
  const char* amount;             // a text that shows the coins paid (added to 100), or null
  std::map<std::string, int> stored;
};

// Every offer of the game that pays with a flight.
std::vector<Payment> Payments() {
  const std::vector<std::string> signWnd{"send OpenSignWnd", "wait 1"};
  return {
      {"the first day's sign-in",
       {},
       false,
       false,
       {"wait 3"},
       "/SignWnd/_ClaimBtn",
       nullptr,
       {{"QlCoin", 200}, {"_SignDay", 1}, {"_SignMonth", 1}}},
      {"a sign-in day of bombs",
       {"_SignDay=int:365", "_SignDate=int:20251231", "_DayIndex=int:3"},
       false,
       false,
       {"wait 3"},
       "/SignWnd/_ClaimBtn",
       nullptr,
       {{"QlCoin", 100}, {"_BoomCount", 12}, {"_DayIndex", 4}}},
      {"the seventh sign-in day: coins and lightnings",
       {"_SignDay=int:365", "_SignDate=int:20251231", "_DayIndex=int:5"},
       false,
       false,
       {"wait 3"},
       "/SignWnd/_ClaimBtn",
       nullptr,
       {{"QlCoin", 600}, {"_LightCount", 12}, {"_DayIndex", 6}}},
      {"the monthly milestone of coins",
       {"_SignMonth=int:8"},
       true,
       false,
       signWnd,
       "/SignWnd/_Month/_Bar/_Btn0",
       nullptr,
       {{"QlCoin", 600}, {"_SIGN_MONTH0", 1}}},
      {"the monthly milestone of tools",
       {"_SignMonth=int:15", "_SIGN_MONTH0=int:1"},
       true,
       false,
       signWnd,
       "/SignWnd/_Month/_Bar/_Btn1",
       nullptr,
       {{"QlCoin", 100},
        {"_SIGN_MONTH1", 1},
        {"_BoomCount", 11},
        {"_ChuiziCount", 11},
        {"_AddStepCount", 11}}},
      {"a full level chest",
       {"_Lv=int:100"},
       true,
       false,
       {"send OpenLvReward", "wait 1"},
       "/_GiftWnd/_Claim",
       nullptr,
       {{"QlCoin", 200}, {"_Lv", 0}}},
      {"a full star chest doubled by an advert",
       {"_Star=int:100"},
       true,
       true,
       {"send OpenStarReward", "wait 1"},
       "/_GiftWnd/_LookAdsBtn",
       nullptr,
       {{"QlCoin", 300}, {"_Star", 0}}},
      {"the online gift", {}, true, false, OnlineGiftReady(), "/_GiftWnd/_Claim", nullptr, {{"QlCoin", 150}}},
      {"the piggy bank's third advert",
       {"_Pig=int:650", "_WatchCount=int:2"},
       true,
       true,
       {"send OpenPigWnd", "wait 1.5"},
       "/_PigWnd/_LookAdsBtn",
       nullptr,
       {{"QlCoin", 750}, {"_Pig", 0}, {"_WatchCount", 0}}},
      {"the free coins",
       {},
       true,
       true,
       {"send OpenFreeCoins", "wait 1"},
       "/FreeCoinsWnd/_LookAdsBtn",
       nullptr,
       {{"QlCoin", 200}}},
      {"the free gift",
       {},
       true,
       false,
       {"send OpenFreeGift", "wait 4", "tap /FreeGiftWnd/_GiftGroup/1", "wait 3"},
       "/FreeGiftWnd/_BtmPanel/_CloseBtn",
       "/FreeGiftWnd/_GiftGroup/1/gift",
       {}},
      {"the shop's advert coins",
       {},
       true,
       true,
       {"send OpenShop", "wait 0.5"},
       "/ShopWnd/_Shop/_ShopItemAds/_Btn",
       nullptr,
       {{"QlCoin", 200}}},
      {"five lives for coins",
       {"QlCoin=int:1000", kOneLife, kLifeDue},
       true,
       false,
       {"send OpenDadadHeart", "wait 0.5"},
       "/_HeartWnd/_Buy",
       nullptr,
       {{"QlCoin", 100}, {"_HeartCount", 5}}},
      {"a life for an advert",
       {kOneLife, kLifeDue},
       true,
       true,
       {"send OpenDadadHeart", "wait 0.5"},
       "/_HeartWnd/_LookAds",
       nullptr,
       {{"QlCoin", 100}, {"_HeartCount", 2}}},
      {"a bomb in the tool offer",
       {"QlCoin=int:150", "_BoomCount=int:0"},
       true,
       false,
       {"tap /_MenuWnd/_Lv/_Play", "wait 4", "send OpenDadadPropsWnd 5", "wait 0.5"},
       "/PropsWnd/_UseCoins",
       nullptr,
       {{"QlCoin", 30}, {"_BoomCount", 1}}},
  };
}

TEST_F(PaymentsTest, APaymentIsStoredAtTheTapSurvivesAKillDuringTheFlightAndIsPaidOnce) {
  for (const Payment& c : Payments()) {
    for (const bool twice : {false, true}) {
      SCOPED_TRACE(std::string(c.name) +
                   (twice ? ": tapped twice, the flight landed" : ": killed in flight"));
      std::vector<std::string> prefs{"QlCoin=int:100"};  // stored, so that the store is read plainly below
      prefs.insert(prefs.end(), c.prefs.begin(), c.prefs.end());
      ASSERT_NO_FATAL_FAILURE(Home(prefs, c.signedToday, {"ads rewarded ready", "ads outcome watched"}));
      if (c.advert) {
        ASSERT_NO_FATAL_FAILURE(AdvertReady());
      }
      for (const std::string& step : c.open) Do(step);
      std::map<std::string, int> stored = c.stored;
      if (c.amount) stored["QlCoin"] = 100 + std::stoi(Node(c.amount)["text"].get<std::string>());
      ASSERT_TRUE(TryTap(c.tap));
      if (twice) TryTap(c.tap);  // a quick second tap, which may be refused
      ASSERT_NO_FATAL_FAILURE(RewardFlies());
      if (twice) Do("wait 6");  // every flight lands
      Do("relaunch");           // at once: what is not in the store now is lost
      // The store itself, not the game's cached front end.
      for (const auto& [key, value] : stored)
        EXPECT_EQ(engine::Engine::Inst().store().GetInt(key, -1), value) << key;
      PastSplash();
      EXPECT_EQ(Node("/_MenuWnd/_CoinBtn")["text"], std::to_string(stored["QlCoin"]));
      session.reset();
      std::filesystem::remove(dir.path() / "store.db");  // the next case starts from a new install
    }
  }
}

// A window closed while its reward flies (the player leaves, or it closes itself) keeps what was
// paid, and the flight's landing reaches nothing of it: neither the view that went away nor the
// window opened again meanwhile, which stays open.
TEST_F(PaymentsTest, AWindowClosedWhileItsRewardFliesKeepsThePaymentAndTheFlightLandsOnNothing) {
  for (const Payment& c : Payments()) {
    for (const bool reopen : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reopen ? ": closed and opened again" : ": closed"));
      std::vector<std::string> prefs{"QlCoin=int:100"};
      prefs.insert(prefs.end(), c.prefs.begin(), c.prefs.end());
      ASSERT_NO_FATAL_FAILURE(Home(prefs, c.signedToday, {"ads rewarded ready", "ads outcome watched"}));
      if (c.advert) {
        ASSERT_NO_FATAL_FAILURE(AdvertReady());
      }
      for (const std::string& step : c.open) Do(step);
      std::map<std::string, int> stored = c.stored;
      if (c.amount) stored["QlCoin"] = 100 + std::stoi(Node(c.amount)["text"].get<std::string>());
      ASSERT_TRUE(TryTap(c.tap));
      ASSERT_NO_FATAL_FAILURE(RewardFlies());
      WndBase* paying = WndMgr::Inst()->TopWnd();
      ASSERT_NE(paying, nullptr);
      const std::string name = paying->WndName_();
      paying->Close();
      Do("wait 1");
      if (paying->IsOpen()) paying->OnClose();  // one that waits for its coins is ended at once
      ASSERT_FALSE(paying->IsOpen());
      const bool opensBySend = c.open.front().rfind("send ", 0) == 0;
      if (reopen && opensBySend) Do(c.open.front());
      Do("wait 6");  // every flight lands
      if (reopen && opensBySend) {
        EXPECT_EQ(Top(), name);
      }
      for (const auto& [key, value] : stored) {
        EXPECT_EQ(engine::Engine::Inst().store().GetInt(key, -1), value) << key;
      }
      session.reset();
      std::filesystem::remove(dir.path() / "store.db");
    }
  }
}

}  // namespace
