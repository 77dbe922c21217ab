// The road from one level to the next, played under the driver: a record used before starts
// afresh, what a play left waiting (its win, its level-end bonus) never reaches another play, a
// pause holds the level-end bonus, and no level is lost before its first move.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/no_move.h"
#include "board/win.h"
#include "board_fixtures.h"

namespace {

// A 4 x 3 score level of four colours: `limit` "0/moves" or "1/seconds", the three-star score.
std::string Level4x3(const std::string& limit, int star3, const std::string& rows) {
  return "mode 0\nsize 4/3\nlimit " + limit + "\ncolor x 4\nstar 0/0/" + std::to_string(star3) +
         "\nother 3\n" + rows;
}

// The top row's path 0 1 2 is the only one there is.
const std::string kOnePath = "10,1 10,1 10,1 10,2\n10,3 10,4 10,2 10,4\n10,3 10,2 10,4 10,2\n";

// The path 0 1 2 scores 300, and wins the level.
std::string WonByOnePath(const std::string& limit = "0/20") {
  return Level4x3(limit, 300, kOnePath);
}

// Laid out without a move: four dots of colours 1 and 2, two of 3 and 4, no three of one colour
// touching.
std::string WithoutAMove(const std::string& limit) {
  return Level4x3(limit, 30000, "10,1 10,2 10,1 10,2\n10,3 10,4 10,3 10,4\n10,1 10,2 10,1 10,2\n");
}

class LevelFlowTest : public BoardTest {
 protected:
  // Levels 1, 2, ... = `levels`; the game runs to the start of level 1.
  void PlayLevels(const std::vector<std::string>& levels, const std::vector<std::string>& extra = {}) {
    over.reset();  // the watch of a session before goes first
    session.reset();
    for (size_t k = 1; k < levels.size(); ++k)
      dir.Write("overlay/cfg/dadad_levels/" + std::to_string(k + 1), levels[k]);
    Play(levels[0], extra);
    over = std::make_unique<OverWatch>();
  }
  // Runs the game until the win window has opened `times` times, for at most `seconds`.
  bool WaitForWin(int times, double seconds) {
    for (double t = 0; t < seconds && over->opened < times; t += 0.25) Do("wait 0.25");
    return over->opened >= times;
  }
  // Wins the level on screen with the path 0 1 2 and goes on to the next from the win window.
  void WinAndNext() {
    const int before = over->opened;
    Do("drag 0 1 2");
    ASSERT_TRUE(WaitForWin(before + 1, 20));
    Do("wait 2.5");  // the stars light, then the window takes touches
    Do("tap /_DadadOverWnd/_PlayBtn");
    Do("wait 0.5");
  }
  std::string HudText() { return Do("ui /DadadWnd/_Mode/_Txt0 0")["node"]["text"]; }

  std::unique_ptr<OverWatch> over;  // the win window's openings
};

// A record that served a won level is handed out again for the level after next: it starts
// afresh, so its layout is checked (and shuffled), and its clock shows the level's time.
TEST_F(LevelFlowTest, ALevelAfterTwoWinsStartsAfreshShuffledAndWithItsFullTime) {
  PlayLevels({WonByOnePath(), WonByOnePath(), WithoutAMove("1/60")});
  WinAndNext();
  PastIntro();
  WinAndNext();
  ASSERT_EQ(Level()["lv"], 3);
  const Json intro = Level();
  EXPECT_FALSE(intro["is_win"].get<bool>());
  EXPECT_FALSE(intro["begain_touch"].get<bool>());
  EXPECT_EQ(HudText(), "01:00");  // the intro shows the time the level gives
  PastIntro();
  const LvData& lv = *LoadMgr::LvData_();
  EXPECT_TRUE(HasGroupOfThree(lv));
  EXPECT_EQ(lv.CurTime_, 60);
  EXPECT_EQ(HudText(), "01:00");
}

}  // namespace

// Replayed from the pause window within the second and a half before the won level's bonus: the
// replay is a play of its own, neither won nor ended by the win before it.
TEST_F(LevelFlowTest, AReplayJustAfterAWinIsPlayedNotWon) {
  PlayLevels({WonByOnePath()});
  Do("send DadadUnlimit");  // the replay is not asked for
  Do("drag 0 1 2");
  Do("wait 0.3");
  ASSERT_TRUE(LoadMgr::LvData_()->IsWin_);
  Do("tap /DadadWnd/_Tool/_Pause");
  Do("wait 0.5");
  Do("tap /_PauseWnd/_Replay");
  Do("wait 1");
  const Json replay = Level();
  EXPECT_FALSE(replay["is_win"].get<bool>());
  EXPECT_EQ(replay["cur_score"], 0);
  EXPECT_EQ(replay["lv"], 1);
  EXPECT_FALSE(WaitForWin(1, 10));
  EXPECT_EQ(DadadParams::GetStar(1), 3);  // the win stands, recorded as it was won; the replay adds nothing
  EXPECT_TRUE(Level()["start"].get<bool>());
  // The replay is won on its own, once.
  WinAndNext();
  EXPECT_EQ(over->opened, 1);
  EXPECT_EQ(DadadParams::GetStar(1), 3);
}

// Won, then left through the pause before the win window: the level was not given up, so leaving
// asks nothing and costs no life, and the next level stays open.
TEST_F(LevelFlowTest, AWonLevelLeftThroughThePauseCostsNoLife) {
  PlayLevels({WonByOnePath(), WonByOnePath()});
  Watch asked(MsgID::OpenDadadQuit);
  const int lives = Do("send GetHeart")["result"]["int"].get<int>();
  Do("drag 0 1 2");
  Do("wait 0.3");
  ASSERT_TRUE(LoadMgr::LvData_()->IsWin_);
  Do("tap /DadadWnd/_Tool/_Pause");
  Do("wait 0.5");
  Do("tap /_PauseWnd/_Menu");
  Do("wait 2");
  EXPECT_FALSE(OpenBoard());
  EXPECT_EQ(asked.opened, 0);
  EXPECT_EQ(Do("send GetHeart")["result"]["int"].get<int>(), lives);
  EXPECT_EQ(DadadParams::CurLevel_(), 2);
}

// What a win fills (the level chest, the star chest, the piggy bank) is stored with the win: a kill
// during the level-end bonus, before the win window opens, keeps it, and the window adds nothing twice.
TEST_F(LevelFlowTest, AKillDuringTheLevelEndBonusKeepsWhatTheWinFilled) {
  PlayLevels({WonByOnePath()});
  Do("drag 0 1 2");
  Do("wait 0.3");
  ASSERT_TRUE(LoadMgr::LvData_()->IsWin_);
  ASSERT_EQ(over->opened, 0);
  Do("relaunch");
  EXPECT_EQ(Do("store get _Lv int 0")["value"], 5);
  EXPECT_EQ(Do("store get _Star int 0")["value"], 3);
  const int pig = Do("store get _Pig int 0")["value"].get<int>();
  EXPECT_GE(pig, 20);

  // Played to its window, a win fills each once.
  PlayLevels({WonByOnePath()});
  const int lv = Do("store get _Lv int 0")["value"].get<int>();
  const int star = Do("store get _Star int 0")["value"].get<int>();
  Do("drag 0 1 2");
  ASSERT_TRUE(WaitForWin(1, 20));
  Do("wait 1");
  EXPECT_EQ(Do("store get _Lv int 0")["value"].get<int>(), lv + 5);
  EXPECT_EQ(Do("store get _Star int 0")["value"].get<int>(), star + 3);
}

// Paused before the win is announced or in the middle of the level-end bonus, the bonus stands
// still and the win window waits; resumed, the bonus goes on and the window shows the score it made.
TEST_F(LevelFlowTest, APauseHoldsTheLevelEndBonusUntilTheLevelResumes) {
  struct Case {
    const char* name;
    const char* before;  // the wait between the winning path and the pause
    bool running;        // the bonus runs when the pause begins
  };
  for (const Case& c : {Case{"before the win is announced", "wait 0.3", false},
                        Case{"while the moves turn into blasters", "wait 4", true}}) {
    SCOPED_TRACE(c.name);
    PlayLevels({WonByOnePath()});
    DadadCenter* board = OpenBoard();
    Do("drag 0 1 2");
    Do(c.before);
    ASSERT_EQ(board->winer().running(), c.running);
    const int left = board->winer().index();
    Do("tap /DadadWnd/_Tool/_Pause");
    Do("wait 10");
    EXPECT_EQ(over->opened, 0);
    EXPECT_LE(std::abs(left - board->winer().index()), 1);  // a step already due as the pause began
    Do("tap /_PauseWnd/_Continue");
    ASSERT_TRUE(WaitForWin(1, 20));
    Do("wait 0.1");
    const int score = LoadMgr::LvData_()->CurScore_;
    EXPECT_GT(score, 300);                                              // the blasters' clears count
    EXPECT_EQ(Do("ui /_DadadOverWnd/_Score 0")["node"]["max"], score);  // the bar fills to this play's score
    EXPECT_EQ(board->winer().index(), 11);  // 19 moves left: eight of them converted
  }
}

// The goal row shows five goals; a level that asks for six colours flies those five and starts.
TEST_F(LevelFlowTest, ALevelOfSixGoalColoursStartsAfterItsIntro) {
  PlayLevels(
      {"mode 2\nsize 4/3\nlimit 0/20\ncolor x 6\nstar 0/0/900\ngoal x 1/2/3/4/5/6\ncount x 3/3/3/3/3/3\n"
       "10 10 10 10\n10 10 10 10\n10 10 10 10\n"});
  EXPECT_EQ(LoadMgr::LvData_()->Items_.size(), 6u);
  for (int k = 0; k < 5; ++k)
    EXPECT_FALSE(
        Do("ui /DadadWnd/_Mode/_Collect/_Item" + std::to_string(k) + " 0")["node"]["grayed"].get<bool>())
        << k;
}

// A board laid out without a move is never lost before the player's first move: its dots are
// shuffled or take fresh colours while the intro plays, and the level starts with a move.
TEST_F(LevelFlowTest, ALevelIsNeverLostBeforeItsFirstMove) {
  struct Case {
    const char* name;
    std::string level;
    bool move;  // the layout can be given a move
  };
  const Case cases[] = {
      {"four dots of a colour, none touching", WithoutAMove("0/20"), true},
      {"two dots of every colour",
       "mode 0\nsize 4/3\nlimit 0/20\ncolor x 6\nstar 0/0/30000\nother 3\n"
       "10,1 10,2 10,3 10,4\n10,5 10,6 10,1 10,2\n10,3 10,4 10,5 10,6\n",
       true},
      {"dots that boxes keep apart",
       "mode 0\nsize 4/3\nlimit 0/20\ncolor x 2\nstar 0/0/30000\nother 3\n"
       "10,1 14,0 10,1 14,0\n14,0 14,0 14,0 14,0\n10,1 14,0 10,1 14,0\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    over.reset();
    session.reset();
    dir.Write("overlay/cfg/dadad_levels/1", c.level);
    ASSERT_NO_FATAL_FAILURE(Start({"--overlay", (dir.path() / "overlay").string()}));
    FailWatch lost;
    PastSplash();
    PastIntro();
    Do("wait 3");
    EXPECT_EQ(lost.opened, 0);
    EXPECT_EQ(HasGroupOfThree(*LoadMgr::LvData_()), c.move);
    std::string logged;
    const Json played = Do("played");
    for (const Json& log : played["logs"]) logged += log[1].get<std::string>();
    EXPECT_EQ(logged.find("关卡数据错误：第1关") != std::string::npos, !c.move);
    session.reset();
  }
}

// Out of moves and left for the menu before the continue offer comes: the offer never comes.
TEST_F(LevelFlowTest, ALevelLeftBeforeItsContinueOfferMakesNone) {
  PlayLevels({Level4x3("0/1", 30000, kOnePath)});
  Do("send DadadUnlimit");  // the way home is not asked for
  Watch offers(MsgID::OpenDadadContinueWnd);
  Do("drag 0 1 2");
  for (int k = 0; k < 40 && Level()["start"].get<bool>(); ++k) Do("wait 0.1");
  ASSERT_FALSE(Level()["start"].get<bool>());  // out of moves: the offer follows two seconds later
  Do("tap /DadadWnd/_Tool/_Pause");
  Do("wait 0.5");
  Do("tap /_PauseWnd/_Menu");
  Do("wait 5");
  EXPECT_FALSE(OpenBoard());  // home, on the menu
  EXPECT_EQ(offers.opened, 0);
}
