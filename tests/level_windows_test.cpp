// Windows over a running level: the shop opened from the level and the ways back to the level as it
// was, the clock held while any window is in front of the level or the app is in the background,
// the shop's texts following a language change, and a level that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board_fixtures.h"
#include "frame/lang_mgr.h"

namespace {

// A 5 x 3 level of sixty seconds whose top row is one colour (a path of three at cells 0 1 2) and
// whose other rows hold no path of three.
const std::string kTimed =
    "mode 0\nsize 5/3\nlimit 1/60\ncolor x 4\nstar 0/0/1000000\nother 3\n"
    "10,1 10,1 10,1 10,1 10,1\n"
    "10,2 10,3 10,4 10,2 10,3\n"
    "10,3 10,4 10,2 10,3 10,4\n";

class LevelWindowsTest : public DriverFixture {
 protected:
  // Level 1 is `level`; the level (if it can be read) has started and takes paths. No rewarded
  // advert is ready, so nothing offers the free coins by itself.
  void Begin(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> options{"--overlay", (dir.path() / "overlay").string()};
    options.insert(options.end(), extra.begin(), extra.end());
    ASSERT_NO_FATAL_FAILURE(Start(options));
    Do("ads rewarded empty");
    PastSplash();
  }
  void PlayTimed() {
    dir.Write("overlay/cfg/dadad_levels/1", kTimed);
    ASSERT_NO_FATAL_FAILURE(Begin());
    PastIntro();
    Do("drag 0 1 2");  // 300 points; the first touch starts the clock
    Do("wait 2.5");
    ASSERT_EQ(Do("level")["cur_time"], 58);
  }
  std::vector<std::string> Windows() {
    const Json open = Do("windows");
    std::vector<std::string> names;
    for (const Json& w : open["windows"]) names.push_back(w["name"]);
    return names;
  }
  int Int(const std::string& line) { return Do("send " + line)["result"]["int"].get<int>(); }
  Json Node(const std::string& path) { return Do("ui " + path + " 0")["node"]; }
};

// The coin button's "+" opens the shop over the level. Its levels tab and the back key both close
// it, and the level is in front again as it was left: the same board, moves, score and seconds (the
// clock held meanwhile), no intro again and no life spent.
TEST_F(LevelWindowsTest, TheShopFromALevelGoesBackToTheLevelAsItWasLeft) {
  struct Case {
    const char* way;
    const char* command;
  };
  for (const Case& c :
       {Case{"the levels tab", "tap /ShopWnd/_Menu/_Tab0"}, Case{"the back key", "key back"}}) {
    SCOPED_TRACE(c.way);
    PlayTimed();
    const Json before = Do("level");
    Do("tap /DadadWnd/_CoinBtn");
    Do("wait 0.5");
    ASSERT_EQ(Windows(), (std::vector<std::string>{"DadadWnd", "ShopWnd"}));
    Do("wait 3");
    Do(c.command);
    Do("wait 0.8");  // the shop leaves; then the held second drops
    EXPECT_EQ(Windows(), std::vector<std::string>{"DadadWnd"});
    const Json after = Do("level");
    EXPECT_EQ(after["colors"], before["colors"]);
    EXPECT_EQ(after["cur_score"], 300);
    EXPECT_EQ(after["cur_step"], before["cur_step"]);
    EXPECT_EQ(after["cur_time"], 57);
    EXPECT_TRUE(after["start"].get<bool>());
    EXPECT_FALSE(Node("/DadadWnd/_Target")["shown"].get<bool>());  // the goal intro did not play again
    EXPECT_EQ(Int("GetHeart"), 5);
    EXPECT_TRUE(Do("send DadadExit")["result"]["bool"].get<bool>());
    session.reset();
  }
}

// Whatever stands in front of the level, and an app without the focus, hold its seconds; the
// milliseconds gathered meanwhile drop one second on the first frame after.
TEST_F(LevelWindowsTest, TheClockRunsOnlyWhileTheLevelIsInFrontAndTheAppHasTheFocus) {
  struct Case {
    const char* over;
    const char* open;
    const char* close;
  };
  for (const Case& c :
       {Case{"the shop", "tap /DadadWnd/_CoinBtn", "key back"},
        Case{"the free coins", "send OpenFreeCoins", "key back"},
        Case{"the tool offer", "send OpenDadadPropsWnd 5", "key back"},
        Case{"the lives", "send OpenDadadHeart", "key back"},
        Case{"the settings", "send OpenSettingWnd", "key back"},
        Case{"the app in the background", "lifecycle focus-lost", "lifecycle focus-gained"}}) {
    SCOPED_TRACE(c.over);
    PlayTimed();
    Do(c.open);
    Do("wait 10");
    EXPECT_EQ(Do("level")["cur_time"], 58);
    Do(c.close);
    Do("wait 0.8");
    EXPECT_EQ(Windows(), std::vector<std::string>{"DadadWnd"});
    EXPECT_EQ(Do("level")["cur_time"], 57);
    session.reset();
  }
}

// An open shop sets its own texts again in the new language, as the package's texts do.
// A shop opened over a level whose game window closes meanwhile (the menu, opened over the level
// from the lives window, closes it) has no level to go back to: its levels tab and the back key
// behave as on the home pages (the tab opens the menu, the back key asks whether to quit), never
// leaving an empty screen.
TEST_F(LevelWindowsTest, TheShopOverALevelThatClosedMeanwhileLeavesForTheMenu) {
  struct Case {
    const char* leave;
    const char* opens;
  };
  for (const Case& c : {Case{"tap /ShopWnd/_Menu/_Tab0", "_MenuWnd"}, Case{"key back", "_ExitWnd"}}) {
    SCOPED_TRACE(c.leave);
    PlayTimed();
    Do("tap /DadadWnd/_CoinBtn");
    Do("wait 0.5");
    Do("send DadadClose");
    Do("wait 1");
    ASSERT_EQ(Windows(), (std::vector<std::string>{"ShopWnd"}));
    Do(c.leave);
    Do("wait 1");
    const std::vector<std::string> open = Windows();
    EXPECT_NE(std::find(open.begin(), open.end(), c.opens), open.end());
  }
}

TEST_F(LevelWindowsTest, AnOpenShopFollowsALanguageChange) {
  PlayTimed();
  Do("tap /DadadWnd/_CoinBtn");
  Do("wait 0.5");
  const std::string item = "/ShopWnd/_Shop/_ShopItemAds/";
  EXPECT_EQ(Node(item + "_Btn")["text"], "Free");
  LangMgr::SetLanguage("German");
  EXPECT_EQ(Node(item + "_Btn")["text"], "Gratis");
  EXPECT_EQ(Node(item + "_DescLab")["text"], "Sieh dir eine Werbung an\nfür Gratis-Münzen");
}

// A level the reader refuses, or one that is missing, is not laid out: the player hears why and is
// back on the menu, with no life spent, no play counted and the progress as it was.
TEST_F(LevelWindowsTest, AnUnreadableLevelTakesThePlayerBackToTheMenuWithNothingLost) {
  struct Case {
    const char* what;
    int level;
    const char* text;       // the level's text; null: there is no such level
    bool fromAPlayedLevel;  // it is the next level after level 1, as the win window goes on
  };
  for (const Case& c : {Case{"a text the reader refuses", 3, "mode 0\nsize x/4\n", false},
                        Case{"an empty text", 3, "", false}, Case{"a missing level", 0, nullptr, false},
                        Case{"the next level, refused", 4, "mode 0\nsize 5/x\n", true}}) {
    SCOPED_TRACE(c.what);
    const std::string level = std::to_string(c.level);
    dir.Write("overlay/cfg/dadad_levels/1", kTimed);
    if (c.text) dir.Write("overlay/cfg/dadad_levels/" + level, c.text);
    std::vector<std::string> progress{"--pref", "_DADAD_MAX_LEVEL=int:4"};
    if (!c.fromAPlayedLevel) progress.insert(progress.end(), {"--pref", "_DADAD_LEVEL=int:" + level});
    ASSERT_NO_FATAL_FAILURE(Begin(progress));
    Watch plays(MsgID::CompleteTask);
    if (c.fromAPlayedLevel) {
      PastIntro();
      Do("store set _DADAD_LEVEL int " + level);
      Do("send DadadRestart");
    }
    Do("wait 1");
    EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
    EXPECT_FALSE(Do("send DadadExit")["result"]["bool"].get<bool>());
    EXPECT_EQ(Node("/TipText/title")["text"], "This level could not be loaded");
    EXPECT_EQ(Int("GetHeart"), 5);
    EXPECT_EQ(Do("store get _DADAD_MAX_LEVEL int")["value"], 4);
    EXPECT_EQ(plays.opened, 0);
    session.reset();
  }
}

}  // namespace

// A window that is open and shown again (its opening message sent once more) comes to the front
// of the open list as its view comes to the front of the screen: the list's top window is the
// one drawn on top, which takes the back key and the touches.
TEST_F(LevelWindowsTest, AWindowShownAgainComesToTheFrontOfTheOpenList) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  Do("send OpenShop");
  Do("wait 1");
  Do("send OpenSettingWnd");
  Do("wait 1");
  Do("send OpenShop");
  Do("wait 1");
  const Json open = Do("windows")["windows"];
  ASSERT_FALSE(open.empty());
  EXPECT_EQ(open.back()["name"], "ShopWnd") << open.dump();
  Do("key back");  // the shop, on top, closes: the settings stay
  Do("wait 1");
  EXPECT_EQ(Windows(), (std::vector<std::string>{"DadadWnd", "Settings"}));
}
