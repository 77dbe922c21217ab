// Themes: the stored theme is read within the six that exist, and the theme page chooses and
// unlocks them for an advert or for coins, storing an unlock with its payment.
#include <gtest/gtest.h>

#include "board/theme_icons.h"
#include "frame/player_prefs_mgr.h"
#include "home_fixture.h"
#include "test_support.h"

namespace {

class ThemeUtilTest : public EngineTest {};

TEST_F(ThemeUtilTest, OnlyTheSixThemesAreReadOrStored) {
  StartEngine();
  struct Case {
    int stored;
    int read;
  };
  for (const Case c : {Case{1, 1}, Case{6, 6}, Case{0, 2}, Case{7, 2}, Case{-3, 2}, Case{1000000, 2}}) {
    SCOPED_TRACE(c.stored);
    PlayerPrefsMgr::SetInt("_ThemeID", c.stored);
    EXPECT_EQ(ThemeUtil::GetThemeID(), c.read);
  }
  EXPECT_TRUE(ThemeUtil::SetThemeID(5));
  EXPECT_FALSE(ThemeUtil::SetThemeID(9));
  EXPECT_EQ(PlayerPrefsMgr::GetInt("_ThemeID"), 5);
}

class ThemePageTest : public HomeTest {
 protected:
  std::string Item(int id) { return "/_ThemeWnd/_List/[" + std::to_string(id - 1) + "]"; }
  std::string Type(int id) { return Node(Item(id))["controllers"]["type"]; }
  void OpenThemes() {
    Do("wait 0.5");
    Do("tap /_MenuWnd/_Menu/_Tab2");
    Do("wait 1");
    ASSERT_EQ(Top(), "_ThemeWnd");
  }
};

TEST_F(ThemePageTest, AFreshPlayerHasThemeTwoAndUnlocksTheAdvertThemeOnlyByAWatchedAdvert) {
  Home({}, true, {"ads rewarded ready", "ads outcome closed"});
  OpenThemes();
  EXPECT_EQ(Type(2), "current");
  EXPECT_EQ(Node(Item(2) + "/_Chosen")["text"], "Selected");
  EXPECT_EQ(Type(1), "video");
  EXPECT_EQ(Type(3), "coin");
  Do("tap " + Item(1) + "/_LookAds");  // closed early: nothing
  Do("wait 8");
  EXPECT_EQ(Int("Theme_1"), 0);
  EXPECT_EQ(Type(2), "current");
  Do("ads rewarded ready");
  Do("ads outcome watched");
  Do("wait 2");
  Do("tap " + Item(1) + "/_LookAds");
  Do("wait 8");
  EXPECT_EQ(Int("Theme_1"), 1);
  EXPECT_EQ(Int("_ThemeID"), 1);
  EXPECT_EQ(Type(1), "current");
  EXPECT_EQ(Type(2), "choose");  // the free theme stays choosable
  Do("tap " + Item(2) + "/_Choose");
  EXPECT_EQ(Int("_ThemeID"), 2);
  EXPECT_EQ(Type(1), "choose");
}

TEST_F(ThemePageTest, ACoinThemeWithTooFewCoinsOpensTheFreeCoinsAndWithEnoughIsBoughtAtTheTap) {
  Home({"QlCoin=int:1999"});
  Recorder free{MsgID::OpenFreeCoins};
  OpenThemes();
  Do("tap " + Item(3) + "/_UseCoin");
  EXPECT_EQ(free.Count(MsgID::OpenFreeCoins), 1);
  EXPECT_EQ(Int("Theme_3"), 0);
  EXPECT_EQ(Int("QlCoin"), 1999);
  Do("store set QlCoin int 2500");
  Do("wait 1.5");  // the store's flush
  Do("relaunch");
  PastSplash();
  OpenThemes();
  Do("tap " + Item(3) + "/_UseCoin");
  EXPECT_EQ(Int("QlCoin"), 500);
  EXPECT_EQ(Int("Theme_3"), 1);
  EXPECT_EQ(Type(3), "current");
  Do("relaunch");  // stored at the tap: a kill keeps the theme and the payment
  PastSplash();
  EXPECT_EQ(Int("QlCoin"), 500);
  EXPECT_EQ(Int("_ThemeID"), 3);
}

}  // namespace
