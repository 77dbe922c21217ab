// The tools, the sixth-dot bonus, the level-end bonus and the path meter, and the faults found when
// the game was tried: the rules on the headless board, and what the game window shows through the
// driver.
#include "board/tools.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "board/board_cells.h"
#include "board/boom.h"
#include "board/fall.h"
#include "board/no_move.h"
#include "board/win.h"
#include "frame/task_type.h"
#include "rules_fixture.h"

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
    DadadParams::USE_STATUS_() = static_cast<int>(tool);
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
    EXPECT_EQ(DadadParams::USE_STATUS_(), 0);              // the tool bar's refresh disarmed it
    EXPECT_EQ(static_cast<int>(Lv().Colors_.size()), 20);  // refilled
    EXPECT_FALSE(DadadParams::FALLING_());
    const std::vector<TaskWatch::Report> reported{{static_cast<int>(c.task), 1, true},
                                                  {static_cast<int>(TaskType::Daily_Tools), 1, true}};
    EXPECT_EQ(tasks.reports, reported);
  }
}

TEST_F(ToolsTest, AToolLiftedOutsideTheBoardWastesNothingAndStaysArmed) {
  Play(Level5x4(kPlain));
  Use(USE_::BOOM, -1);
  EXPECT_EQ(DadadParams::USE_STATUS_(), static_cast<int>(USE_::BOOM));
  EXPECT_EQ(DadadParams::BoomCount_(), 10);
  EXPECT_EQ(Removed(), 0);
  EXPECT_FALSE(DadadParams::FALLING_());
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
    board->ToolsMgr_->BoomNode_(c.blasts);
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
    EXPECT_EQ(board->SixMgr_->count(), 0);
    EXPECT_EQ(board->SixMgr_->flying(), 0);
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
  board->NoMoveMgr_->NoMoveC();
  EXPECT_EQ(lost.opened, 1);
  EXPECT_EQ(board->NoMoveMgr_->lastShuffles(), 0);
  EXPECT_TRUE(Lv().Colors_ == before);  // nothing was shuffled that the dots would not show
  EXPECT_EQ(Lv().NoMoveCount_, 0);
  EXPECT_FALSE(DadadParams::FALLING_());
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
    board->NoMoveMgr_->NoMoveC();
    EXPECT_TRUE(HasMove(Lv())) << "seed " << seed;
    EXPECT_EQ(ColourCounts(Lv()), counts);
    EXPECT_EQ(Lv().NoMoveCount_, 1);
    EXPECT_TRUE(DadadParams::FALLING_());  // the dots gather and fly back with their colours
    board->Settle();
    laidOut = board->NoMoveMgr_->lastShuffles() > NoMove::MaxShuffles;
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
  board->NoMoveMgr_->NoMoveC();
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
  EXPECT_EQ(board->NoMoveMgr_->GetList().size(), 316u * 316u);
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
