// The board end to end: a level text of the test's own, paths drawn through the driver, the
// clearing, the score and the settling checked on the level record.
#include <gtest/gtest.h>

#include "driver_fixture.h"

namespace {

class BoardTest : public DriverFixture {
 protected:
  // Starts the game on level 1 = `level` (a level text) and runs the splash to the board.
  void Play(const std::string& level) {
    dir.Write("overlay/cfg/dadad_levels/1", level);
    ASSERT_NO_FATAL_FAILURE(Start({"--overlay", (dir.path() / "overlay").string()}));
    PastSplash();
  }
  Json Level() { return Do("level"); }
  static int Color(const Json& level, int cell) {
    auto it = level["colors"].find(std::to_string(cell));
    return it == level["colors"].end() ? 0 : it->get<int>();
  }
};

// A 4 x 3 score level with every colour given: rows top to bottom.
std::string Grid(const std::string& rows, const std::string& limit = "0/20") {
  return "mode 0\nsize 4/3\nlimit " + limit + "\ncolor x 4\nstar 0/0/30000\nother 3\n" + rows;
}

const std::string kRows =
    "10,1 10,1 10,1 10,2\n"
    "10,3 10,4 10,2 10,1\n"
    "10,3 10,3 10,4 10,2\n";

TEST_F(BoardTest, APathOfThreeClearsScoresAndCostsAMove) {
  Play(Grid(kRows));
  Do("played");
  Do("drag 0 1 2");
  Json lv = Level();
  EXPECT_EQ(lv["cur_step"], 19);
  EXPECT_TRUE(lv["falling"].get<bool>());
  Do("wait 3");
  lv = Level();
  EXPECT_FALSE(lv["falling"].get<bool>());
  EXPECT_EQ(lv["cur_score"], 300);
  EXPECT_EQ(lv["colors"].size(), 12u);  // refilled from the top
  const Json played = Do("played");
  EXPECT_EQ(played["sounds"][0], "dots_连线1");
  EXPECT_EQ(played["sounds"][2], "dots_连线3");
  EXPECT_EQ(played["vibrations"].size(), 3u);
}

TEST_F(BoardTest, PathsThatBreakTheRulesClearNothing) {
  Play(Grid(kRows));
  struct Case {
    const char* name;
    const char* drag;
  };
  const Case cases[] = {
      {"a path of two", "drag 0 1"},
      {"another colour", "drag 0 1 3"},
      {"a jump of two columns", "drag 0 2 1"},
      {"backing onto the previous dot", "drag 0 1 2 1"},
      {"an older dot of the path", "drag 4 8 9 8 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Do(c.drag);
    Do("wait 1");
    const Json lv = Level();
    EXPECT_EQ(lv["cur_step"], 20);
    EXPECT_EQ(lv["cur_score"], 0);
  }
}

TEST_F(BoardTest, DiagonalStepsJoinAPath) {
  Play(Grid(kRows));
  Do("drag 3 6 11");  // colour 2: down-left, then down-right
  Do("wait 3");
  EXPECT_EQ(Level()["cur_score"], 300);
}

TEST_F(BoardTest, BoxesBesideTheClearedDotsTakeOneHitEach) {
  Play(
      Grid("10,1 10,1 10,1 10,2\n"
           "15,0 10,1 15,0 10,2\n"
           "10,3 10,3 10,4 10,2\n"));
  Do("drag 0 1 2 5");  // the middle box touches two cleared dots, the left one two as well
  Json lv = Level();
  EXPECT_EQ(lv["boxs"][4], 10);  // below 0, beside 5: two hits break a two-hit box
  EXPECT_EQ(lv["boxs"][6], 10);  // below 2, beside 5
}

TEST_F(BoardTest, ADotFallsThroughAHoleIntoTheCellBelow) {
  Play(
      "mode 0\nsize 3/3\nlimit 0/20\ncolor x 4\nstar 0/0/30000\nother 3\n"
      "10,1 10,2 10,3\n"
      "0,0 10,2 10,3\n"
      "10,2 10,2 10,4\n");
  Do("drag 6 7 4 1");
  Do("wait 4");
  const Json lv = Level();
  EXPECT_EQ(Color(lv, 6), 1);  // the dot of cell 0, through the hole at 3
  EXPECT_EQ(lv["boxs"][3], 0);
  EXPECT_EQ(Color(lv, 3), 0);  // nothing stops in a hole
}

TEST_F(BoardTest, ADotAboveABoxStaysAndTheCellBelowFillsBySliding) {
  Play(
      "mode 0\nsize 4/4\nlimit 0/20\ncolor x 4\nstar 0/0/30000\nother 3\n"
      "10,1 10,2 10,3 10,4\n"
      "10,4 14,0 10,3 10,4\n"
      "10,1 10,3 10,1 10,4\n"
      "10,2 10,2 10,2 10,1\n");
  Do("drag 12 13 14");
  Do("wait 5");
  const Json lv = Level();
  EXPECT_EQ(lv["boxs"][5], 14);  // no cleared dot touched it
  EXPECT_EQ(Color(lv, 1), 2);    // the dot above the box never falls
  for (int cell = 0; cell < 16; ++cell) {
    if (cell == 5) continue;
    EXPECT_GT(Color(lv, cell), 0) << cell;  // everything else is filled again
  }
  EXPECT_FALSE(lv["falling"].get<bool>());
}

TEST_F(BoardTest, TheClockOfATimedLevelStartsAtTheFirstTouch) {
  Play(Grid(kRows, "1/60"));
  Do("wait 3");
  EXPECT_EQ(Level()["cur_time"], 60);
  Do("drag 0 1");
  Do("wait 3.1");
  const int left = Level()["cur_time"];
  EXPECT_GE(left, 56);
  EXPECT_LE(left, 57);
}

TEST_F(BoardTest, ABigMoveEarnsPraise) {
  Play(
      Grid("10,1 10,1 10,1 10,1\n"
           "10,1 10,1 10,1 10,1\n"
           "10,2 10,3 10,4 10,2\n"));
  Do("played");
  Do("drag 0 1 2 3 7 6 5 4");
  Do("wait 3");
  const Json played = Do("played");
  int great = 0, longest = 0;
  for (const Json& s : played["sounds"]) {
    great += s == "通用-great";
    longest += s == "dots_连线7";
  }
  EXPECT_EQ(great, 1);
  EXPECT_EQ(longest, 2);  // the seventh and the eighth dot play the same clip
  EXPECT_EQ(Level()["cur_score"], 800);
}

}  // namespace

namespace {

TEST_F(BoardTest, EveryCellHasItsObjectsAndOnlyDotCellsHaveDots) {
  Play(
      "mode 0\nsize 3/2\nlimit 0/20\ncolor x 4\nstar 0/0/30000\nother 3\n"
      "0,0 13,2 14,0\n"
      "10,1 60,3 18,0\n");
  const Json grid = Do("ui /DadadWnd/_GridCollects 2")["node"];
  std::map<std::string, size_t> layers;
  for (const Json& c : grid["children"])
    if (c.contains("children")) layers[c["name"]] = c["children"].size();
  EXPECT_EQ(layers["_BgRoot"], 6u);  // the hole too
  EXPECT_EQ(layers["_SelectRoot"], 6u);
  EXPECT_EQ(layers["_ItemRoot"], 3u);  // the ice dot, the plain dot and the dot on the floor
  const Json hole = Do("ui /DadadWnd/_GridCollects/_BgRoot/[0] 0")["node"];
  EXPECT_EQ(hole["controllers"]["_Status"], "hole");
}

TEST_F(BoardTest, AFallingLevelShowsArrowsOnItsBottomRowOnly) {
  Play(
      "mode 1\nsize 2/3\nlimit 0/20\ncolor x 4\nstar 0/0/30000\ngoal x 0\ncount x 1\n"
      "10 10\n10 10\n0 10\n");
  for (int k = 0; k < 6; ++k) {
    const Json arrow = Do("ui /DadadWnd/_GridCollects/_BgRoot/[" + std::to_string(k) + "]/_Arrow 0")["node"];
    EXPECT_EQ(arrow["visible"], k >= 4) << k;  // the row decides, so the hole in it shows one too
  }
}

}  // namespace

namespace {

TEST_F(BoardTest, ClosingTheLevelWhileDotsFallLeavesNothingBehind) {
  Play(Grid(kRows));
  Do("drag 0 1 2");
  Do("frames 25");  // dots in the air
  Do("send DadadClose");
  Do("wait 2");  // their timers and delayed steps must not reach the closed board
  EXPECT_EQ(Do("windows")["windows"], Json::array());
  Do("send OpenDadadWnd");
  Do("wait 1");
  const Json lv = Level();
  EXPECT_FALSE(lv["falling"].get<bool>());
  EXPECT_EQ(lv["colors"].size(), 12u);
  Do("drag 0 1 2");
  Do("wait 3");
  EXPECT_EQ(Level()["cur_score"], 300);
}

}  // namespace

#include "board/dadad_base.h"
#include "board/lv_data.h"
#include "board/no_move.h"
#include "frame/mgr_root.h"
#include "level/dadad_event_mgr.h"

namespace {

DadadCenter* OpenBoard() {
  for (const auto& m : MgrRoot::Inst()->GameMgrs())
    if (auto* level = dynamic_cast<DadadEventMgr*>(m.get())) return level->SpotWnd()->board();
  return nullptr;
}

// Records the fail window's opening.
class FailWatch : public MsgHandlerBase {
 public:
  FailWatch() {
    Listen(MsgID::OpenDadadFailWnd, [this](IMsg*) -> IMsgResult* {
      ++opened;
      return nullptr;
    });
  }
  int opened = 0;
};

// True when some three dots of one colour touch (any of the eight directions).
bool HasGroupOfThree(const LvData& lv) {
  for (int i = 0; i < lv.XY_(); ++i) {
    int c = 0;
    lv.GetData(i, c);
    if (c < 1 || c > 6) continue;
    std::vector<int> stack{i}, seen{i};
    while (!stack.empty()) {
      const int k = stack.back();
      stack.pop_back();
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int col = k % lv.X_ + dc, row = k / lv.X_ + dr;
          if (col < 0 || row < 0 || col >= lv.X_ || row >= lv.Y_) continue;
          const int n = row * lv.X_ + col;
          int nc = 0;
          lv.GetData(n, nc);
          if (nc != c || std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
          seen.push_back(n);
          stack.push_back(n);
        }
    }
    if (seen.size() >= 3) return true;
  }
  return false;
}

TEST_F(BoardTest, ABoardWithoutThreeOfAnyColourIsLostAtOnce) {
  Play(
      Grid("10,1 10,2 10,3 10,4\n"
           "10,3 10,4 10,1 10,2\n"
           "14,0 14,0 14,0 14,0\n"));
  FailWatch watch;
  OpenBoard()->NoMoveMgr_->NoMoveC();
  EXPECT_EQ(watch.opened, 1);
}

TEST_F(BoardTest, ABoardWithoutAMoveIsShuffledUntilOneExists) {
  // Four dots of colour 1, none touching another: a move exists only after a shuffle.
  Play(
      Grid("10,1 10,2 10,1 10,2\n"
           "10,3 10,4 10,3 10,4\n"
           "10,1 10,2 10,1 10,2\n"));
  FailWatch watch;
  LvData& lv = *LoadMgr::LvData_();
  ASSERT_FALSE(HasGroupOfThree(lv));
  std::map<int, int> before;
  for (auto [i, c] : lv.Colors_) ++before[c];
  OpenBoard()->NoMoveMgr_->NoMoveC();
  EXPECT_EQ(watch.opened, 0);
  EXPECT_TRUE(HasGroupOfThree(lv));
  EXPECT_EQ(lv.NoMoveCount_, 1);  // one check, however many shuffles it took
  std::map<int, int> after;
  for (auto [i, c] : lv.Colors_) ++after[c];
  EXPECT_EQ(after, before);                     // every colour keeps its number of dots
  EXPECT_TRUE(Level()["falling"].get<bool>());  // the dots gather and fly back
  Do("wait 2.2");
  EXPECT_FALSE(Level()["falling"].get<bool>());
}

TEST_F(BoardTest, TheCheckFollowsEverySettlingAfterASecondOfRest) {
  Play(Grid(kRows));
  DadadCenter* board = OpenBoard();
  Do("drag 0 1 2");
  Do("wait 3");
  EXPECT_FALSE(board->NoMoveMgr_->armed());  // armed at rest, checked one second later
  Do("drag 4 8 9");
  while (Level()["falling"].get<bool>()) Do("frames 1");
  EXPECT_TRUE(board->NoMoveMgr_->armed());
  Do("wait 1.1");
  EXPECT_FALSE(board->NoMoveMgr_->armed());
}

TEST_F(BoardTest, AHintWobblesAMoveAfterTenQuietSecondsAndStopsAtATouch) {
  Play(Grid(kRows));
  // The number of dots whose icon is not at its rest size now.
  auto wobbling = [this] {
    const Json dots = Do("ui /DadadWnd/_GridCollects/_ItemRoot 2")["node"];
    int n = 0;
    for (const Json& dot : dots["children"])
      for (const Json& part : dot["children"])
        if (part["name"] == "icon" && std::abs(part["w"].get<double>() - 80) > 0.5) ++n;
    return n;
  };
  Do("wait 9");
  EXPECT_EQ(wobbling(), 0);
  int most = 0;
  for (int i = 0; i < 40; ++i) {
    Do("frames 2");
    most = std::max(most, wobbling());
  }
  EXPECT_GE(most, 3);
  Do("down 10 1200");
  Do("up 10 1200");
  Do("frames 2");
  EXPECT_EQ(wobbling(), 0);
}

}  // namespace

namespace {

// A 5 x 2 ice level: the ice dot at cell 1 needs `other` melt points.
std::string IceLevelText(int other) {
  return "mode 4\nsize 5/2\nlimit 0/20\ncolor x 4\nstar 0/0/30000\nother " + std::to_string(other) +
         "\n10,1 13,1 10,1 10,1 10,1\n10,2 10,3 10,4 10,2 10,3\n";
}

TEST_F(BoardTest, IceMeltsByTheDotsOfThePathsThroughIt) {
  Play(IceLevelText(5));
  Do("drag 0 1 2");  // three dots: three points, the ice holds its dot
  Json lv = Level();
  EXPECT_EQ(lv["boxs"][1], 13);
  EXPECT_EQ(Color(lv, 1), 1);
  EXPECT_EQ(lv["connects"][std::to_string(1 + 1300000)], 3);
  EXPECT_EQ(Do("ui /DadadWnd/_GridCollects/_ItemRoot/[1]/_Ice/title 0")["node"]["text"], "2");
  Do("wait 4");
  EXPECT_TRUE(Level()["start"].get<bool>());
}

TEST_F(BoardTest, APathOfFiveBreaksIceThatNeedsFive) {
  Play(IceLevelText(5));
  Do("drag 0 1 2 3 4");
  const Json lv = Level();
  EXPECT_EQ(lv["boxs"][1], 10);  // broken in the same release, and its dot removed
  EXPECT_EQ(lv["connects"][std::to_string(1 + 1300000)], 5);
  Do("wait 3");
  EXPECT_TRUE(Level()["is_win"].get<bool>());  // the only ice cell was the goal
}

}  // namespace

#include "board/ui_box.h"

namespace {

// Gives the dot at `cell` a blast mark (1 row, 2 column), on the board as the bonuses do.
void Mark(int cell, int kind) {
  OpenBoard()->Colors_.at(cell)->SetBlast(kind);
}

const std::string kBlastRows =
    "10,1 10,1 10,1 10,2\n"
    "10,3 10,4 10,2 10,4\n"
    "10,2 10,3 10,4 10,3\n";

TEST_F(BoardTest, ARowMarkOnThePathBlastsTheRowOfItsLastDot) {
  Play(Grid(kBlastRows));
  Mark(0, 1);
  Do("drag 0 1 2");
  const Json lv = Level();
  for (int cell = 0; cell < 4; ++cell) EXPECT_EQ(Color(lv, cell), 0) << cell;  // cell 3 too
  EXPECT_EQ(Color(lv, 4), 3);
  Do("wait 4");
  EXPECT_EQ(Level()["cur_score"], 400);
}

TEST_F(BoardTest, TwoMarksBlastTheRowAndTheColumnOfTheLastDot) {
  Play(Grid(kBlastRows));
  Mark(0, 1);
  Mark(1, 1);  // two row marks count as row and column
  Do("drag 0 1 2");
  const Json lv = Level();
  for (int cell : {0, 1, 2, 3, 6, 10}) EXPECT_EQ(Color(lv, cell), 0) << cell;
  for (int cell : {4, 5, 7, 8, 9, 11}) EXPECT_GT(Color(lv, cell), 0) << cell;
}

TEST_F(BoardTest, ABlastSetsOffTheMarkedDotsItCrosses) {
  Play(Grid(kBlastRows));
  Mark(2, 2);   // a column mark on the path's last dot: column 2
  Mark(10, 1);  // a row-marked dot in that column: its row 2 goes too
  Do("drag 0 1 2");
  const Json lv = Level();
  for (int cell : {0, 1, 2, 6, 10, 8, 9, 11}) EXPECT_EQ(Color(lv, cell), 0) << cell;
  for (int cell : {3, 4, 5, 7}) EXPECT_GT(Color(lv, cell), 0) << cell;
}

TEST_F(BoardTest, TheCellsABlastWillHitLightUpWhileThePathIsDrawn) {
  Play(Grid(kBlastRows));
  Mark(1, 2);  // a column mark: the column of the last dot
  auto lit = [this] {
    std::vector<int> cells;
    for (int k = 0; k < 12; ++k)
      if (Do("ui /DadadWnd/_GridCollects/_BgRoot/[" + std::to_string(k) +
             "]/_Background 0")["node"]["visible"] == true)
        cells.push_back(k);
    return cells;
  };
  const Json p0 = Do("ui /DadadWnd/_GridCollects/_ItemRoot/[0] 0")["node"];
  const Json p1 = Do("ui /DadadWnd/_GridCollects/_ItemRoot/[1] 0")["node"];
  auto centre = [](const Json& n) {
    return std::to_string(n["x"].get<double>() + n["w"].get<double>() / 2) + " " +
           std::to_string(n["y"].get<double>() + n["h"].get<double>() / 2);
  };
  Do("down " + centre(p0));
  Do("move " + centre(p1));
  EXPECT_EQ(lit(), (std::vector<int>{1, 5, 9}));  // the column through the path's last dot
  Do("up " + centre(p1));
  EXPECT_TRUE(lit().empty());
}

}  // namespace
