// The board end to end: a level text of the test's own, paths drawn through the driver, the
// clearing, the score and the settling checked on the level record. The rules alone run on the
// headless board, without booting the game; and both boards play the same seeded games.
#include <gtest/gtest.h>

#include "board_fixtures.h"
#include "driver_fixture.h"

namespace {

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
  PastIntro();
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

TEST_F(BoardTest, TheCheckFollowsEverySettlingAfterASecondOfRest) {
  Play(Grid(kRows));
  DadadCenter* board = OpenBoard();
  Do("drag 0 1 2");
  Do("wait 3");
  EXPECT_FALSE(board->noMoveMgr().armed());  // armed at rest, checked one second later
  Do("drag 4 8 9");
  while (Level()["falling"].get<bool>()) Do("frames 1");
  EXPECT_TRUE(board->noMoveMgr().armed());
  Do("wait 1.1");
  EXPECT_FALSE(board->noMoveMgr().armed());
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

#include <random>

#include "app/game.h"
#include "board/boom.h"
#include "board/dadad_params.h"
#include "board/headless_board.h"
#include "board/six.h"
#include "board/win.h"
#include "frame/msg_bus.h"
#include "frame/player_prefs_mgr.h"
#include "frame/time_mgr.h"

namespace {

TEST_F(RulesTest, PathsThatBreakTheRulesClearNothing) {
  Play(Grid(kRows));
  struct Case {
    const char* name;
    std::vector<int> drag;
  };
  const Case cases[] = {
      {"a path of two", {0, 1}},
      {"another colour", {0, 1, 3}},
      {"a jump of two columns", {0, 2, 1}},
      {"backing onto the previous dot", {0, 1, 2, 1}},
      {"an older dot of the path", {4, 8, 9, 8, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    board->Play(c.drag);
    EXPECT_EQ(Lv().CurStep_, 20);
    EXPECT_EQ(Lv().CurScore_, 0);
  }
}

TEST_F(RulesTest, DiagonalStepsJoinAPath) {
  Play(Grid(kRows));
  board->Play({3, 6, 11});  // colour 2: down-left, then down-right
  EXPECT_EQ(Lv().CurScore_, 300);
}

// Two boards on one level in one process (the game's and the how-to-play demonstration's) keep
// their moves apart: a tool armed on one is no tool on the other, and the settling and the dots
// removed by the one are not the other's.
TEST_F(RulesTest, TwoBoardsKeepTheirMovesApart) {
  Play(Grid(kRows));
  HeadlessBoard other;
  other.Refresh();
  board->moveState().USE_STATUS_ = static_cast<int>(USE_::BOOM);
  other.Drag({0, 1, 2});
  EXPECT_EQ(Lv().CurStep_, 19);  // a path, not the bomb armed on the first board
  EXPECT_EQ(DadadParams::BoomCount_(), 10);
  EXPECT_EQ(other.moveState().NUMBER_, 3);
  EXPECT_TRUE(other.moveState().FALLING_);
  EXPECT_EQ(other.moveState().USE_STATUS_, 0);
  EXPECT_EQ(board->moveState().NUMBER_, 0);
  EXPECT_FALSE(board->moveState().FALLING_);  // the first board takes touches meanwhile
  EXPECT_EQ(board->moveState().USE_STATUS_, static_cast<int>(USE_::BOOM));
  other.Settle();
  EXPECT_FALSE(other.moveState().FALLING_);
  EXPECT_EQ(Lv().CurScore_, 300);
  // A cleared board has no move in progress.
  board->Clear();
  EXPECT_EQ(board->moveState().USE_STATUS_, 0);
}

TEST_F(RulesTest, BoxesBesideTheClearedDotsTakeOneHitEach) {
  Play(
      Grid("10,1 10,1 10,1 10,2\n"
           "15,0 10,1 15,0 10,2\n"
           "10,3 10,3 10,4 10,2\n"));
  board->Drag({0, 1, 2, 5});        // the middle box touches two cleared dots, the left one two as well
  EXPECT_EQ(Lv().Boxs_.at(4), 10);  // below 0, beside 5: two hits break a two-hit box
  EXPECT_EQ(Lv().Boxs_.at(6), 10);  // below 2, beside 5
}

TEST_F(RulesTest, ADotFallsThroughAHoleIntoTheCellBelow) {
  Play(
      "mode 0\nsize 3/3\nlimit 0/20\ncolor x 4\nstar 0/0/30000\nother 3\n"
      "10,1 10,2 10,3\n"
      "0,0 10,2 10,3\n"
      "10,2 10,2 10,4\n");
  board->Play({6, 7, 4, 1});
  EXPECT_EQ(Color(6), 1);  // the dot of cell 0, through the hole at 3
  EXPECT_EQ(Lv().Boxs_.at(3), 0);
  EXPECT_EQ(Color(3), 0);  // nothing stops in a hole
}

TEST_F(RulesTest, ADotAboveABoxStaysAndTheCellBelowFillsBySliding) {
  Play(
      "mode 0\nsize 4/4\nlimit 0/20\ncolor x 4\nstar 0/0/30000\nother 3\n"
      "10,1 10,2 10,3 10,4\n"
      "10,4 14,0 10,3 10,4\n"
      "10,1 10,3 10,1 10,4\n"
      "10,2 10,2 10,2 10,1\n");
  board->Play({12, 13, 14});
  EXPECT_EQ(Lv().Boxs_.at(5), 14);  // no cleared dot touched it
  EXPECT_EQ(Color(1), 2);           // the dot above the box never falls
  for (int cell = 0; cell < 16; ++cell) {
    if (cell == 5) continue;
    EXPECT_GT(Color(cell), 0) << cell;  // everything else is filled again
  }
  EXPECT_FALSE(board->moveState().FALLING_);
}

TEST_F(RulesTest, ABoardWithoutThreeOfAnyColourIsLostAtOnce) {
  Play(
      Grid("10,1 10,2 10,3 10,4\n"
           "10,3 10,4 10,1 10,2\n"
           "14,0 14,0 14,0 14,0\n"));
  FailWatch watch;
  board->noMove().NoMoveC();
  EXPECT_EQ(watch.opened, 1);
}

TEST_F(RulesTest, ABoardWithoutAMoveIsShuffledUntilOneExists) {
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
  board->noMove().NoMoveC();
  EXPECT_EQ(watch.opened, 0);
  EXPECT_TRUE(HasGroupOfThree(lv));
  EXPECT_EQ(lv.NoMoveCount_, 1);  // one check, however many shuffles it took
  std::map<int, int> after;
  for (auto [i, c] : lv.Colors_) ++after[c];
  EXPECT_EQ(after, before);                  // every colour keeps its number of dots
  EXPECT_TRUE(board->moveState().FALLING_);  // the dots gather and fly back
  board->Settle();
  EXPECT_FALSE(board->moveState().FALLING_);
}

TEST_F(RulesTest, ABoardLaidOutWithoutAMoveIsShuffledASecondLater) {
  Play(
      Grid("10,1 10,2 10,1 10,2\n"
           "10,3 10,4 10,3 10,4\n"
           "10,1 10,2 10,1 10,2\n"));
  LvData& lv = *LoadMgr::LvData_();
  ASSERT_FALSE(HasGroupOfThree(lv));
  board->Settle();  // the second of rest after the layout
  EXPECT_TRUE(HasGroupOfThree(lv));
  EXPECT_EQ(lv.NoMoveCount_, 1);
  EXPECT_FALSE(board->moveState().FALLING_);
}

// Two dots of every colour, two of them bombs: no shuffle makes a move, so the dots take fresh
// colours; the bombs stay bombs, and nothing is lost.
TEST_F(RulesTest, ABoardLaidOutWithTooFewDotsOfEachColourTakesFreshColoursAndKeepsItsBombs) {
  Play(
      "mode 5\nsize 4/3\nlimit 0/20\ncolor x 6\nstar 0/0/1000000\nboom x\nboom 2/0\n"
      "10,1 10,2 10,3 10,4\n"
      "10,5 10,6 10,1 10,2\n"
      "10,3 10,4 10,5 10,6\n");
  FailWatch lost;
  auto bombs = [] {
    int n = 0;
    for (auto [i, c] : Lv().Colors_) n += c > 10000;
    return n;
  };
  ASSERT_EQ(bombs(), 2);
  board->Settle();  // the second of rest after the layout
  EXPECT_EQ(lost.opened, 0);
  EXPECT_TRUE(HasGroupOfThree(Lv()));
  EXPECT_EQ(bombs(), 2);
  EXPECT_EQ(Lv().Colors_.size(), 12u);
  EXPECT_EQ(Lv().NoMoveCount_, 1);
  EXPECT_FALSE(board->moveState().FALLING_);
}

TEST_F(RulesTest, APathOfFiveBreaksIceThatNeedsFive) {
  Play(IceLevelText(5));
  board->Drag({0, 1, 2, 3, 4});
  EXPECT_EQ(Lv().Boxs_.at(1), 10);  // broken in the same release, and its dot removed
  EXPECT_EQ(Lv().Connects_.at(1 + 1300000), 5);
  board->Settle();
  EXPECT_TRUE(Lv().IsWin_);  // the only ice cell was the goal
}

TEST_F(RulesTest, ARowMarkOnThePathBlastsTheRowOfItsLastDot) {
  Play(Grid(kBlastRows));
  board->Cells().SetBlast(0, 1);
  board->Drag({0, 1, 2});
  for (int cell = 0; cell < 4; ++cell) EXPECT_EQ(Color(cell), 0) << cell;  // cell 3 too
  EXPECT_EQ(Color(4), 3);
  board->Settle();
  EXPECT_EQ(Lv().CurScore_, 400);
}

TEST_F(RulesTest, TwoMarksBlastTheRowAndTheColumnOfTheLastDot) {
  Play(Grid(kBlastRows));
  board->Cells().SetBlast(0, 1);
  board->Cells().SetBlast(1, 1);  // two row marks count as row and column
  board->Drag({0, 1, 2});
  for (int cell : {0, 1, 2, 3, 6, 10}) EXPECT_EQ(Color(cell), 0) << cell;
  for (int cell : {4, 5, 7, 8, 9, 11}) EXPECT_GT(Color(cell), 0) << cell;
}

TEST_F(RulesTest, ABlastSetsOffTheMarkedDotsItCrosses) {
  Play(Grid(kBlastRows));
  board->Cells().SetBlast(2, 2);   // a column mark on the path's last dot: column 2
  board->Cells().SetBlast(10, 1);  // a row-marked dot in that column: its row 2 goes too
  board->Drag({0, 1, 2});
  for (int cell : {0, 1, 2, 6, 10, 8, 9, 11}) EXPECT_EQ(Color(cell), 0) << cell;
  for (int cell : {3, 4, 5, 7}) EXPECT_GT(Color(cell), 0) << cell;
}

}  // namespace

namespace {

// What the board's rules keep of a level after a move: the record without its clock and running
// flag (the HUD's one-second tick keeps those), the marks the dots carry, and the player's tools.
Json Record(const LvData& lv, const DadadBase& board) {
  const BoardCells& cells = board.Cells();
  Json j;
  Json boxs = Json::array(), blasts = Json::object();
  for (int i = 0; i < lv.XY_(); ++i) {
    boxs.push_back(lv.Boxs_.count(i) ? lv.Boxs_.at(i) : -1);
    if (cells.Blast(i)) blasts[std::to_string(i)] = cells.Blast(i);
  }
  auto map = [](const auto& m) {
    Json o = Json::object();
    for (const auto& [k, v] : m) o[std::to_string(k)] = v;
    return o;
  };
  j["boxs"] = boxs;
  j["colors"] = map(lv.Colors_);
  j["items"] = map(lv.Items_);
  j["laves"] = map(lv.Laves_);
  j["connects"] = map(lv.Connects_);
  j["blasts"] = blasts;
  j["six_mark"] = cells.SixMark();
  j["score"] = lv.CurScore_;
  j["step"] = lv.CurStep_;
  j["win"] = lv.IsWin_;
  j["shuffles"] = lv.NoMoveCount_;
  j["bombs_to_come"] = lv.BoomCount_;
  j["falling"] = board.moveState().FALLING_;
  j["tools"] = {DadadParams::ChuiziCount_(), DadadParams::BoomCount_(), DadadParams::LightCount_(),
                DadadParams::UseChuizi_(),   DadadParams::UseBoom_(),   DadadParams::UseLight_()};
  j["armed"] = board.moveState().USE_STATUS_;
  return j;
}

// A player of its own seed: from the cells in a random order, the first from which a random walk
// through unused neighbours of the same colour reaches a length drawn from 3 to 7, or at least 3.
std::vector<int> RandomPath(const LvData& lv, engine::Random& player) {
  auto joins = [&lv](int cell, int& colour) {
    return LvData::Cross(lv.GetData(cell, colour)) && colour >= 1 && colour <= 6;
  };
  std::vector<int> starts(static_cast<size_t>(lv.XY_()));
  for (int i = 0; i < lv.XY_(); ++i) starts[static_cast<size_t>(i)] = i;
  player.Shuffle(starts.begin(), starts.end());
  for (int start : starts) {
    int colour = 0;
    if (!joins(start, colour)) continue;
    std::vector<int> path{start};
    const size_t length = static_cast<size_t>(player.Range(3, 8));
    while (path.size() < length) {
      std::vector<int> next;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int n = lv.Neighbour(path.back(), dc, dr);
          int c = 0;
          if (n >= 0 && joins(n, c) && c == colour && std::find(path.begin(), path.end(), n) == path.end())
            next.push_back(n);
        }
      if (next.empty()) break;
      path.push_back(next[static_cast<size_t>(player.Range(0, static_cast<int>(next.size())))]);
    }
    if (path.size() >= 3) return path;
  }
  return {};
}

// One move of a played level: a path, or a tool used on a cell (the path is then that one cell).
struct PlayedMove {
  std::vector<int> path;
  int mark = -1;  // the dot given a blast mark of a random kind before the move, or -1
  USE_ tool = USE_::NONE;
};

// The moves of one level as the window played them, and the record before the first and after
// each (after the level-end bonus for the winning move).
struct PlayedLevel {
  int level;
  std::vector<PlayedMove> moves;
  std::vector<Json> records;
};

constexpr int kMovesPerLevel = 12;

// The window's objects show exactly the record: every cell's object its type, every dot object the
// stored colour and the mark of the dot in its cell, and no dot object stands where the record has
// no dot.
void ExpectMirror(const DadadCenter& board, const LvData& lv) {
  EXPECT_EQ(board.Colors_.size(), lv.Colors_.size());
  for (auto [i, dot] : board.Colors_) {
    SCOPED_TRACE("cell " + std::to_string(i));
    ASSERT_TRUE(lv.Colors_.count(i));
    EXPECT_EQ(dot->Index_, i);
    EXPECT_EQ(dot->Value_, lv.Colors_.at(i));
    EXPECT_EQ(dot->Blast_, board.Cells().Blast(i));
  }
  for (auto [i, box] : board.Boxs_) EXPECT_EQ(box->Type_, lv.Boxs_.at(i)) << "cell " << i;
}

// Whether a board still has something on its way: a settling, a score to publish, a deadlock check,
// a sixth-dot spark or mark, the level-end bonus.
bool Busy(const DadadBase& board) {
  return board.moveState().FALLING_ || board.noMoveMgr().armed() || board.boomMgr().publishing() ||
         board.sixMgr().count() > 0 || board.sixMgr().flying() > 0 || board.winer().running();
}

// Level `level` on the game window's board, through the driver: `kMovesPerLevel` seeded moves at
// most, each drawn and left to rest (the settling over, the score published, the sixth-dot marks
// handed out, the deadlock check made), until the level is won or lost. Every fourth move uses a
// tool (hammer, bomb, lightning in turn) on a random cell; a win waits for the level-end bonus to
// open the result window.
PlayedLevel PlayInTheWindow(int level, uint32_t seed, const std::filesystem::path& levels) {
  TempDir dir;
  std::string error;
  std::vector<std::string> options{"--store", (dir.path() / "store.db").string(), "--overlay",
                                   levels.string()};
  const std::vector<std::string> given = LessonsGiven();  // the lessons would hold the paths back
  options.insert(options.end(), given.begin(), given.end());
  DriverSession session(*ParseDriverOptions(options, error));
  session.Handle("frames 1");
  session.Handle("wait 2.5");
  DadadParams::CurLevel_(level);
  session.engine().random().InitState(seed);
  EXPECT_TRUE(session.Handle("send DadadRestart").value("ok", false));
  for (int frame = 0; frame < 600 && !LoadMgr::LvData_()->Start_; ++frame)
    session.RunFrames(1, 16);  // the intro
  DadadCenter* board = OpenBoard();
  FailWatch lost;
  OverWatch over;
  PlayedLevel played{level, {}, {Record(*LoadMgr::LvData_(), *board)}};
  engine::Random player(seed);
  for (int move = 0; move < kMovesPerLevel; ++move) {
    const LvData& lv = *LoadMgr::LvData_();
    if (lv.IsWin_ || !lv.Start_ || lost.opened) break;
    PlayedMove made;
    if (move % 4 == 3) {
      made.tool = static_cast<USE_>(1 + (move / 4) % 3);
      made.path = {player.Range(0, lv.XY_())};
    } else {
      made.path = RandomPath(lv, player);
      if (made.path.empty()) break;
      if (move % 3 == 2) made.mark = made.path.front();  // every third move blasts
    }
    if (made.mark >= 0) board->Cells().SetBlast(made.mark, 0);
    board->moveState().USE_STATUS_ = static_cast<int>(made.tool);  // as the tool bar arms it
    std::string drag = "drag";
    for (int cell : made.path) drag += " " + std::to_string(cell);
    EXPECT_TRUE(session.Handle(drag).value("ok", false)) << drag;
    int frames = 0;
    for (; frames < 5000 && (Busy(*board) || (LoadMgr::LvData_()->IsWin_ && !over.opened)); ++frames)
      session.RunFrames(1, 16);
    EXPECT_LT(frames, 5000) << "the board never came to rest after " << drag;
    played.moves.push_back(made);
    played.records.push_back(Record(*LoadMgr::LvData_(), *board));
    ExpectMirror(*board, *LoadMgr::LvData_());
  }
  return played;
}

// Every shipped level (the six modes and every cell type), and a small board of six colours that
// keeps running out of moves, played with the same seeds on the game window's board and on the
// headless board: the random generator is drawn from in the same order on both, so their records
// agree after every move, blasts and reshuffles included.
TEST_F(RulesTest, TheHeadlessBoardPlaysEveryLevelAsTheWindowDoes) {
  namespace fs = std::filesystem;
  const fs::path shipped = PELMORA_ASSETS_DIR;
  fs::create_directories(assets.path() / "cfg" / "dadad_levels");
  fs::copy_file(shipped / "settings.json", assets.path() / "settings.json");
  for (const auto& entry : fs::directory_iterator(shipped / "cfg" / "dadad_levels"))
    fs::copy_file(entry.path(), assets.path() / "cfg" / "dadad_levels" / entry.path().filename());
  WriteAsset("cfg/dadad_levels/11.txt",
             "mode 0\nsize 5/4\nlimit 0/30\ncolor x 6\nstar 0/0/1000000\nother 3\n"
             "10 10 10 10 10\n10 14 10 18 10\n10 10 10 10 10\n10 10 10 10 10\n");
  std::vector<PlayedLevel> window;
  for (int level = 1; level <= 11; ++level)
    window.push_back(PlayInTheWindow(level, 1000 + level, assets.path()));
  engine::RunState::MakeCurrent(&TestRun());  // the windowed games are over
  StartRules();
  int moves = 0, wins = 0, shuffles = 0, tools = 0, sixes = 0, converted = 0;
  for (const PlayedLevel& played : window) {
    SCOPED_TRACE("level " + std::to_string(played.level));
    FreshStock();  // each level in the window had a store of its own
    eng().random().InitState(static_cast<uint32_t>(1000 + played.level));
    ASSERT_TRUE(LoadMgr::Load(played.level));
    board->Refresh();
    Lv().Start();
    ASSERT_EQ(Record(Lv(), *board), played.records[0]);
    for (size_t k = 0; k < played.moves.size(); ++k) {
      const PlayedMove& made = played.moves[k];
      if (made.mark >= 0) board->Cells().SetBlast(made.mark, 0);
      board->moveState().USE_STATUS_ = static_cast<int>(made.tool);
      const Json before = Record(Lv(), *board);
      board->Play(made.path);
      if (Lv().IsWin_) {
        board->LevelWon();  // DadadWin, 1.5 s after the win
        board->Settle();
      }
      const Json after = Record(Lv(), *board);
      ASSERT_EQ(after, played.records[k + 1]) << "after move " << k + 1;
      ++moves;
      tools += made.tool != USE_::NONE && after["tools"] != before["tools"];
      sixes += made.path.size() >= 6 && after["blasts"].size() > before["blasts"].size();
      converted += Lv().IsWin_ && Lv().IsStep_() && Lv().CurStep_ > 0;
    }
    wins += played.records.back()["win"].get<bool>();
    shuffles += played.records.back()["shuffles"].get<int>();
  }
  // The game went everywhere the rules can take it.
  EXPECT_GE(moves, 100);
  EXPECT_GE(wins, 3);
  EXPECT_GE(shuffles, 1);
  EXPECT_GE(tools, 10);
  EXPECT_GE(sixes, 3);
  EXPECT_GE(converted, 3);
}

}  // namespace
