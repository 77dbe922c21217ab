// The tools, the sixth-dot bonus, the level-end bonus and the path meter, and the faults found when
// the game was tried: the rules on the headless board, and what the game window shows through the
// driver.
#include "board/tools.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "board/board_cells.h"
#include "board/board_steps.h"
#include "board/boom.h"
#include "board/fall.h"
#include "board/no_move.h"
#include "board/win.h"
#include "board_fixtures.h"
#include "frame/task_type.h"
#include "ui/wnd_base.h"
#include "ui/wnd_mgr.h"

namespace {

// A 5 x 4 score level of four colours laid out so that no path of three exists, rows top to bottom.
std::string Level5x4(const std::string& rows, const std::string& limit = "0/20") {
  return "mode 0\nsize 5/4\nlimit " + limit + "\ncolor x 4\nstar 0/0/1000000\nother 3\n" + rows;
}

const std::string kPlain =
    "10,1 10,2 10,3 10,4 10,1\n"
    "10,3 10,4 10,1 10,2 10,3\n"
    "10,1 10,2 10,3 10,4 10,1\n"
    "10,3 10,4 10,1 10,2 10,3\n";

// The task reports the tools make.
class TaskWatch : public MsgHandlerBase {
 public:
  TaskWatch() {
    Listen(MsgID::CompleteTask, [this](IMsg* m) -> IMsgResult* {
      const auto& task = MsgAs<MsgTaskType>(m);
      reports.push_back({static_cast<int>(task.TaskType_), task.Value_, task.IsAdd_});
      return nullptr;
    });
  }
  struct Report {
    int type, value;
    bool add;
    bool operator==(const Report&) const = default;
  };
  std::vector<Report> reports;
};

class ToolsTest : public RulesTest {
 protected:
  // Uses `tool` at `cell` as the player does, and lets the board come to rest.
  void Use(USE_ tool, int cell) {
    board->moveState().USE_STATUS_ = static_cast<int>(tool);
    board->Play({cell});
  }
  // The dots removed since the board was laid out.
  static int Removed() { return Lv().CurScore_ / 100; }
};

TEST_F(ToolsTest, EachToolClearsItsAreaTakesItsStockAndReportsItsUse) {
  struct Case {
    const char* name;
    USE_ tool;
    int cell;
    int removed;
    int (*count)();
    int (*uses)();
    TaskType task;
  };
  const Case cases[] = {
      {"a hammer", USE_::CHUIZI, 7, 1, &DadadParams::ChuiziCount_, &DadadParams::UseChuizi_,
       TaskType::USE_ADD_CHUIZI},
      {"a bomb inside the board", USE_::BOOM, 7, 9, &DadadParams::BoomCount_, &DadadParams::UseBoom_,
       TaskType::USE_BOM},
      {"a bomb in column 0: its right-hand two columns", USE_::BOOM, 5, 6, &DadadParams::BoomCount_,
       &DadadParams::UseBoom_, TaskType::USE_BOM},
      {"a bomb in a corner: the rows beyond the edge clear nothing", USE_::BOOM, 4, 4,
       &DadadParams::BoomCount_, &DadadParams::UseBoom_, TaskType::USE_BOM},
      {"a lightning: its row and its column, the cell once", USE_::LIGHT, 7, 8, &DadadParams::LightCount_,
       &DadadParams::UseLight_, TaskType::USE_LIGHT},
  };
  Play(Level5x4(kPlain));
  TaskWatch tasks;  // a handler set joins the bus for good: one for every case
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play(Level5x4(kPlain));
    FreshStock();
    tasks.reports.clear();
    Use(c.tool, c.cell);
    EXPECT_EQ(Removed(), c.removed);
    EXPECT_EQ(c.count(), 9);
    EXPECT_EQ(c.uses(), 1);
    EXPECT_EQ(Lv().CurStep_, 20);                          // a tool costs no move
    EXPECT_EQ(board->moveState().USE_STATUS_, 0);          // the tool bar's refresh disarmed it
    EXPECT_EQ(static_cast<int>(Lv().Colors_.size()), 20);  // refilled
    EXPECT_FALSE(board->moveState().FALLING_);
    const std::vector<TaskWatch::Report> reported{{static_cast<int>(c.task), 1, true},
                                                  {static_cast<int>(TaskType::Daily_Tools), 1, true}};
    EXPECT_EQ(tasks.reports, reported);
  }
}

TEST_F(ToolsTest, AToolLiftedOutsideTheBoardWastesNothingAndStaysArmed) {
  Play(Level5x4(kPlain));
  Use(USE_::BOOM, -1);
  EXPECT_EQ(board->moveState().USE_STATUS_, static_cast<int>(USE_::BOOM));
  EXPECT_EQ(DadadParams::BoomCount_(), 10);
  EXPECT_EQ(Removed(), 0);
  EXPECT_FALSE(board->moveState().FALLING_);
  Use(USE_::BOOM, 12);  // the next touch on the board uses it
  EXPECT_EQ(Removed(), 9);
  EXPECT_EQ(DadadParams::BoomCount_(), 9);
}

TEST_F(ToolsTest, AHammerOnATwoHitBoxLeavesAOneHitBoxAndHitsTheObstaclesBesideIt) {
  Play(
      Level5x4("10,1 10,2 14,0 10,4 10,1\n"
               "10,3 15,0 15,0 18,0 10,3\n"
               "10,1 10,2 10,3 10,4 10,1\n"
               "10,3 10,4 10,1 10,2 10,3\n"));
  Use(USE_::CHUIZI, 7);
  EXPECT_EQ(Lv().Boxs_.at(7), static_cast<int>(BOX_TYPE::BOX));  // its own hit
  EXPECT_EQ(Lv().Boxs_.at(2), static_cast<int>(BOX_TYPE::NORMAL));
  EXPECT_EQ(Lv().Boxs_.at(6), static_cast<int>(BOX_TYPE::BOX));
  EXPECT_EQ(Lv().Boxs_.at(8), static_cast<int>(BOX_TYPE::NORMAL));
  EXPECT_EQ(Removed(), 0);  // no dot stood there
  EXPECT_EQ(Lv().CurStep_, 20);
}

TEST_F(ToolsTest, MarkedDotsInAToolsAreaFireTheirBlasts) {
  Play(Level5x4(kPlain));
  board->Cells().SetBlast(8, 2);  // a column mark in the lightning's row: column 3 goes too
  Use(USE_::LIGHT, 6);
  EXPECT_EQ(Removed(), 8 + 3);
  EXPECT_EQ(board->Cells().Blast(8), 0);  // fired, gone with its dot
}

TEST_F(ToolsTest, ABoxInABlastLineTakesOneHitPerLineThatCrossesIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> blasts;
    BOX_TYPE after;
  };
  const Case cases[] = {
      {"a row and column blast through the box's column", {{2, 3}}, BOX_TYPE::BOX},
      {"two row blasts through the box's row", {{5, 1}, {9, 1}}, BOX_TYPE::NORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play(
        Level5x4("10,1 10,2 10,3 10,4 10,1\n"
                 "10,3 10,4 15,0 10,2 10,3\n"
                 "10,1 10,2 10,3 10,4 10,1\n"
                 "10,3 10,4 10,1 10,2 10,3\n"));
    board->tools().BoomNode_(c.blasts);
    EXPECT_EQ(Lv().Boxs_.at(7), static_cast<int>(c.after));
  }
}

// The sixth dot of a path is marked; when it is cleared a spark flies to the collector and on to a
// random plain dot, once the board rests, which becomes a blaster.
TEST_F(ToolsTest, TheClearedSixthDotOfAPathTurnsADotIntoABlaster) {
  const std::string rows =
      "10,1 10,1 10,1 10,1 10,1\n"
      "10,3 10,4 10,3 10,1 10,1\n"
      "10,2 10,2 10,3 10,4 10,2\n"
      "10,3 10,4 10,2 10,2 10,3\n";
  struct Case {
    const char* name;
    std::vector<int> drag;
    size_t blasters;
  };
  const Case cases[] = {
      {"a path of six", {0, 1, 2, 3, 4, 9}, 1},
      {"a path of seven: the mark stays on the sixth", {0, 1, 2, 3, 4, 9, 8}, 1},
      {"backing off the sixth dot takes its mark away", {0, 1, 2, 3, 4, 9, 4}, 0},
      {"a path of five", {0, 1, 2, 3, 4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play(Level5x4(rows));
    board->Play(c.drag);
    size_t blasters = 0;
    for (auto [i, stored] : Lv().Colors_) {
      const int mark = board->Cells().Blast(i);
      blasters += mark != 0;
      if (mark) {
        EXPECT_TRUE(mark == 1 || mark == 2);
      }
    }
    EXPECT_EQ(blasters, c.blasters);
    EXPECT_EQ(board->Cells().SixMark(), -1);
    EXPECT_EQ(board->sixMgr().count(), 0);
    EXPECT_EQ(board->sixMgr().flying(), 0);
  }
}

TEST_F(ToolsTest, ASixthDotOnIceThatHoldsStillSendsItsSpark) {
  // The ice dot at cell 4 needs nine points; a path of six gives it six and it holds its dot.
  Play(
      "mode 4\nsize 5/4\nlimit 0/20\ncolor x 4\nstar 0/0/1000000\nother 9\n"
      "10,1 10,1 10,1 10,1 13,1\n"
      "10,3 10,4 10,3 10,1 10,2\n"
      "10,2 10,2 10,3 10,4 10,2\n"
      "10,3 10,4 10,2 10,2 10,3\n");
  board->Play({0, 1, 2, 3, 8, 4});
  EXPECT_EQ(Lv().Boxs_.at(4), static_cast<int>(BOX_TYPE::ICE));
  EXPECT_EQ(Color(4), 1);
  int blasters = 0;
  for (auto [i, stored] : Lv().Colors_) blasters += board->Cells().Blast(i) != 0;
  EXPECT_EQ(blasters, 1);
}

// A mark on its way to a dot moves with the dot and goes with it; a dot already aimed at is never
// chosen again while the spark flies.
TEST_F(ToolsTest, AnAimedMarkFollowsItsDotAndCountsAsAMark) {
  Play(Level5x4(kPlain));
  BoardCells& cells = board->Cells();
  const int aim = cells.AimBlast(3, 2);
  cells.RemoveDot(13);  // cell 18's dot falls through 13 later; here cell 3's dot moves down one
  cells.RemoveDot(8);
  cells.MoveDot(3, 8);
  EXPECT_TRUE(cells.Aimed(8));
  for (int k = 0; k < 50; ++k) EXPECT_NE(DadadParams::RandoBall(cells, 0), 8);
  cells.LandBlast(aim);
  EXPECT_EQ(cells.Blast(8), 2);
  const int gone = cells.AimBlast(0, 1);
  cells.RemoveDot(0);
  cells.LandBlast(gone);
  EXPECT_EQ(cells.Blast(0), 0);
}

// True when three dots of one colour touch.
bool HasMove(const LvData& lv) {
  for (int i = 0; i < lv.XY_(); ++i) {
    int c = 0;
    lv.GetData(i, c);
    if (c < 1 || c > 6) continue;
    std::vector<int> group{i};
    for (size_t k = 0; k < group.size(); ++k)
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int n = lv.Neighbour(group[k], dc, dr);
          int nc = 0;
          if (n < 0 || !lv.Colors_.count(n) || (lv.GetData(n, nc), nc) != c) continue;
          if (std::find(group.begin(), group.end(), n) == group.end()) group.push_back(n);
        }
    if (group.size() >= 3) return true;
  }
  return false;
}

std::map<int, int> ColourCounts(const LvData& lv) {
  std::map<int, int> counts;
  for (auto [i, stored] : lv.Colors_) ++counts[stored];
  return counts;
}

// Dots kept apart by boxes: every colour has three or more, but no shuffle can ever join three.
TEST_F(ToolsTest, ABoardWhoseDotsCanNeverTouchIsLostWithoutAShuffle) {
  Play(
      "mode 0\nsize 5/5\nlimit 0/20\ncolor x 2\nstar 0/0/1000000\nother 3\n"
      "10,1 14,0 10,2 14,0 10,1\n"
      "14,0 14,0 14,0 14,0 14,0\n"
      "10,2 14,0 10,1 14,0 10,2\n"
      "14,0 14,0 14,0 14,0 14,0\n"
      "10,1 14,0 10,2 14,0 10,1\n");
  FailWatch lost;
  const auto before = Lv().Colors_;
  board->noMove().NoMoveC();
  EXPECT_EQ(lost.opened, 1);
  EXPECT_EQ(board->noMoveMgr().lastShuffles(), 0);
  EXPECT_TRUE(Lv().Colors_ == before);  // nothing was shuffled that the dots would not show
  EXPECT_EQ(Lv().NoMoveCount_, 0);
  EXPECT_FALSE(board->moveState().FALLING_);
}

// One place on the board where three dots touch, among pairs that boxes keep apart: chance finds a
// move there in one shuffle of a few hundred, so some checks run out of shuffles and lay one out.
TEST_F(ToolsTest, AShuffleThatChanceDoesNotFinishLaysOutAMove) {
  const std::string level =
      "mode 0\nsize 8/5\nlimit 0/20\ncolor x 6\nstar 0/0/1000000\nother 3\n"
      "10,1 10,2 14,0 10,3 10,4 14,0 10,5 10,6\n"
      "14,0 14,0 14,0 14,0 14,0 14,0 14,0 14,0\n"
      "10,2 10,3 14,0 10,4 10,5 14,0 10,6 10,1\n"
      "14,0 14,0 14,0 14,0 14,0 14,0 14,0 14,0\n"
      "10,2 14,0 10,3 10,4 10,1 14,0 10,6 10,5\n";
  bool laidOut = false;
  for (uint32_t seed = 1; seed <= 40 && !laidOut; ++seed) {
    Play(level);
    ASSERT_FALSE(HasMove(Lv()));
    const auto counts = ColourCounts(Lv());
    eng().random().InitState(seed);
    board->noMove().NoMoveC();
    laidOut = board->noMoveMgr().lastShuffles() > NoMove::MaxShuffles;
    EXPECT_TRUE(HasMove(Lv())) << "seed " << seed;
    EXPECT_EQ(ColourCounts(Lv()), counts);
    EXPECT_EQ(Lv().NoMoveCount_, 1);
    EXPECT_TRUE(board->moveState().FALLING_);  // the dots gather and fly back with their colours
    board->Settle();                           // the check the layout armed finds the move that was laid out
    EXPECT_EQ(Lv().NoMoveCount_, 1);
  }
  EXPECT_TRUE(laidOut);
}

TEST_F(ToolsTest, AWonLevelIsNeitherShuffledNorLostByTheDeadlockCheck) {
  // Collect the three dots of colour 1; the boxes above them keep their cells empty, so no colour
  // has three dots afterwards.
  Play(
      "mode 2\nsize 3/3\nlimit 0/20\ncolor x 4\nstar 0/0/1000000\ngoal x 1\ncount x 3\n"
      "15,0 15,0 15,0\n"
      "10,1 10,1 10,1\n"
      "10,2 10,3 10,4\n");
  FailWatch lost;
  board->Play({3, 4, 5});
  ASSERT_EQ(Lv().Colors_.size(), 3u);
  ASSERT_TRUE(Lv().IsWin_);
  board->noMove().NoMoveC();
  EXPECT_EQ(lost.opened, 0);
  EXPECT_EQ(Lv().NoMoveCount_, 0);
}

TEST_F(ToolsTest, TheGroupSearchCoversABoardOfOneColourAsLargeAsTheFormatAllows) {
  // 316 x 316 cells of one colour: one group of every cell, searched without a deep recursion.
  std::string level = "mode 0\nsize 316/316\nlimit 0/20\ncolor x 1\nstar 0/0/1000000\nother 3\n";
  for (int row = 0; row < 316; ++row) {
    for (int col = 0; col < 316; ++col) level += col ? " 10" : "10";
    level += "\n";
  }
  Play(level);
  EXPECT_EQ(board->noMove().GetList().size(), 316u * 316u);
}

TEST_F(ToolsTest, AWaveOfFallingDotsMovesByItsLongestDrop) {
  const std::pair<int, float> cases[] = {{0, 14}, {1, 10}, {2, 12}, {3, 13}, {4, 14}, {11, 14}};
  for (auto [rows, speed] : cases) {
    ItemPath path;
    path.SetSpeed(rows);
    EXPECT_EQ(path.Speed_, speed) << rows << " rows";
  }
}

}  // namespace

namespace {

// A 6 x 4 score level whose top row is one colour and whose other rows hold no path of three.
std::string Row6(const std::string& limit = "0/20", int mode = 0, const std::string& goal = "other 3\n") {
  return "mode " + std::to_string(mode) + "\nsize 6/4\nlimit " + limit + "\ncolor x 4\nstar 0/0/1000000\n" +
         goal +
         "10,1 10,1 10,1 10,1 10,1 10,1\n"
         "10,2 10,3 10,2 10,3 10,2 10,3\n"
         "10,3 10,4 10,3 10,4 10,3 10,4\n"
         "10,4 10,2 10,4 10,2 10,4 10,2\n";
}

// The game window ended at once (as the way home ends it) while one of its board's effects is on
// its way: the effect lands on nothing, and the next level plays as usual.
TEST_F(BoardTest, TheGameWindowEndedWhileItsEffectsFlyLeavesTheNextLevelPlayable) {
  struct Case {
    const char* name;
    std::vector<std::string> move;
    bool spark;  // what flies: the sixth dot's spark, or the tool's strike
  };
  const Case cases[] = {
      {"the sixth dot's spark", {"drag 0 1 2 3 4 5"}, true},
      {"the hammer", {"tool hammer", "drag 9"}, false},
      {"the bomb", {"tool bomb", "drag 9"}, false},
      {"the lightning", {"tool lightning", "drag 9"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Play(Row6()));
    for (const std::string& step : c.move) Do(step);
    DadadCenter* board = OpenBoard();
    ASSERT_NE(board, nullptr);
    bool flying = false;
    for (int k = 0; k < 200 && !flying; ++k) {
      flying = c.spark ? board->sixMgr().flying() > 0 : board->toolsMgr().striking();
      if (!flying) Do("frames 1");
    }
    ASSERT_TRUE(flying);
    WndBase* game = WndMgr::Inst()->TopWnd();
    ASSERT_EQ(game->WndName_(), "DadadWnd");
    game->OnClose();
    Do("wait 3");
    EXPECT_FALSE(game->IsOpen());
    Do("send OpenDadadWnd");
    ASSERT_NO_FATAL_FAILURE(PastIntro());
    EXPECT_EQ(Level()["cur_score"], 0);
    Do("drag 0 1 2");
    Do("wait 2");
    EXPECT_EQ(Level()["cur_score"], 300);
    session.reset();
  }
}

TEST_F(BoardTest, ThePathMeterFillsThreeDotsAStageAndEmptiesAtTheRelease) {
  Play(Row6());
  auto bars = [this] {
    std::vector<int> values;
    for (int k = 0; k < 4; ++k)
      values.push_back(static_cast<int>(std::lround(
          Do("ui /DadadWnd/_Speaker/_Bar" + std::to_string(k) + " 0")["node"]["value"].get<double>())));
    return values;
  };
  struct Step {
    const char* touch;
    int cell;
    std::vector<int> bars;
  };
  const Step steps[] = {
      {"down", 0, {33, 0, 33, 0}},     {"move", 1, {66, 0, 66, 0}},     {"move", 2, {100, 0, 100, 0}},
      {"move", 3, {100, 33, 100, 33}}, {"move", 4, {100, 66, 100, 66}}, {"move", 5, {100, 100, 100, 100}},
      {"move", 4, {100, 66, 100, 66}}, {"move", 3, {100, 33, 100, 33}}, {"move", 2, {100, 0, 100, 0}},
      {"move", 3, {100, 33, 100, 33}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.touch) + " " + std::to_string(s.cell));
    Do(std::string(s.touch) + " " + CellPoint(s.cell));
    Do("frames 12");  // the bars move in 0.15 s
    EXPECT_EQ(bars(), s.bars);
  }
  EXPECT_EQ(Do("ui /DadadWnd/_Speaker/_Bar3 0")["node"]["controllers"]["_Color"], "1");
  Do("up " + CellPoint(3));
  Do("frames 30");  // the upper pair empties first, then the lower one
  EXPECT_EQ(bars(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(BoardTest, ALevelOutOfMovesTakesNoFurtherPathOrToolAndOffersToContinueOnce) {
  Play(Row6("0/1"));
  Watch offers(MsgID::OpenDadadContinueWnd);
  Do("drag 6 7 8");  // no path: costs nothing
  EXPECT_EQ(Level()["cur_step"], 1);
  Do("drag 0 1 2");
  EXPECT_EQ(Level()["cur_step"], 0);
  Do("wait 2");  // the board at rest, the fail check not yet done
  Do("drag 3 4 5");
  Do("tool hammer");
  Do("drag 9");
  Do("wait 1");
  const Json lv = Level();
  EXPECT_EQ(lv["cur_step"], 0);
  EXPECT_EQ(lv["cur_score"], 300);
  EXPECT_EQ(Do("store get _ChuiziCount int 10")["value"], 10);
  Do("wait 4");
  EXPECT_EQ(offers.opened, 1);
  EXPECT_EQ(Level()["cur_step"], 0);
}

TEST_F(BoardTest, AToolLiftedOutsideTheBoardStaysArmedUntilTheToolBarPutsItDown) {
  Play(Row6());
  Do("tool bomb");
  Do("down 360 1250");
  Do("up 360 1250");
  Do("wait 1");
  EXPECT_EQ(OpenBoard()->moveState().USE_STATUS_, static_cast<int>(USE_::BOOM));
  EXPECT_EQ(Level()["cur_score"], 0);
  Do("send DadadRefreshProps");
  EXPECT_EQ(OpenBoard()->moveState().USE_STATUS_, 0);
  Do("drag 0 1 2");  // an ordinary path again
  Do("wait 2");
  EXPECT_EQ(Level()["cur_score"], 300);
}

// The hammer strikes 0.5 s after its animation starts, the lightning when its strike ends (before
// its sweep); each clear follows.
TEST_F(BoardTest, AToolClearsWhenItsAnimationStrikes) {
  struct Case {
    const char* tool;
    double before, after;  // seconds after the release: the dot still there, and gone
  };
  const Case cases[] = {{"hammer", 0.6, 0.8}, {"lightning", 0.3, 0.45}};
  Play(Row6());
  // The dots removed so far, as the level counts what it collected.
  auto removed = [this] {
    int n = 0;
    const Json lv = Level();
    for (const Json& count : lv["connects"]) n += count.get<int>();
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const int before = removed();
    Do(std::string("tool ") + c.tool);
    Do("drag 8");
    Do("wait " + std::to_string(c.before - 0.016));
    EXPECT_EQ(removed(), before);
    Do("wait " + std::to_string(c.after - c.before));
    EXPECT_GT(removed(), before);
    Do("wait 3");
  }
  EXPECT_EQ(Do("store get _ChuiziCount int")["value"], 9);
  EXPECT_EQ(Do("store get _LightCount int")["value"], 9);
}

// A win converts the moves left into blasters (at most 8; 3 on a timed level), the moves text
// counting down as it goes, fires them and opens the result window.
TEST_F(BoardTest, AWinTurnsTheMovesLeftIntoBlastersAndOpensTheResultWindow) {
  struct Case {
    const char* name;
    std::string limit;
    std::string movesText;  // right after the winning move
    int lowest;             // the moves text at the end of the conversion
    size_t blasters;
  };
  const Case cases[] = {
      {"twelve moves left: eight blasters", "0/13", "12", 4, 8},
      {"three moves left", "0/4", "3", 0, 3},
      {"a timed level: three blasters, the clock untouched", "1/60", "01:00", -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play(Row6(c.limit, 2, "goal x 1\ncount x 3\n"));
    Watch over(MsgID::OpenDadadOverWnd);
    Do("drag 0 1 2");
    auto movesText = [this] { return Do("ui /DadadWnd/_Mode/_Txt0 0")["node"]["text"].get<std::string>(); };
    EXPECT_EQ(movesText(), c.movesText);  // the winning move is shown at once
    DadadCenter* board = OpenBoard();
    size_t most = 0;
    std::set<std::string> shown;
    for (int frame = 0; frame < 1500 && !over.opened; ++frame) {
      Do("frames 1");
      size_t marked = 0;
      // Landed or on its way: the last mark lands as the blasters go off.
      for (auto [i, dot] : board->Colors_) marked += board->Cells().Blast(i) != 0 || board->Cells().Aimed(i);
      most = std::max(most, marked);
      shown.insert(movesText());
    }
    EXPECT_EQ(over.opened, 1);
    EXPECT_EQ(most, c.blasters);
    if (c.lowest >= 0) {
      EXPECT_EQ(shown.count(std::to_string(c.lowest)), 1u);
      EXPECT_EQ(shown.count(std::to_string(c.lowest - 1)), 0u);
    } else {
      EXPECT_EQ(shown, (std::set<std::string>{c.movesText}));
    }
    EXPECT_FALSE(Level()["falling"].get<bool>());
    session.reset();
  }
}

TEST_F(BoardTest, TheBombCountersOfABombLevelShowTheMovesLeft) {
  Play(
      "mode 5\nsize 6/4\nlimit 0/15\ncolor x 4\nstar 0/0/1000000\nboom x\nboom 6/0\n"
      "10,1 10,1 10,1 10,1 10,1 10,1\n"
      "10,2 10,3 10,2 10,3 10,2 10,3\n"
      "10,3 10,4 10,3 10,4 10,3 10,4\n"
      "10,4 10,2 10,4 10,2 10,4 10,2\n");
  auto counters = [this] {
    std::set<std::string> texts;
    const Json dots = Do("ui /DadadWnd/_GridCollects/_ItemRoot 3")["node"];
    for (const Json& dot : dots["children"])
      for (const Json& part : dot["children"])
        if (part["name"] == "_Boom" && part["visible"] == true)
          for (const Json& t : part["children"])
            if (t["name"] == "title") texts.insert(t["text"].get<std::string>());
    return texts;
  };
  EXPECT_EQ(counters(), (std::set<std::string>{"15"}));
  Do("drag 0 1 2");
  Do("frames 1");
  EXPECT_EQ(counters().count("14"), 1u);
  EXPECT_EQ(counters().count("15"), 0u);
}

}  // namespace

namespace {

// Every board the format allows, on every screen shape the driver can give, stands between the HUD
// and the tool bar, inside the screen, its path meter beside it, at full size whenever it fits.
TEST_F(BoardTest, EveryBoardFitsBetweenTheHudAndTheToolBarOnEveryScreen) {
  // The single cell comes last: a board without a move goes to the fail window, which would stand
  // in front of the boards after it.
  const std::pair<int, int> sizes[] = {{6, 6},  {7, 8},  {12, 12}, {16, 9}, {9, 16},
                                       {40, 3}, {3, 40}, {30, 30}, {1, 1}};
  for (size_t k = 0; k < std::size(sizes); ++k) {
    const auto [x, y] = sizes[k];
    std::string level = "mode 0\nsize " + std::to_string(x) + "/" + std::to_string(y) +
                        "\nlimit 0/20\ncolor x 1\nstar 0/0/1000000\nother 3\n";
    for (int row = 0; row < y; ++row)
      for (int col = 0; col < x; ++col) level += col + 1 < x ? "10 " : "10\n";
    dir.Write("overlay/cfg/dadad_levels/" + std::to_string(k + 2), level);
  }
  for (const char* screen :
       {"720x1280x0", "1080x2400x80", "768x1024x0", "1280x720x0", "600x1280x0", "1440x3200x140"}) {
    const TempDir store;  // each screen on a fresh install: the single cell's fail window stays behind
    Play(Row6(), {"--screen", screen, "--store", (store.path() / "store.db").string()});
    const Json app = Do("app");
    const double width = app["gui_w"].get<double>();
    for (size_t k = 0; k < std::size(sizes); ++k) {
      const auto [x, y] = sizes[k];
      SCOPED_TRACE(std::string(screen) + ", a board of " + std::to_string(x) + " x " + std::to_string(y));
      Do("store set _DADAD_LEVEL int " + std::to_string(k + 2));
      Do("send DadadRestart");
      PastIntro();
      auto rect = [this](const std::string& path) { return Do("ui " + path + " 0")["node"]; };
      const Json board = rect("/DadadWnd/_GridCollects/_BoardBg"), hud = rect("/DadadWnd/_Mode"),
                 window = rect("/DadadWnd"), left = rect("/DadadWnd/_Speaker/_Bar0"),
                 right = rect("/DadadWnd/_Speaker/_Bar2");
      const double top = board["y"], bottom = board["y"].get<double>() + board["h"].get<double>();
      const double west = board["x"], east = board["x"].get<double>() + board["w"].get<double>();
      EXPECT_GE(top, hud["y"].get<double>() + hud["h"].get<double>());
      EXPECT_LE(bottom, window["y"].get<double>() + window["h"].get<double>() - 150);  // the tool bar
      EXPECT_GE(left["x"].get<double>(), 0);
      EXPECT_LE(left["x"].get<double>() + left["w"].get<double>(), west);
      EXPECT_GE(right["x"].get<double>(), east);
      EXPECT_LE(right["x"].get<double>() + right["w"].get<double>(), width);
      if (x <= 7 && y <= 8) {
        EXPECT_NEAR(board["w"].get<double>(), x * 90 + 28, 0.5);  // fits whole
      }
      // The touches reach the cells of a shrunk board too: a path of the top row's first three.
      if (x >= 3) {
        const int moves = Level()["cur_step"];
        Do("drag 0 1 2");
        EXPECT_EQ(Level()["cur_step"], moves - 1);
      }
    }
    session.reset();
  }
}

}  // namespace

namespace {

// The obstacles' rules in one table: whether the cell's dot joins a path, whether the cell holds up
// what is above it, and what one cleared dot beside it leaves of it.
TEST_F(ToolsTest, EveryObstacleKeepsItsRulesAcrossClearingAndGravity) {
  struct Case {
    BOX_TYPE type;
    bool joins;    // its dot joins a path
    bool holds;    // the dot above it stays when the cell below it empties
    BOX_TYPE hit;  // after a dot beside it is cleared
  };
  const Case cases[] = {
      {BOX_TYPE::ICE, true, true, BOX_TYPE::ICE},  // ice is never hit from the side
      {BOX_TYPE::BOX, false, true, BOX_TYPE::NORMAL},
      {BOX_TYPE::BOX2, false, true, BOX_TYPE::BOX},
      {BOX_TYPE::POISON, false, true, BOX_TYPE::NORMAL},
      {BOX_TYPE::CLOUD, true, false, BOX_TYPE::CLOUD},  // bare floor layers neither
      {BOX_TYPE::CLOUD2, true, false, BOX_TYPE::CLOUD2},
      {BOX_TYPE::CLOUD_BOX, false, true, BOX_TYPE::CLOUD},  // the box goes, the floor stays
      {BOX_TYPE::CLOUD_POISON, false, true, BOX_TYPE::CLOUD},
      {BOX_TYPE::CLOUD2_BOX, false, true, BOX_TYPE::CLOUD2},
      {BOX_TYPE::CLOUD2_BOX2, false, true, BOX_TYPE::CLOUD2_BOX},
      {BOX_TYPE::CLOUD2_POISON, false, true, BOX_TYPE::CLOUD2},
  };
  for (const Case& c : cases) {
    const int type = static_cast<int>(c.type);
    SCOPED_TRACE("type " + std::to_string(type));
    const bool dot = !LvData::Block(c.type) || c.type == BOX_TYPE::ICE;
    // The obstacle at cell 4 with a colour-4 dot above it; the bottom row's three 1s clear, the
    // middle one of them beside the obstacle.
    Play(
        "mode 0\nsize 3/3\nlimit 0/20\ncolor x 4\nstar 0/0/1000000\nother 3\n"
        "10,2 10,4 10,3\n"
        "10,3 " +
        std::to_string(type) + "," + (dot ? "4" : "0") +
        " 10,2\n"
        "10,1 10,1 10,1\n");
    EXPECT_EQ(LvData::Cross(c.type), c.joins);
    board->Drag({6, 7, 8});
    EXPECT_EQ(Lv().Boxs_.at(4), static_cast<int>(c.hit));
    board->Settle();
    if (c.holds && LvData::Block(c.hit)) {
      EXPECT_EQ(Color(1), 4);  // held up
    } else {
      EXPECT_NE(Color(7), 0);
    }
    if (!c.holds) {
      EXPECT_EQ(Color(7), 4);  // the dot on the floor fell into the emptied cell
    }
  }
}

// The waits the tools and bonuses hand out: each runs at most once, none runs once forgotten or
// while the board is down, and a step may forget the others while it runs.
TEST_F(RulesTest, BoardStepsRunOnceAndNeverAfterTheyAreForgotten) {
  Play(Level5x4(kPlain));
  bool on = true;  // the live flag of a board of the test's own
  BoardSteps steps(board->View(), on);
  int runs = 0;

  const std::function<void()> once = steps.Guard([&] { ++runs; });
  const std::function<void()> copy = once;
  once();
  copy();
  once();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(steps.Waiting(), 0u);

  const std::function<void()> forgotten = steps.Guard([&] { runs += 10; });
  steps.Forget();
  forgotten();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(steps.Waiting(), 0u);

  // A step that clears the board's waits while it runs finishes, and the others stay quiet.
  std::function<void()> other = steps.Guard([&] { runs += 100; });
  const std::function<void()> clearing = steps.Guard([&] {
    steps.Forget();
    ++runs;
    steps.After(0, [&] { runs += 1000; });  // asked after the clear: it runs
  });
  clearing();
  other();
  board->Settle();
  EXPECT_EQ(runs, 1002);
  EXPECT_EQ(steps.Waiting(), 0u);

  // A board that is down drops what it is handed.
  const std::function<void()> late = steps.Guard([&] { runs = -1; });
  on = false;
  late();
  on = true;
  EXPECT_EQ(runs, 1002);
  EXPECT_EQ(steps.Waiting(), 0u);
}

}  // namespace
