// Level texts, the level record and the puzzle's persistent parameters.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "frame/data_marker.h"
#include "frame/msg_bus.h"
#include "frame/player_prefs_mgr.h"
#include "frame/time_mgr.h"
#include "test_support.h"

namespace {

// A header for a level of `mode` on a board of x by y with `colors` colours.
std::string Header(int mode, int x, int y, int colors = 4, int star3 = 3000, std::string limit = "0/20") {
  return "mode " + std::to_string(mode) + "\nsize " + std::to_string(x) + "/" + std::to_string(y) +
         "\nlimit " + limit + "\ncolor x " + std::to_string(colors) + "\nstar 0/0/" + std::to_string(star3) +
         "\n";
}

class LevelTest : public EngineTest {
 protected:
  void SetUp() override {
    StartEngine();
    eng().mainObject().AddComponent<PlayerPrefsMgr>();
    eng().mainObject().AddComponent<TimeMgr>();
    lv = PoolMgr::Get<LvData>();
  }
  bool Read(const std::string& text) {
    error = {};
    return lv->Read(text, error);
  }
  LvData* lv = nullptr;
  LevelError error;
  MsgBus bus;
};

// The easy assistance thins out two colours of new dots, never one a goal asks for: a falling-piece
// level that also collects a colour stays winnable for the player it is meant to help.
TEST_F(LevelTest, AssistedDotsThinOutOnlyColoursNoGoalAsksFor) {
  struct Case {
    const char* name;
    std::string text;
    std::set<int> thinned;  // drawn only by the unassisted fifth of the draws
  };
  const std::string grid5 = "10 10 10\n10 10 10\n10 10 10\n";
  const Case cases[] = {
      {"a score level thins its two highest colours", Header(0, 3, 3, 5) + "other 0\n" + grid5, {4, 5}},
      {"pieces and the highest colour: the two below it are thinned",
       Header(1, 3, 3, 5) + "goal x 1/5\ncount x 2/10\n" + grid5,
       {3, 4}},
      {"pieces and the two highest colours",
       Header(1, 3, 3, 6) + "goal x 0/5/6\ncount x 2/9/9\n" + grid5,
       {3, 4}},
      {"three colours, two of them goals: one is left to thin",
       Header(1, 3, 3, 3) + "goal x 0/2/3\ncount x 2/9/9\n" + grid5,
       {1}},
      {"only pieces: the two highest colours", Header(1, 3, 3, 4) + "goal x 0\ncount x 2\n" + grid5, {3, 4}},
  };
  DadadParams::ForceEazy_() = true;
  DadadParams::RestEezy(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Read(c.text)) << error.what;
    std::map<int, int> drawn;
    constexpr int kDraws = 4000;
    for (int k = 0; k < kDraws; ++k) ++drawn[lv->EasyColor()];
    std::map<int, int> dots;
    lv->Laves_.clear();  // no pieces: only the colours of the dots
    for (int k = 0; k < kDraws; ++k) ++dots[lv->RandomColor(false, 0)];
    for (int color = 1; color <= lv->MaxColor_; ++color) {
      SCOPED_TRACE(color);
      if (c.thinned.count(color)) {
        EXPECT_EQ(drawn[color], 0);
        EXPECT_LT(dots[color], kDraws / lv->MaxColor_ / 2);
      } else {
        EXPECT_GT(drawn[color], 0);
        EXPECT_GT(dots[color], kDraws / lv->MaxColor_);  // more often than without the assistance
      }
    }
    for (const auto& [key, amount] : lv->Items_) {
      if (key <= 6) {
        EXPECT_FALSE(c.thinned.count(key)) << "goal " << key;
      }
    }
  }
  DadadParams::ForceEazy_() = false;
  DadadParams::RestEezy(1);
  EXPECT_FALSE(DadadParams::EAZY_());
}

TEST_F(LevelTest, MalformedTextsFailAndSayWhere) {
  struct Case {
    const char* name;
    std::string text;
    int line;
  };
  const std::string score = Header(0, 2, 2) + "other 0\n";
  const Case cases[] = {
      {"the text ends in the header", "mode 0\nsize 2/2\n", 2},
      {"a token that is no number", "mode x\n", 0},
      {"a size without its second half", "mode 0\nsize 2\nlimit 0/20\n", 1},
      {"an unknown mode", Header(9, 2, 2) + "other 0\n10 10\n10 10\n", 0},
      {"a row with too few cells", score + "10 10\n10\n", 7},
      {"a row with too many cells", score + "10 10 10\n10 10\n", 6},
      {"too few rows", score + "10 10\n", 7},
      {"a cell that is no number", score + "10 ab\n10 10\n", 6},
      {"a pair cell without its colour", score + "10,1 10,\n10,1 10,1\n", 6},
      {"a pair cell of an unknown colour", score + "10,1 10,9\n10,1 10,1\n", 6},
      {"too many colours", Header(0, 2, 2, 7) + "other 0\n10 10\n10 10\n", 3},
      {"a board of more cells than its ice goals can number", Header(0, 400, 251) + "other 0\n", 1},
      {"a board without columns", Header(0, 0, 2) + "other 0\n", 1},
      {"a goal listed twice", Header(2, 2, 2) + "goal x 1/1\ncount x 3/4\n10 10\n10 10\n", 5},
      {"a goal without a count", Header(2, 2, 2) + "goal x 1/2\ncount x 3\n10 10\n10 10\n", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Read(c.text));
    EXPECT_EQ(error.line, c.line) << error.what;
    EXPECT_FALSE(error.what.empty());
    EXPECT_TRUE(lv->Boxs_.empty());
  }
}

TEST_F(LevelTest, TheBareFormDrawsColoursForDotCellsOnly) {
  ASSERT_TRUE(Read(Header(0, 3, 2) + "other 0\n10 13 60\n14 0 17\n")) << error.what;
  int color = 0;
  for (int dot : {0, 1, 2}) {
    lv->GetData(dot, color);
    EXPECT_TRUE(color >= 1 && color <= 4) << dot;
  }
  EXPECT_FALSE(lv->ContainKeyColor(3));  // a box
  EXPECT_EQ(lv->Boxs_.at(4), 0);         // a hole keeps its entry
  EXPECT_FALSE(lv->ContainKeyColor(4));
  EXPECT_EQ(lv->Boxs_.at(5), 15);  // SUPER_BOX reads as BOX2
}

TEST_F(LevelTest, NeighboursStopAtEveryEdgeWithoutWrapping) {
  ASSERT_TRUE(Read(Header(0, 3, 2) + "other 0\n10 10 10\n10 10 10\n")) << error.what;
  struct Case {
    int cell, dc, dr, expected;
  };
  const Case cases[] = {
      {0, 1, 1, 4},   {4, -1, -1, 0}, {2, 0, 1, 5},   // inside
      {2, 1, 0, -1},  {3, -1, 0, -1},                 // a row's end never reaches the next row
      {0, 0, -1, -1}, {5, 0, 1, -1},  {5, 1, 1, -1},  // above the top, below the bottom
  };
  for (const Case& c : cases)
    EXPECT_EQ(lv->Neighbour(c.cell, c.dc, c.dr), c.expected) << c.cell << " " << c.dc << "," << c.dr;
}

TEST_F(LevelTest, ThePairFormKeepsGivenColoursAndDrawsTheZeros) {
  ASSERT_TRUE(Read(Header(0, 3, 1) + "other 0\n10,2 13,0 17,5\n")) << error.what;
  EXPECT_EQ(lv->Colors_.at(0), 2);
  EXPECT_GE(lv->Colors_.at(1), 1);
  EXPECT_EQ(lv->Boxs_.at(2), 15);
  EXPECT_FALSE(lv->ContainKeyColor(2));
}

TEST_F(LevelTest, StarThresholdsFollowTheThirdStar) {
  struct Case {
    int star3, star1, star2;
  };
  for (Case c : {Case{1000, 333, 666}, Case{2, 0, 0}, Case{3000, 1000, 2000}}) {
    ASSERT_TRUE(Read(Header(0, 1, 1, 4, c.star3) + "other 0\n10\n"));
    EXPECT_EQ(lv->Star1_, c.star1);
    EXPECT_EQ(lv->Star2_, c.star2);
  }
}

TEST_F(LevelTest, ModesSetTheirGoals) {
  ASSERT_TRUE(Read(Header(3, 3, 1) + "cloud x\n20 60 25\n"));
  EXPECT_EQ(lv->Items_.at(20), 4);  // one, two and one floor layers
  ASSERT_TRUE(Read(Header(3, 5, 1) + "cloud x\n28 64 65 68 15\n")) << error.what;
  EXPECT_EQ(lv->Items_.at(20), 7);  // one under poison, two under each cover of CLOUD2, none under a box
  ASSERT_TRUE(Read(Header(4, 3, 1) + "other 3\n13 10 13\n"));
  EXPECT_EQ(lv->Items_, (std::map<int, int>{{DadadParams::ICE_KEY(0), 3}, {DadadParams::ICE_KEY(2), 3}}));
  ASSERT_TRUE(Read(Header(1, 2, 2) + "goal x 0/1\ncount x 2/3\n10 10\n10 10\n"));
  EXPECT_EQ(lv->Items_, (std::map<int, int>{{7, 2}, {8, 3}}));
  ASSERT_TRUE(Read(Header(2, 2, 1, 3) + "goal x 1/0\ncount x 5/6\n10,1 10,0\n"));
  ASSERT_EQ(lv->Items_.size(), 2u);  // colour 1 and a drawn colour other than 1
  EXPECT_EQ(lv->Items_.at(1), 5);
  EXPECT_EQ(lv->Laves_.at(1), 4);  // one colour-1 dot already stands on the board
}

TEST_F(LevelTest, AGoalNoDotOrPieceCanMeetIsLeftOutWithAWarning) {
  lv->Lv_ = 12;
  ASSERT_TRUE(Read(Header(2, 2, 2) + "goal x 1/9/-1\ncount x 3/4/5\n10 10\n10 10\n"));
  EXPECT_EQ(lv->Items_, (std::map<int, int>{{1, 3}}));
  EXPECT_TRUE(Logged("第12关 第6行：goal 9"));
  EXPECT_TRUE(Logged("第12关 第6行：goal -1"));
  ASSERT_TRUE(Read(Header(1, 2, 2) + "goal x 0/1/12\ncount x 1/1/9\n10 10\n10 10\n"));
  EXPECT_EQ(lv->Items_, (std::map<int, int>{{7, 1}, {8, 1}}));  // the pieces, and 12 left out
  // A level whose every goal is left out cannot be played.
  EXPECT_FALSE(Read(Header(2, 2, 2) + "goal x 9\ncount x 3\n10 10\n10 10\n"));
  EXPECT_EQ(error.line, 5);
}

TEST_F(LevelTest, ABoardHasNoSizeLimitButTheCellsItsIceGoalsCanNumber) {
  std::string rows;
  for (int row = 0; row < 15; ++row) {
    for (int col = 0; col < 19; ++col) rows += "10 ";
    rows += "10\n";
  }
  ASSERT_TRUE(Read(Header(0, 20, 15) + "other 3\n" + rows)) << error.what;
  EXPECT_EQ(lv->XY_(), 300);
  EXPECT_EQ(lv->Colors_.size(), 300u);
  EXPECT_FALSE(Read(Header(4, 100001, 1) + "other 3\n"));
  EXPECT_EQ(error.line, 1);
}

TEST_F(LevelTest, MoreBombsThanCellsLeaveTheRestForRefills) {
  ASSERT_TRUE(Read(Header(5, 2, 2) + "boom x\nboom 7/0\n10 14\n10 10\n"));
  EXPECT_EQ(lv->Booms_.size(), 3u);
  EXPECT_EQ(lv->BoomCount_, 4);
  for (int i : {0, 2, 3}) EXPECT_GT(lv->Colors_.at(i), 10000);
  int color = 0;
  lv->GetData(0, color);
  EXPECT_LE(color, 4);  // the plain colour under the bomb
}

TEST_F(LevelTest, ALevelIsWonOnceAndATimedContinueGrantsThirtyOneSeconds) {
  ASSERT_TRUE(Read(Header(0, 1, 1, 4, 300, "1/60") + "other 0\n10\n"));
  lv->Start();
  EXPECT_FALSE(lv->Win_());
  lv->SetScore(3);
  EXPECT_TRUE(lv->IsWin_);
  EXPECT_FALSE(lv->Win_());
  LvData* timed = PoolMgr::Get<LvData>();
  LevelError e;
  ASSERT_TRUE(timed->Read(Header(2, 1, 1, 4, 300, "1/5") + "goal x 1\ncount x 99\n10\n", e));
  LoadMgr::LvData_() = timed;
  timed->Start();
  timed->StartTouch();
  timed->AddTime(-10);
  EXPECT_EQ(timed->CurTime_, 0);
  class Continue : public MsgHandlerBase {
   public:
    Continue() {
      Listen(MsgID::OpenDadadContinueWnd, [](IMsg* m) {
        MsgAs<MsgCallBackBool>(m).Cb_(true);
        return MsgRstInt::One();
      });
    }
  } yes;
  EXPECT_TRUE(timed->Fail_(false));
  EXPECT_FALSE(timed->Start_);
  for (int i = 0; i < 130; ++i) Frame(16);
  EXPECT_TRUE(timed->Start_);
  EXPECT_EQ(timed->CurTime_, 31);
  EXPECT_EQ(DadadParams::FailCount(timed->Lv_), 1);
  LoadMgr::LvData_() = nullptr;
}

// All 5000 levels load; together they have every mode and every cell type, and each obstacle that
// the lessons did not bring is met first alone, on a board with nothing else but plain cells and
// holes.
TEST_F(LevelTest, TheShippedLevelsLoadAndCoverEveryModeAndCellType) {
  StopEngine();
  assetsRoot = PELMORA_ASSETS_DIR;
  StartEngine();
  eng().mainObject().AddComponent<PlayerPrefsMgr>();
  constexpr int kLessons = 6;
  std::set<int> modes, types, written;
  for (int n = 1; n <= 5000; ++n) {
    LvData* level = PoolMgr::Get<LvData>();
    LevelError e;
    ASSERT_TRUE(level->SetValue(n, e)) << n << ": line " << e.line << " " << e.what;
    ASSERT_GT(level->XY_(), 0) << n;
    modes.insert(static_cast<int>(level->Mode_));
    for (const auto& [i, t] : level->Boxs_) types.insert(t);
    PoolMgr::Return(level);
    // The types as the text writes them (a SUPER_BOX is read as a BOX2).
    auto text = ParseLevelText(*eng().assets().LoadText("cfg/dadad_levels/" + std::to_string(n)), e);
    ASSERT_TRUE(text) << n;
    std::set<int> here;
    for (const LevelText::Cell& c : text->cells) here.insert(c.type);
    for (int t : here) {
      if (written.count(t) || n <= kLessons) continue;
      std::set<int> others = here;
      for (int plain : {0, 10, t}) others.erase(plain);
      EXPECT_TRUE(others.empty()) << "cell type " << t << " is first met on level " << n << " among others";
    }
    written.insert(here.begin(), here.end());
  }
  EXPECT_EQ(modes, (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(types, (std::set<int>{0, 10, 13, 14, 15, 18, 20, 25, 28, 60, 64, 65, 68}));
  EXPECT_EQ(written, (std::set<int>{0, 10, 13, 14, 15, 17, 18, 20, 25, 28, 60, 64, 65, 68}));
}

TEST_F(LevelTest, LevelsAboveFiveThousandPlayALevelFromTheMiddle) {
  for (int i = 0; i < 20; ++i) {
    LevelError e;
    lv->SetValue(5001, e);  // those levels are not in this test's assets: the number is what counts
    EXPECT_GE(lv->Lv_, 1000);
    EXPECT_LE(lv->Lv_, 4999);
  }
}

TEST_F(LevelTest, AMarkedLevelTextIsDecoded) {
  WriteAsset("settings.json", R"({"data_marker":"pelmora"})");
  std::string marked = EncodeBase64(Header(0, 1, 1) + "other 0\n10\n");
  marked.insert(3, "pelmora");
  WriteAsset("cfg/dadad_levels/3.txt", marked);
  WriteAsset("cfg/dadad_levels/4.txt", "pelmora***");
  LevelError e;
  EXPECT_TRUE(lv->SetValue(3, e)) << e.what;
  EXPECT_FALSE(lv->SetValue(4, e));
  EXPECT_NE(e.what.find("Base64"), std::string::npos);
}

class LoadMgrTest : public LevelTest {};

TEST_F(LoadMgrTest, ABrokenLevelKeepsThePlayerWhereTheyWere) {
  WriteAsset("cfg/dadad_levels/1.txt", Header(0, 2, 1) + "other 0\n10 10\n");
  WriteAsset("cfg/dadad_levels/2.txt", Header(0, 2, 1) + "other 0\n10\n");
  std::vector<std::string> tips;
  class Tips : public MsgHandlerBase {
   public:
    explicit Tips(std::vector<std::string>& t) {
      Listen(MsgID::TextTip, [&t](IMsg* m) -> IMsgResult* {
        t.push_back(MsgAs<MsgString>(m).Str_);
        return nullptr;
      });
    }
  } watcher(tips);
  ASSERT_TRUE(LoadMgr::Load(1)) << (logs.empty() ? "" : logs.back().second);
  LvData* first = LoadMgr::LvData_();
  EXPECT_FALSE(LoadMgr::Load(2));
  EXPECT_EQ(LoadMgr::LvData_(), first);
  EXPECT_EQ(DadadParams::MaxLevel_(), 1);
  EXPECT_TRUE(Logged("关卡数据错误：第2关 第7行"));
  EXPECT_EQ(tips, (std::vector<std::string>{"关卡加载失败"}));
  EXPECT_FALSE(LoadMgr::Load(77));  // no such level at all
  EXPECT_TRUE(Logged("第77关"));
}

// A record goes back to the pool won, touched, shuffled and with its win still to be announced;
// handed out again it knows nothing of that level, and the win is never announced.
TEST_F(LoadMgrTest, ARecordHandedOutAgainStartsAfreshAndItsWinStaysUnsaid) {
  WriteAsset("cfg/dadad_levels/1.txt", Header(2, 2, 1, 4, 300, "1/60") + "goal x 1\ncount x 1\n10,1 10,2\n");
  class Wins : public MsgHandlerBase {
   public:
    Wins() {
      Listen(MsgID::DadadWin, [this](IMsg*) -> IMsgResult* {
        ++sent;
        return nullptr;
      });
    }
    int sent = 0;
  } wins;
  ASSERT_TRUE(LoadMgr::Load(1));
  LvData* won = LoadMgr::LvData_();
  won->Start();
  won->StartTouch();
  won->NoMoveCount_ = 2;
  won->CollectItem(1, 1);
  ASSERT_TRUE(won->IsWin_);
  ASSERT_TRUE(LoadMgr::Load(1));  // a restart within the second and a half
  ASSERT_TRUE(LoadMgr::Load(1));  // and another: the won record is handed out again
  EXPECT_EQ(LoadMgr::LvData_(), won);
  for (int i = 0; i < 150; ++i) Frame(16);
  EXPECT_EQ(wins.sent, 0);
  EXPECT_FALSE(won->IsWin_);
  EXPECT_FALSE(won->BegainTouch_);
  EXPECT_EQ(won->NoMoveCount_, 0);
  EXPECT_TRUE(won->Connects_.empty());
  PoolMgr::Return(won);
  LoadMgr::LvData_() = nullptr;
  EXPECT_TRUE(static_cast<const LvState&>(*won) == LvState{});  // every value of the record
  // The same win left alone is announced once, a second and a half later.
  ASSERT_TRUE(LoadMgr::Load(1));
  LoadMgr::LvData_()->Start();
  LoadMgr::LvData_()->CollectItem(1, 1);
  for (int i = 0; i < 150; ++i) Frame(16);
  EXPECT_EQ(wins.sent, 1);
}

TEST_F(LoadMgrTest, AFallingLevelPlacesItsPiecesByItsOwnCellsWhateverWasPlayedBefore) {
  // A column of five cells, then a falling level of one row: every cell of it is at the bottom,
  // where a piece is never placed. Read against the column, cell 0 would have cells below it.
  WriteAsset("cfg/dadad_levels/1.txt", Header(0, 1, 5) + "other 0\n10\n10\n10\n10\n10\n");
  WriteAsset("cfg/dadad_levels/2.txt", Header(1, 2, 1) + "goal x 0\ncount x 1\n10 10\n");
  ASSERT_TRUE(LoadMgr::Load(1));
  ASSERT_TRUE(LoadMgr::Load(2));
  for (auto [i, c] : LoadMgr::LvData_()->Colors_) EXPECT_LT(c, 7) << i;
  EXPECT_EQ(LoadMgr::LvData_()->Laves_.at(7), 1);  // still to come
}

TEST_F(LoadMgrTest, AFallingLevelLaysOutTheSameBoardOnItsFirstLoadAndOnARestart) {
  // A tall one-column level first: a falling level read against it would see cells below cells
  // that its own bottom row does not have.
  WriteAsset("cfg/dadad_levels/1.txt", Header(0, 1, 9) + "other 0\n10\n10\n10\n10\n10\n10\n10\n10\n10\n");
  std::string rows;
  for (int row = 0; row < 8; ++row) rows += "10 10 10 10 10 10 10\n";
  WriteAsset("cfg/dadad_levels/3.txt", Header(1, 7, 8) + "goal x 0/1\ncount x 2/2\n" + rows);
  ASSERT_TRUE(LoadMgr::Load(1));
  eng().random().InitState(99);
  ASSERT_TRUE(LoadMgr::Load(3));
  const auto first = LoadMgr::LvData_()->Colors_;
  eng().random().InitState(99);
  ASSERT_TRUE(LoadMgr::Load(3));  // the restart
  EXPECT_TRUE(LoadMgr::LvData_()->Colors_ == first);
  int pieces = 0;
  for (auto [i, c] : first) pieces += c == 7 || c == 8;
  EXPECT_GT(pieces, 0);
}

class ParamsTest : public LevelTest {};

TEST_F(ParamsTest, AFreshInstallStartsAtLevelOneWithTenOfEachTool) {
  EXPECT_EQ(DadadParams::CurLevel_(), 1);
  EXPECT_EQ(DadadParams::MaxLevel_(), 1);
  for (int n : {DadadParams::ChuiziCount_(), DadadParams::BoomCount_(), DadadParams::LightCount_(),
                DadadParams::AddStepCount_(), DadadParams::AddTimeCount_()})
    EXPECT_EQ(n, 10);
}

TEST_F(ParamsTest, StarsAndBestScoresOnlyGoUp) {
  DadadParams::SetStar(5, 3);
  const std::string stored = PlayerPrefsMgr::GetString("DADAD_LEVELS_STAR");
  DadadParams::SetStar(5, 2);
  EXPECT_EQ(DadadParams::GetStar(5), 3);
  EXPECT_EQ(PlayerPrefsMgr::GetString("DADAD_LEVELS_STAR"), stored);
  EXPECT_EQ(stored, R"({"keys":[5],"values":[3]})");
  PlayerPrefsMgr::SetInt("_MAX_SCORE3", 700);
  EXPECT_EQ(DadadParams::MaxScore_(3, 500), 700);
  PlayerPrefsMgr::SetInt("_MAX_SCORE3", 300);
  EXPECT_EQ(DadadParams::MaxScore_(3, 500), 500);
  EXPECT_EQ(PlayerPrefsMgr::GetInt("_MAX_SCORE3", 0), 500);
}

TEST_F(ParamsTest, ADamagedStarTableIsKeptAsideAndStartsEmpty) {
  PlayerPrefsMgr::SetString("DADAD_LEVELS_STAR", "{broken");
  EXPECT_EQ(DadadParams::GetStar(1), 0);
  EXPECT_EQ(PlayerPrefsMgr::GetString("DADAD_LEVELS_STAR_DAMAGED"), "{broken");
  DadadParams::SetStar(1, 2);
  EXPECT_EQ(DadadParams::GetStar(1), 2);
  EXPECT_TRUE(Logged("DADAD_LEVELS_STAR_DAMAGED"));
}

TEST_F(ParamsTest, EasyLoadsFollowThreeFailuresInARowAndAWinEndsThem) {
  auto easyShare = [](int lv) {
    int easy = 0;
    for (int i = 0; i < 500; ++i) {
      DadadParams::RestEezy(lv);
      easy += DadadParams::EAZY_();
    }
    return easy;
  };
  for (int i = 0; i < 2; ++i) DadadParams::SetFail(4, true);
  EXPECT_EQ(easyShare(4), 0);
  DadadParams::SetFail(4, true);
  const int share = easyShare(4);
  EXPECT_GT(share, 50);
  EXPECT_LT(share, 150);
  DadadParams::SetFail(4, false);
  EXPECT_EQ(easyShare(4), 0);
}

TEST_F(ParamsTest, RandomColoursStayWithinSixAndAvoidGoals) {
  for (int i = 0; i < 200; ++i) {
    const int c = DadadParams::RandomColor(8, {{2, 1}});
    EXPECT_TRUE(c >= 1 && c <= 6 && c != 2) << c;
  }
  EXPECT_EQ(DadadParams::RandomColor(6, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}), -1);
}

TEST_F(ParamsTest, PoisonSpreadsToOneNeighbourWithoutCrossingTheEdge) {
  std::vector<int> poisoned;
  class Board : public MsgHandlerBase {
   public:
    explicit Board(std::vector<int>& p) {
      Listen(MsgID::DadadPOI, [&p](IMsg* m) -> IMsgResult* {
        p.push_back(MsgAs<MsgInt>(m).Value_);
        return nullptr;
      });
    }
  } board(poisoned);
  // Poison in column 0 of row 1; the only dot is at the end of row 0 (index 2): never a neighbour.
  ASSERT_TRUE(Read(Header(0, 3, 2) + "other 0\n14,0 14,0 10,1\n18,0 14,0 14,0\n"));
  LoadMgr::LvData_() = lv;
  DadadParams::Poison();
  EXPECT_TRUE(poisoned.empty());
  // Two poisons beside one dot: it is the one candidate, and it turns into poison.
  ASSERT_TRUE(Read(Header(0, 3, 1) + "other 0\n18,0 10,3 18,0\n"));
  DadadParams::Poison();
  EXPECT_EQ(poisoned, (std::vector<int>{1}));
  EXPECT_EQ(lv->Boxs_.at(1), static_cast<int>(BOX_TYPE::POISON));
  EXPECT_FALSE(lv->ContainKeyColor(1));
  // Bomb dots and pieces are never poisoned.
  ASSERT_TRUE(Read(Header(0, 3, 1) + "other 0\n18,0 10,10002 10,7\n"));
  DadadParams::Poison();
  EXPECT_EQ(poisoned.size(), 1u);
  LoadMgr::LvData_() = nullptr;
}

}  // namespace

#include "board/ice_cube_collect.h"

namespace {

TEST_F(LevelTest, ToolsGiveIceFivePointsAndALightningCountsItsCellOnce) {
  // Ice with dots at 0, 2, 4 and 8 of a 3 x 3 board; the other cells plain.
  ASSERT_TRUE(Read(Header(4, 3, 3) + "other 9\n13,1 10,2 13,3\n10,4 13,1 10,2\n10,3 10,4 13,2\n"));
  LoadMgr::LvData_() = lv;
  lv->Start();
  auto points = [this](int cell) {
    auto it = lv->Connects_.find(DadadParams::ICE_KEY(cell));
    return it == lv->Connects_.end() ? 0 : it->second;
  };
  IceCubeCollect::BOOM_ICE_LIGHT(4);  // row 1 and column 1 cross at the ice cell 4
  EXPECT_EQ(points(4), 5);
  EXPECT_EQ(points(0), 0);
  IceCubeCollect::BOOM_ICE_XY(3);  // column 0: nothing to its left; 0 and 4 are in the square
  EXPECT_EQ(points(0), 5);
  EXPECT_EQ(points(4), 10);
  EXPECT_EQ(points(2), 0);
  IceCubeCollect::BOOM_CHUIZI(8);
  IceCubeCollect::BOOM_CHUIZI(7);  // no ice there
  EXPECT_EQ(points(8), 5);
  EXPECT_EQ(points(7), 0);
  IceCubeCollect::REMOVE_ICE({0, 1, 2}, 1);  // a positive status gives nothing
  EXPECT_EQ(points(0), 5);
  LoadMgr::LvData_() = nullptr;
}

}  // namespace
