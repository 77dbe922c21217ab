// The pause window, the exit window and the back key, played under the driver.
#include <gtest/gtest.h>

#include "board_fixtures.h"
#include "driver_fixture.h"
#include "frame/game_core_mgr.h"
#include "frame/msg_handler.h"

namespace {

// The menu as this test answers it (the build may have none): the pause window's way home is
// what is checked.
class MenuSide : public MsgHandlerBase {
 public:
  MenuSide() {
    Listen(MsgID::OpenMenuWnd, [this](IMsg*) -> IMsgResult* {
      ++menu;
      return MsgRstInt::One();
    });
  }
  int menu = 0;
};

class PauseTest : public DriverFixture {
 protected:
  void Play(const std::vector<std::string>& extra = {}) {
    ASSERT_NO_FATAL_FAILURE(Start(extra));
    PastSplash();
    Do("wait 1");
  }
  std::vector<std::string> Windows() {
    std::vector<std::string> names;
    const Json answer = Do("windows");
    for (const Json& w : answer["windows"]) names.push_back(w["name"].get<std::string>());
    return names;
  }
  bool Open(const std::string& name) {
    const auto names = Windows();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  bool Playing() { return GameCoreMgr::IsPlaying(); }
};

TEST_F(PauseTest, EveryWayOutOfThePauseDoesWhatItSays) {
  struct Case {
    const char* name;
    const char* button;
    int lives;
    bool confirm;
    const char* asked;  // the confirmation's text, or "" when none is asked
    int used;           // lives taken
    int menu;           // menus opened
    bool levelOpen;     // the game window is still open
    bool playing;       // the level runs again
  };
  const Case cases[] = {
      {"resume", "_Continue", 5, false, "", 0, 0, true, true},
      {"restart with unlimited lives", "_Replay", -1, false, "", 0, 0, true, true},
      {"home with unlimited lives", "_Menu", -1, false, "", 0, 1, false, false},
      {"restart confirmed", "_Replay", 3, true, "Replay this level?", 1, 0, true, true},
      {"restart refused", "_Replay", 3, false, "Replay this level?", 0, 0, true, true},
      {"home confirmed", "_Menu", 3, true, "Leave this level?", 1, 1, false, false},
      {"home refused", "_Menu", 3, false, "Leave this level?", 0, 0, true, true},
      {"the close button resumes", "_BtmPanel/_CloseBtn", 3, false, "", 0, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // -1: an unlimited period runs (lives are not counted then). The cases share one store: each
    // sets the lives it starts with and ends any period an earlier case began.
    Play({"--pref", "_HeartCount=int:" + std::to_string(c.lives < 0 ? 5 : c.lives), "--pref",
          "_UnlimitTime=int:0"});
    if (c.lives < 0) Do("send DadadUnlimit");
    MenuSide side;
    const int before = Do("send GetHeart")["result"]["int"].get<int>();
    Do("tap /DadadWnd/_Tool/_Pause");
    Do("wait 1");  // the window slides in
    ASSERT_TRUE(Open("_PauseWnd"));
    EXPECT_FALSE(Playing());
    Do(std::string("tap /_PauseWnd/") + c.button);
    Do("wait 1");  // the exit animation, then the interstitial's turn
    EXPECT_FALSE(Open("_PauseWnd"));
    EXPECT_EQ(Open("DadadExitWnd"), *c.asked != 0);
    if (*c.asked) {
      EXPECT_EQ(Do("ui /DadadExitWnd/_BtmPanel/title 0")["node"]["text"], c.asked);
      Do(c.confirm ? "tap /DadadExitWnd/_Quit" : "tap /DadadExitWnd/_Continue");
      Do("wait 1");
      EXPECT_FALSE(Open("DadadExitWnd"));
    }
    EXPECT_EQ(before - Do("send GetHeart")["result"]["int"].get<int>(), c.used);
    EXPECT_EQ(side.menu, c.menu);
    EXPECT_EQ(Open("DadadWnd"), c.levelOpen);
    EXPECT_EQ(Playing(), c.playing);
    session.reset();
  }
}

TEST_F(PauseTest, TheSwitchesShowAndChangeSoundMusicAndVibration) {
  Play({"--pref", "_SoundValue=int:0", "--pref", "OpenVibrator=int:0"});
  Do("tap /DadadWnd/_Tool/_Pause");
  Do("wait 1");
  struct Case {
    const char* button;
    const char* key;
    bool before;
  };
  for (const Case& c : {Case{"_Sound", "_SoundValue", false}, Case{"_Music", "_BgSoundValue", true},
                        Case{"_Vib", "OpenVibrator", false}}) {
    SCOPED_TRACE(c.button);
    const std::string path = std::string("/_PauseWnd/") + c.button;
    EXPECT_EQ(Do("ui " + path + " 0")["node"]["selected"].get<bool>(), c.before);
    Do("tap " + path);
    EXPECT_EQ(Do("ui " + path + " 0")["node"]["selected"].get<bool>(), !c.before);
    EXPECT_EQ(Do(std::string("store get ") + c.key + " int 1")["value"].get<int>(), c.before ? 0 : 1);
  }
  EXPECT_FALSE(Playing());  // switching changes nothing of the pause
}

TEST_F(PauseTest, TheBackKeyGoesToTheWindowInFrontOrAsksWhetherToQuit) {
  Play();
  // In the level it pauses.
  Do("key back");
  Do("wait 1");
  EXPECT_TRUE(Open("_PauseWnd"));
  EXPECT_FALSE(Playing());
  // On the pause window it resumes.
  Do("key back");
  Do("wait 1");
  EXPECT_FALSE(Open("_PauseWnd"));
  EXPECT_TRUE(Playing());
  // The settings close on it, the language window first.
  Do("tap /DadadWnd/_Setting");
  Do("wait 1");
  Do("tap /Settings/_Language");
  Do("wait 1");
  Do("key back");
  Do("wait 1");
  EXPECT_FALSE(Open("SetLanguage"));
  EXPECT_TRUE(Open("Settings"));
  Do("key back");
  Do("wait 1");
  EXPECT_FALSE(Open("Settings"));
  EXPECT_TRUE(Playing());
  // A window with a close button in its bottom panel closes on it.
  Do("send OpenStopWnd");
  Do("wait 1");
  Do("key back");
  Do("wait 1");
  EXPECT_FALSE(Open("StopWnd"));
  // With no window to take it, the exit window asks; the back key closes the question again.
  Do("send DadadClose");
  Do("wait 1");
  ASSERT_TRUE(Windows().empty());
  Do("key back");
  Do("wait 1");
  EXPECT_EQ(Windows(), std::vector<std::string>{"_ExitWnd"});
  Do("key back");
  Do("wait 1");
  EXPECT_TRUE(Windows().empty());
  EXPECT_FALSE(session->quitRequested());
}

TEST_F(PauseTest, TheExitWindowQuitsOnlyWhenAskedTo) {
  Play();
  Do("send OpenExitWnd");
  Do("wait 1");
  Do("tap /_ExitWnd/NOBtn");
  Do("wait 1");
  EXPECT_FALSE(Open("_ExitWnd"));
  EXPECT_FALSE(session->quitRequested());
  // No interstitial is loaded: the advert manager answers false and the app ends at once.
  Do("ads interstitial empty");
  Do("send OpenExitWnd");
  Do("wait 1");
  Do("tap /_ExitWnd/OKBtn");
  Do("wait 1");
  EXPECT_TRUE(session->quitRequested());
}

class PausedClockTest : public BoardTest {};

// A paused timed level keeps its seconds: the clock runs before the pause and after it, not during.
TEST_F(PausedClockTest, ThePauseHoldsTheClockOfATimedLevel) {
  Play(
      "mode 0\nsize 6/4\nlimit 1/60\ncolor x 4\nstar 0/0/1000000\nother 3\n"
      "10,1 10,1 10,1 10,2 10,3 10,4\n10,2 10,3 10,2 10,3 10,2 10,3\n"
      "10,3 10,4 10,3 10,4 10,3 10,4\n10,4 10,2 10,4 10,2 10,4 10,2\n");
  Do("wait 4");      // the goal intro
  Do("drag 0 1 2");  // the first path starts the clock
  Do("wait 3");
  const int running = Level()["cur_time"].get<int>();
  EXPECT_LT(running, 60);
  Do("tap /DadadWnd/_Tool/_Pause");
  Do("wait 10");
  EXPECT_EQ(Level()["cur_time"].get<int>(), running);
  Do("tap /_PauseWnd/_Continue");
  Do("wait 3");
  EXPECT_LT(Level()["cur_time"].get<int>(), running);
}

}  // namespace
