// The home screen end to end: the menu on every later start, the level map, the play button, the
// tab bar, the back key and the meters of the reward buttons.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "frame/lang_mgr.h"
#include "frame/msg_bus.h"
#include "home_fixture.h"
#include "toolkit/ui_button.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_text.h"
#include "ui/menu_tab_bar.h"

namespace {

class MenuTest : public HomeTest {
 protected:
  // The alive map button that shows `level`, or null JSON when its row is not alive.
  Json LevelButton(int level) {
    const Json list = Do("ui /_MenuWnd/_Lv/_List 2")["node"];
    for (const Json& row : list["children"])
      for (const Json& btn : row["children"])
        if (btn.value("text", "") == std::to_string(level)) return btn;
    return nullptr;
  }
  // Whether `level`'s button lies inside the map's window.
  bool InView(int level) {
    const Json list = Node("/_MenuWnd/_Lv/_List");
    const Json btn = LevelButton(level);
    if (btn.is_null()) return false;
    const double top = list["y"], bottom = top + list["h"].get<double>();
    return btn["y"].get<double>() >= top && btn["y"].get<double>() + btn["h"].get<double>() <= bottom;
  }
  static std::string MapButton(int level) {
    const int row = 1249 - (level - 1) / 4;
    const int col = (level - 1) % 4 + 1;
    return "/_MenuWnd/_Lv/_List/[" + std::to_string(row) + "]/_Btn" + std::to_string(col);
  }
};

TEST_F(MenuTest, EveryLaterStartLandsOnTheMapScrolledToTheCurrentLevel) {
  struct Case {
    const char* name;
    int cur, max;
    int shownCur;  // the level the map marks as current
  };
  const Case cases[] = {
      {"level 1: the last row", 1, 1, 1},
      {"level 4 stands in the last row too", 4, 4, 4},
      {"level 5 opens the row above", 5, 9, 5},
      {"level 5000: the top row", 5000, 5000, 5000},
      {"a stored level 0 opens on level 1", 0, 0, 1},
      {"a stored level past the map marks its last level", 7000, 9000, 5000},
      {"a current level above the highest counts as reached", 30, 12, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Home({"_DADAD_LEVEL=int:" + std::to_string(c.cur), "_DADAD_MAX_LEVEL=int:" + std::to_string(c.max)});
    EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
    EXPECT_TRUE(InView(c.shownCur));
    const Json btn = LevelButton(c.shownCur);
    ASSERT_FALSE(btn.is_null());
    EXPECT_EQ(btn["controllers"]["_Status"], "current");
    const Json list = Node("/_MenuWnd/_Lv/_List");
    // Scrolling the whole map keeps only the rows in view alive.
    EXPECT_LE(Do("ui /_MenuWnd/_Lv/_List 1")["node"]["children"].size(), 30u);
    EXPECT_GE(Int("_DADAD_LEVEL"), 1);
    Do("quit");
  }
}

TEST_F(MenuTest, TheMapShowsStarsUnderPlayedLevelsAndLocksTheRest) {
  Home({"_DADAD_LEVEL=int:3", "_DADAD_MAX_LEVEL=int:6",
        R"(DADAD_LEVELS_STAR=str:{"keys":[1,2,6,-4,9000],"values":[3,1,7,2,2]})"});
  struct Case {
    int level;
    const char *status, *stars;
  };
  // A damaged star count shows at most three; entries of levels that do not exist change nothing.
  for (const Case& c : {Case{1, "open", "3"}, Case{2, "open", "1"}, Case{3, "current", "0"},
                        Case{6, "open", "3"}, Case{7, "locked", "0"}}) {
    SCOPED_TRACE(c.level);
    const Json btn = Node(MapButton(c.level));
    EXPECT_EQ(btn["text"], std::to_string(c.level));
    EXPECT_EQ(btn["controllers"]["_Status"], c.status);
    EXPECT_EQ(btn["controllers"]["_Star"], c.stars);
  }
}

TEST_F(MenuTest, ADamagedStarTableKeepsEveryEntryThatReadsAndEveryDamagedTextAside) {
  const std::string first = R"({"keys":[1,2,2,3,"x"],"values":[3,1,2,2,3]})";
  Home({"_DADAD_MAX_LEVEL=int:6", "DADAD_LEVELS_STAR=str:" + first});
  // Level 2 is given twice: it keeps its best; the pair whose key is no number is left out.
  for (const auto& [level, stars] :
       std::vector<std::pair<int, const char*>>{{1, "3"}, {2, "2"}, {3, "2"}, {4, "0"}})
    EXPECT_EQ(Node(MapButton(level))["controllers"]["_Star"], stars) << level;
  auto stored = [](const std::string& key) {
    return engine::Engine::Inst().store().GetString(key).value_or("");
  };
  EXPECT_EQ(stored("DADAD_LEVELS_STAR"), R"({"keys":[1,2,3],"values":[3,2,2]})");  // whole again, at once
  EXPECT_EQ(stored("DADAD_LEVELS_STAR_DAMAGED"), first);

  // A second damage keeps its own copy beside the first.
  const std::string second = R"({"keys":[1,4,4],"values":[3,1,3]})";
  Do("store set DADAD_LEVELS_STAR str " + Json(second).dump());
  Do("wait 1.5");
  Do("relaunch");
  PastSplash();
  EXPECT_EQ(Node(MapButton(4))["controllers"]["_Star"], "3");
  EXPECT_EQ(stored("DADAD_LEVELS_STAR_DAMAGED"), first);
  EXPECT_EQ(stored("DADAD_LEVELS_STAR_DAMAGED2"), second);
  EXPECT_EQ(stored("DADAD_LEVELS_STAR"), R"({"keys":[1,4],"values":[3,3]})");
}

TEST_F(MenuTest, ALockedLevelStaysLockedAndSaysWhichLevelOpensItAndAReachedOneStartsIt) {
  Home({"_DADAD_LEVEL=int:3", "_DADAD_MAX_LEVEL=int:5"});
  Do("played");
  Do("tap " + MapButton(8));
  const Json tip = Node("/TipText");
  EXPECT_TRUE(tip["shown"].get<bool>());
  EXPECT_EQ(tip["text"], "Complete level 7 to unlock it");
  EXPECT_EQ(Do("played")["sounds"], Json::array({"通用-点击（界面）"}));
  Do("wait 1");
  EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
  EXPECT_EQ(Int("_DADAD_LEVEL"), 3);
  Do("tap " + MapButton(2));
  Do("wait 1");
  EXPECT_EQ(Top(), "DadadWnd");
  EXPECT_EQ(Do("level")["lv"], 2);
  EXPECT_EQ(Int("_DADAD_LEVEL"), 2);
}

TEST_F(MenuTest, PlayStartsTheCurrentLevelAndTheLevelsRoadReturnsToTheMenu) {
  Home({"_DADAD_LEVEL=int:3", "_DADAD_MAX_LEVEL=int:5"});
  Do("tap " + MapButton(8));  // locked: the current level stays
  EXPECT_EQ(Node("/_MenuWnd/_Lv/_Play")["text"], "Level 3");
  Do("tap /_MenuWnd/_Lv/_Play");
  Do("wait 1");
  EXPECT_EQ(Windows(), std::vector<std::string>{"DadadWnd"});
  EXPECT_EQ(Do("level")["lv"], 3);
  // Home from the win, fail or pause window: the menu, then the level closes behind it.
  Do("send OpenMenuWnd");
  Do("send DadadClose");
  Do("wait 1");
  EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
  EXPECT_TRUE(InView(3));
}

TEST_F(MenuTest, WithoutALifeTheLivesWindowOpensAndTheMenuStays) {
  Home({"_DADAD_LEVEL=int:3", "_DADAD_MAX_LEVEL=int:5"});
  Recorder lives{MsgID::GetHeart, MsgID::OpenDadadHeart, MsgID::OpenDadadWnd};
  lives.hearts = 0;
  Do("tap " + MapButton(2));
  Do("wait 1");
  EXPECT_EQ(lives.Count(MsgID::OpenDadadHeart), 1);
  EXPECT_EQ(lives.Count(MsgID::OpenDadadWnd), 0);
  EXPECT_EQ(Windows(), (std::vector<std::string>{"_MenuWnd", "_HeartWnd"}));
  EXPECT_EQ(Int("_DADAD_LEVEL"), 2);  // the tapped level is now the one to play
  EXPECT_EQ(LevelButton(2)["controllers"]["_Status"], "current");
}

TEST_F(MenuTest, ATabClosesTheMenuAfterAMomentAndOpensItsPage) {
  Home();
  Recorder shop{MsgID::OpenShop};
  Do("wait 0.5");  // the tab of a page that came to exist takes touches at the next refresh
  Do("tap /_MenuWnd/_Menu/_Tab1");
  Do("wait 0.1");
  EXPECT_FALSE(TryTap("/_MenuWnd/_Lv/_Play"));  // the menu takes no touch while it leaves
  Do("wait 0.5");                               // 0.3 s, then its exit animation
  EXPECT_EQ(Windows(), std::vector<std::string>{"ShopWnd"});
  EXPECT_EQ(shop.Count(MsgID::OpenShop), 1);
  // The level tab of the shop brings the menu back.
  Do("wait 0.5");
  Do("tap /ShopWnd/_Menu/_Tab0");
  Do("wait 1");
  // Left without its advert coins while an advert is ready, the shop offers the free coins.
  EXPECT_EQ(Windows(), (std::vector<std::string>{"_MenuWnd", "FreeCoinsWnd"}));
  Do("key back");
  Do("wait 1");
  EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
  // The coin button of the menu chooses the shop tab.
  Do("tap /_MenuWnd/_CoinBtn");
  Do("wait 1");
  EXPECT_EQ(shop.Count(MsgID::OpenShop), 2);
}

// The menu's view has one entry animation ("left_in") and its exit ("right_out"): it slides in from
// the left when it opens and out to the right when it leaves.
TEST_F(MenuTest, TheMenuSlidesInFromTheLeftAndLeavesToTheRight) {
  Home();
  Do("wait 1");
  Do("send OpenMenuWnd");  // open again: its entry plays again
  Do("frames 3");
  EXPECT_LT(Node("/_MenuWnd")["x"].get<double>(), -100);
  Do("wait 1");
  EXPECT_EQ(Node("/_MenuWnd")["x"].get<double>(), 0);
  Do("tap /_MenuWnd/_Lv/_Play");
  Do("frames 5");
  EXPECT_GT(Node("/_MenuWnd")["x"].get<double>(), 20);
  Do("wait 1");
  EXPECT_EQ(Top(), "DadadWnd");
}

// The game opens every page of the bar, so the bar is built here beside a bus that opens only some
// pages (a build without the others): the tabs of the pages nothing opens are dimmed and take no
// touch, and a tap on one changes nothing.
class MenuTabBarTest : public EngineTest {};

TEST_F(MenuTabBarTest, ATabWhosePageDoesNotExistYetIsDimmedAndKeepsThePage) {
  StartEngine();
  MsgBus bus;
  Recorder pages{MsgID::OpenShop, MsgID::OpenTheme};
  auto stage = eng().CreateObject("Stage").AddComponent<toolkit::Stage>();
  stage->root().SetContentScale(1, 720, 1280);
  auto menu = toolkit::UiComponent::Create();
  menu->SetSize(720, 130);
  menu->AddController(std::make_unique<toolkit::Controller>(
      "_Status", std::vector<std::string>{"levels", "shop", "themes", "tasks", "leaderboard"}));
  for (int i = 0; i < MenuTabBar::Count; ++i) {
    auto tab = toolkit::UiButton::Create();
    tab->name = "_Tab" + std::to_string(i);
    tab->SetXY(144.0f * i, 0);
    tab->SetSize(144, 120);
    menu->AddChild(tab);
  }
  stage->root().AddChild(menu);
  MenuTabBar bar;
  std::vector<int> changes;
  ASSERT_TRUE(bar.Bind(menu.get(), MenuTabBar::Levels, [&](int page) { changes.push_back(page); }));
  bar.RefreshTabs();
  for (int page : {MenuTabBar::Shop, MenuTabBar::Themes}) {
    EXPECT_FALSE(menu->GetChild("_Tab" + std::to_string(page))->grayed()) << page;
    EXPECT_TRUE(menu->GetChild("_Tab" + std::to_string(page))->touchable()) << page;
  }
  for (int page : {MenuTabBar::Tasks, MenuTabBar::Leaderboard}) {
    EXPECT_TRUE(menu->GetChild("_Tab" + std::to_string(page))->grayed()) << page;
    EXPECT_FALSE(menu->GetChild("_Tab" + std::to_string(page))->touchable()) << page;
  }
  auto tap = [&](float x) {
    stage->root().TouchBegin({x, 60}, 0);
    stage->root().TouchEnd({x, 60}, 0);
  };
  tap(144 * 4 + 72);  // the leaderboard's tab
  EXPECT_EQ(bar.page(), MenuTabBar::Levels);
  EXPECT_TRUE(changes.empty());
  tap(144 + 72);  // the shop's
  EXPECT_EQ(bar.page(), MenuTabBar::Shop);
  EXPECT_EQ(changes, std::vector<int>{MenuTabBar::Shop});
}

TEST_F(MenuTest, TheBackKeyClosesARewardWindowAndOnTheMenuAsksTheExitWindow) {
  Home();
  Recorder exit{MsgID::OpenExitWnd};
  // A reward window on top closes on the key first.
  Do("send OpenPigWnd");
  Do("wait 1");
  Do("key back");
  Do("wait 1");
  EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
  EXPECT_EQ(exit.Count(MsgID::OpenExitWnd), 0);
  Do("key back");
  EXPECT_EQ(exit.Count(MsgID::OpenExitWnd), 1);
  EXPECT_EQ(Windows(), (std::vector<std::string>{"_MenuWnd", "_ExitWnd"}));
}

TEST_F(MenuTest, TheRewardButtonsShowTheirMetersAndOpenTheirWindows) {
  struct Case {
    const char* name;
    int lv, pig, star;
    const char *lvPage, *pigPage, *starPage;
    int lvStored;
  };
  const Case cases[] = {
      {"empty", 0, 0, 0, "wait", "wait", "wait", 0},
      {"the bank at 599 waits", 40, 599, 99, "wait", "wait", "wait", 40},
      {"the bank at 600 is ready", 100, 600, 100, "ready", "ready", "ready", 100},
      {"a chest past full reads full and is stored so", 115, 845, 300, "ready", "ready", "ready", 100},
      {"a damaged negative meter reads empty", -20, -5, -1, "wait", "wait", "wait", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Home({"_Lv=int:" + std::to_string(c.lv), "_Pig=int:" + std::to_string(c.pig),
          "_Star=int:" + std::to_string(c.star)});
    EXPECT_EQ(Node("/_MenuWnd/_Lv/_LvBox")["controllers"]["_Status"], c.lvPage);
    EXPECT_EQ(Node("/_MenuWnd/_Lv/_Pig")["controllers"]["_Status"], c.pigPage);
    EXPECT_EQ(Node("/_MenuWnd/_Lv/_StarBox")["controllers"]["_Status"], c.starPage);
    EXPECT_EQ(Node("/_MenuWnd/_Lv/_LvBox/_Bar")["value"], std::min(std::max(c.lv, 0), 100));
    EXPECT_EQ(Int("_Lv"), c.lvStored);
    Do("quit");
  }
  Home();
  // The online gift waits ten minutes from the menu's first showing.
  EXPECT_EQ(Node("/_MenuWnd/_Lv/_Gift")["controllers"]["_Status"], "wait");
  // Its clock: ten minutes, or a second or two less.
  auto digit = [this](int i) {
    const std::string icon = Node("/_MenuWnd/_Lv/_Gift/_T" + std::to_string(i))["icon"];
    return icon.back() - '0';
  };
  const int left = (digit(0) * 10 + digit(1)) * 60 + digit(2) * 10 + digit(3);
  EXPECT_TRUE(left <= 600 && left >= 597) << left;
  // Ten minutes with a touch now and then on an empty spot of the map (four minutes without one
  // would dim the phone and bring up the stop window).
  for (int minute = 0; minute < 10; ++minute) {
    Do("frames 6 10000");
    Do("down 20 700");
    Do("up 20 700");
  }
  Do("wait 1");
  EXPECT_EQ(Node("/_MenuWnd/_Lv/_Gift")["controllers"]["_Status"], "ready");
  EXPECT_EQ(Node("/_MenuWnd/_Lv/_Gift")["text"], "Claim");
  for (const auto& [btn, wnd] : {std::pair{"_Pig", "_PigWnd"}, std::pair{"_Gift", "_GiftWnd"},
                                 std::pair{"_LvBox", "_GiftWnd"}, std::pair{"_StarBox", "_GiftWnd"}}) {
    SCOPED_TRACE(btn);
    Do(std::string("tap /_MenuWnd/_Lv/") + btn);
    Do("wait 1");
    EXPECT_EQ(Windows(), (std::vector<std::string>{"_MenuWnd", wnd}));
    Do(std::string("tap /") + wnd + "/_BtmPanel/_CloseBtn");
    Do("wait 1");
  }
}

TEST_F(MenuTest, TheSignInOpensByItselfTwoSecondsAfterTheMenuOnADayWithoutOne) {
  ASSERT_NO_FATAL_FAILURE(Start({"--pref", "_ONCE_LOAD=int:1"}));
  for (int frame = 0; frame < 400 && Windows() != std::vector<std::string>{"_MenuWnd"}; ++frame)
    Do("frames 1");
  Do("wait 1.9");
  EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
  Do("wait 0.2");
  EXPECT_EQ(Windows(), (std::vector<std::string>{"_MenuWnd", "SignWnd"}));
  Do("quit");
  Home();
  Do("wait 3");
  EXPECT_EQ(Windows(), std::vector<std::string>{"_MenuWnd"});
  // Midnight on the menu brings the new day's sign-in.
  Do("clock +43200");
  Do("wait 0.6");
  EXPECT_EQ(Windows(), (std::vector<std::string>{"_MenuWnd", "SignWnd"}));
}

// The menu's top bar carries the game's name and mark between the lives and the settings buttons,
// clear of both, in every language: mirrored with the bar in Arabic, the name itself never
// translated and never shrunk below nine tenths of its size.
TEST_F(MenuTest, TheTopBarShowsTheGamesNameAndMarkInEveryLanguage) {
  for (const LangMgr::Language& lang : LangMgr::Languages()) {
    SCOPED_TRACE(lang.key);
    Home({}, true, {}, {"--lang", std::string(lang.key)});
    const Json name = Node("/_MenuWnd/_Logo/name"), mark = Node("/_MenuWnd/_Logo/mark");
    EXPECT_EQ(name["text"], "Pelmora");
    EXPECT_TRUE(name["shown"].get<bool>());
    EXPECT_TRUE(mark["shown"].get<bool>());
    EXPECT_EQ(mark["icon"], "ui://Dadad/logo_mark");
    EXPECT_LT(mark["x"].get<double>(), name["x"].get<double>());  // the mark before the name, as drawn
    const Json logo = Node("/_MenuWnd/_Logo");
    for (const char* neighbour : {"/_MenuWnd/_HeartBtn", "/_MenuWnd/_Setting"}) {
      const Json n = Node(neighbour);
      const bool apart = logo["x"].get<double>() + logo["w"].get<double>() <= n["x"].get<double>() + 0.5 ||
                         n["x"].get<double>() + n["w"].get<double>() <= logo["x"].get<double>() + 0.5;
      EXPECT_TRUE(apart) << neighbour;
    }
    auto* logoView = dynamic_cast<toolkit::UiComponent*>(toolkit::UiRoot::Inst()->FindDescendant("_Logo"));
    ASSERT_NE(logoView, nullptr);
    auto* text = logoView->GetChildAs<toolkit::UiText>("name");
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->ShrinkScale(), 0.9f);
    session.reset();
  }
}

}  // namespace
