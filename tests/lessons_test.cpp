// The lessons of the first six levels under the driver: the how-to-play demonstration, the mask
// and the path of each step, the touch filter, the free tool of a tool lesson, the tools the tool
// bar reveals, and a lesson level whose text no longer fits its path.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/board_cells.h"
#include "board/guide_ctrl.h"
#include "board/howtoplay_ctrl.h"
#include "board/no_move.h"
#include "board/six.h"
#include "board/tools.h"
#include "board_fixtures.h"
#include "frame/lang_mgr.h"
#include "frame/lang_text.h"
#include "level/dadad_event_mgr.h"
#include "level/how_to_dadad.h"
#include "level/how_to_play_wnd.h"
#include "toolkit/ui_text.h"
#include "ui/mtext.h"

namespace {

DadadEventMgr* LevelMgr() {
  for (const auto& m : MgrRoot::Inst()->GameMgrs())
    if (auto* level = dynamic_cast<DadadEventMgr*>(m.get())) return level;
  return nullptr;
}

class LessonTest : public DriverFixture {
 protected:
  LessonTest() { lessonsDue = true; }
  // A first start on level `lv`, the lessons of the levels before it given, with `extra` options.
  void StartOn(int lv, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> options{"--pref", "_DADAD_LEVEL=int:" + std::to_string(lv), "--pref",
                                     "_DADAD_MAX_LEVEL=int:" + std::to_string(lv)};
    for (int before = 1; before < lv; ++before) {
      options.push_back("--pref");
      options.push_back(GuideCtrl::Key(before) + "=int:1");
    }
    options.insert(options.end(), extra.begin(), extra.end());
    ASSERT_NO_FATAL_FAILURE(Start(options));
    PastSplash();
    // The goal intro plays first; then the demonstration opens, or the level starts.
    for (int k = 0; k < 40 && !DemoShowing() && !LoadMgr::LvData_()->Start_; ++k) Do("wait 0.25");
  }
  // The same on level 1 = `level`, a level text of the test's own.
  void StartOnText(const std::string& level) {
    dir.Write("overlay/cfg/dadad_levels/1", level);
    StartOn(1, {"--overlay", (dir.path() / "overlay").string()});
  }
  static bool DemoShowing() {
    const HowToPlayWnd* wnd = LevelMgr()->HowToPlay();
    return wnd && wnd->Showing();
  }
  Json Node(const std::string& path) { return Do("ui " + path + " 1")["node"]; }
  bool Shown(const std::string& path) { return Node(path)["shown"].get<bool>(); }
  // The dots lifted above the mask.
  size_t Lifted() { return Node("/DadadWnd/_GridCollects/_GuideRoot/_RootA")["children"].size(); }
  bool MaskShown() { return Shown("/DadadWnd/_GridCollects/_GuideRoot"); }
  // The player closes the demonstration; the level starts with its lesson.
  void CloseDemo() {
    Do("wait 0.5");  // the window comes in
    Do("tap /HowToPlay//_OkBtn");
    Do("wait 1");
    ASSERT_FALSE(DemoShowing());
  }
  // A path drawn and the board settled.
  void Draw(const std::string& cells) {
    Do("drag " + cells);
    Do("wait 3");
  }
  int Moves() { return Do("level")["cur_step"]; }
  int Stored(const std::string& key, int fallback = 0) {
    return Do("store get " + key + " int " + std::to_string(fallback))["value"];
  }
  static DadadCenter* Board() { return LevelMgr()->SpotWnd()->board(); }
  // The game ends and its store goes: the next start is a first start again.
  void Forget() {
    session.reset();
    std::filesystem::remove(dir.path() / "store.db");
  }
};

// The board of level 1 all of one colour: any three neighbours would make a move, were it not
// for the lesson.
std::string OneColourLevel1() {
  std::string text = "mode 0\nsize 5/6\nlimit 0/20\ncolor x 4\nstar 0/0/100000\nother 3\n";
  for (int row = 0; row < 6; ++row) text += "10,1 10,1 10,1 10,1 10,1\n";
  return text;
}

TEST_F(LessonTest, TheFirstStartTeachesLevel1OnlyItsPathTakesTouchesAndNoHintShows) {
  StartOnText(OneColourLevel1());
  // The demonstration runs before anything else, and the lesson is now given for good.
  ASSERT_TRUE(DemoShowing());
  EXPECT_EQ(Stored(GuideCtrl::Key(1)), 1);
  EXPECT_EQ(GuideCtrl::GuideLv_(), 1);
  // The board below takes no touch meanwhile.
  const Json cover = Do("ui /DadadWnd/_Tool/_AddStep 0")["node"];
  EXPECT_FALSE(session->Handle("tap /DadadWnd/_Tool/_AddStep").value("ok", true)) << cover.dump();
  CloseDemo();
  EXPECT_TRUE(MaskShown());
  EXPECT_EQ(Lifted(), 3u);
  EXPECT_FALSE(Shown("/DadadWnd/_Tool"));
  const int moves = Moves();
  // Three neighbours of the path's colour, two of them outside the path: refused.
  Draw("6 7 8");
  Draw("12 13 14");
  EXPECT_EQ(Moves(), moves);
  // Ten seconds and more without a move: the lesson shows the way, not the hint.
  Do("wait 12");
  EXPECT_FALSE(LevelMgr()->SpotWnd()->hint()->shown());
  Draw("11 7 13");
  EXPECT_EQ(Moves(), moves - 1);
  // The lesson is over: no mask, the tool bar back, every cell takes touches.
  EXPECT_EQ(GuideCtrl::GuideLv_(), 0);
  EXPECT_FALSE(MaskShown());
  EXPECT_TRUE(Shown("/DadadWnd/_Tool"));
  Draw("5 10 15");  // column 0, which the lesson's move left as it was
  EXPECT_EQ(Moves(), moves - 2);
}

TEST_F(LessonTest, TheBackKeyClosesTheDemonstrationAndTheLessonStarts) {
  StartOn(1);
  ASSERT_TRUE(DemoShowing());
  Do("key back");
  Do("wait 1");
  EXPECT_FALSE(DemoShowing());
  EXPECT_TRUE(MaskShown());
  const Json windows = Do("windows");
  for (const Json& w : windows["windows"]) EXPECT_NE(w["name"], "HowToPlay");
}

TEST_F(LessonTest, Level1TeachesItsPathOnTheShippedLevel) {
  StartOn(1);
  ASSERT_TRUE(DemoShowing());
  CloseDemo();
  const int moves = Moves();
  Draw("11 7 13");
  EXPECT_EQ(Moves(), moves - 1);
  EXPECT_FALSE(MaskShown());
}

TEST_F(LessonTest, Level2TeachesTheSixthDotInTwoStepsThenFreesTheBoard) {
  StartOn(2);
  ASSERT_TRUE(DemoShowing());
  CloseDemo();
  EXPECT_EQ(Lifted(), 6u);
  const int moves = Moves();
  Draw("18 19 14 15 9 10");
  ASSERT_EQ(Moves(), moves - 1);
  // The sixth dot's mark goes to 21, the first dot of the second step.
  Do("wait 2");
  EXPECT_NE(Board()->Cells().Blast(21), 0);
  EXPECT_TRUE(MaskShown());
  EXPECT_EQ(Lifted(), 3u);
  Draw("21 16 17");
  EXPECT_EQ(Moves(), moves - 2);
  Do("wait 2");
  EXPECT_FALSE(MaskShown());
  EXPECT_EQ(GuideCtrl::GuideLv_(), 0);
  EXPECT_FALSE(GuideCtrl::CanNotMove(0));
}

TEST_F(LessonTest, Level2DemonstrationAlternatesItsTwoSteps) {
  StartOn(2);
  ASSERT_TRUE(DemoShowing());
  // The mark of 21 comes with the first step and goes with the second, which runs on the board as
  // the first left it; then the board is laid out afresh and the first step comes again.
  std::vector<bool> marks;
  for (int k = 0; k < 120 && marks.size() < 4; ++k) {
    Do("wait 0.25");
    const bool marked = LevelMgr()->HowToPlay()->board()->Cells().Blast(21) != 0;
    if (marks.empty() ? marked : marks.back() != marked) marks.push_back(marked);
  }
  EXPECT_EQ(marks, (std::vector<bool>{true, false, true, false}));
  EXPECT_TRUE(DemoShowing());
  // The small board's settling is not the game's: the game window's lesson has not begun.
  EXPECT_FALSE(MaskShown());
}

// The demonstration closed while one of its board's effects is on its way (a sixth-dot spark to
// the collector or to a dot, a tool's strike): the effect lands on nothing, since the small board
// is gone, and the level starts as usual.
TEST_F(LessonTest, TheDemonstrationClosedWhileItsEffectsFlyStartsTheLevel) {
  struct Case {
    const char* name;
    int lv;
    std::function<bool(HowToDadad&)> inFlight;
  };
  const Case cases[] = {
      {"a spark to the collector", 2,
       [](HowToDadad& b) { return b.sixMgr().flying() > 0 && b.sixMgr().count() == 0; }},
      {"a spark to a dot", 2,
       [seen = false](HowToDadad& b) mutable {
         seen = seen || b.sixMgr().count() > 0;  // the collector has its mark
         return seen && b.sixMgr().flying() > 0;
       }},
      {"the hammer", 4, [](HowToDadad& b) { return b.toolsMgr().striking(); }},
      {"the bomb", 5, [](HowToDadad& b) { return b.toolsMgr().striking(); }},
      {"the lightning", 6, [](HowToDadad& b) { return b.toolsMgr().striking(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(StartOn(c.lv));
    ASSERT_TRUE(DemoShowing());
    bool flying = false;
    for (int k = 0; k < 1000 && !flying; ++k) {
      Do("frames 1");
      flying = c.inFlight(*LevelMgr()->HowToPlay()->board());
    }
    ASSERT_TRUE(flying);
    Do("key back");
    Do("wait 3");
    EXPECT_FALSE(DemoShowing());
    EXPECT_TRUE(Do("level")["start"].get<bool>());
    Forget();
  }
}

// The demonstration lays its board out again after each showing from the level text it read once:
// a text that goes bad meanwhile is not read again.
TEST_F(LessonTest, TheDemonstrationReadsItsLevelTextOnceAnOpening) {
  StartOnText(OneColourLevel1());
  ASSERT_TRUE(DemoShowing());
  const int loads = LoadMgr::LoadId_();
  for (int k = 0; k < 80 && LoadMgr::LoadId_() == loads; ++k) Do("wait 0.25");
  ASSERT_GT(LoadMgr::LoadId_(), loads) << "the demonstration never started over";
  Do("played");
  dir.Write("overlay/cfg/dadad_levels/1", "not a level\n");
  const int replayed = LoadMgr::LoadId_();
  Do("wait 20");
  EXPECT_GE(LoadMgr::LoadId_(), replayed + 2);
  EXPECT_TRUE(DemoShowing());
  EXPECT_EQ(Do("level")["x"], 5);
  EXPECT_EQ(Do("played")["logs"], Json::array());
}

TEST_F(LessonTest, Level3TeachesTheBlastMarksOnItsPath) {
  StartOn(3);
  ASSERT_TRUE(DemoShowing());
  CloseDemo();
  EXPECT_EQ(Lifted(), 5u);
  EXPECT_EQ(Board()->Cells().Blast(18), 1);
  EXPECT_EQ(Board()->Cells().Blast(26), 2);
  const int moves = Moves();
  Draw("18 19 26 21 15");
  EXPECT_EQ(Moves(), moves - 1);
  EXPECT_FALSE(MaskShown());
  EXPECT_EQ(GuideCtrl::GuideLv_(), 0);
}

struct ToolLesson {
  int lv;
  const char* button;
  const char* stock;
  const char* uses;
  const char* lock;  // the page of "_Lock" once the lesson started
};

const ToolLesson kToolLessons[] = {
    {4, "_Chuizi", "_ChuiziCount", "_UseChuizi", "hammer"},
    {5, "_Boom", "_BoomCount", "_UseBoom", "bomb"},
    {6, "_Light", "_LightCount", "_UseLight", "lightning"},
};

TEST_F(LessonTest, AToolLessonHasNoMaskShowsInfinityAndKeepsTheStockEvenWhenEmpty) {
  for (const ToolLesson& c : kToolLessons) {
    SCOPED_TRACE(c.lv);
    StartOn(c.lv, {"--pref", std::string(c.stock) + "=int:0"});
    ASSERT_TRUE(DemoShowing());
    // The tool bar reveals the lesson's tool as the lesson starts.
    EXPECT_EQ(Node("/DadadWnd/_Tool")["controllers"]["_Lock"], c.lock);
    Do("wait 5");  // the demonstration's tool strikes cell 25 of the small board
    CloseDemo();
    EXPECT_FALSE(MaskShown());
    const std::string button = std::string("/DadadWnd/_Tool/") + c.button;
    EXPECT_EQ(Node(button)["text"], "∞");
    const int uses = Stored(c.uses);
    const int moves = Moves();
    Do("tap " + button);  // arms it, though the stock is empty
    Draw(std::to_string(HowtoplayCtrl::ToolCell_));
    EXPECT_EQ(Stored(c.stock, 10), 0);
    EXPECT_EQ(Stored(c.uses), uses + 1);
    EXPECT_EQ(Moves(), moves);
    EXPECT_EQ(Node(button)["text"], "∞");
    EXPECT_FALSE(LevelMgr()->SpotWnd()->hint()->shown());
    Forget();
  }
}

TEST_F(LessonTest, ARestartDuringALessonPlaysTheLevelAgainWithoutIt) {
  // A lesson is given once: restarted (from the pause window, say) the level is played plainly.
  for (int lv : {1, 5}) {
    SCOPED_TRACE(lv);
    StartOn(lv);
    ASSERT_TRUE(DemoShowing());
    CloseDemo();
    Do("send DadadRestart");
    PastIntro();
    EXPECT_FALSE(DemoShowing());
    EXPECT_EQ(GuideCtrl::GuideLv_(), 0);
    EXPECT_FALSE(MaskShown());
    EXPECT_TRUE(Shown("/DadadWnd/_Tool"));
    EXPECT_EQ(Lifted(), 0u);
    EXPECT_EQ(Node("/DadadWnd/_Tool/_Boom")["text"], std::to_string(Stored("_BoomCount", 10)));
    Forget();
  }
}

TEST_F(LessonTest, LevelsWithoutADueLessonStartWithoutTheDemonstration) {
  struct Case {
    int lv;
    std::vector<std::string> extra;
  };
  const Case cases[] = {
      {7, {}},
      {1, {"--pref", "DADAD_GUIDE1=int:1"}},
      {5, {"--pref", "DADAD_GUIDE5=int:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lv);
    StartOn(c.lv, c.extra);
    EXPECT_FALSE(DemoShowing());
    EXPECT_EQ(GuideCtrl::GuideLv_(), 0);
    EXPECT_FALSE(MaskShown());
    EXPECT_TRUE(Do("level")["start"].get<bool>());
    Forget();
  }
}

TEST_F(LessonTest, TheToolBarRevealsTheToolsOfTheLessonsGiven) {
  const char* pages[] = {"locked", "hammer", "bomb", "lightning"};
  for (int given = 0; given <= 3; ++given) {
    SCOPED_TRACE(given);
    std::vector<std::string> extra{"--pref", "DADAD_GUIDE1=int:1"};
    for (int lv = 4; lv < 4 + given; ++lv) {
      extra.push_back("--pref");
      extra.push_back(GuideCtrl::Key(lv) + "=int:1");
    }
    StartOn(1, extra);
    EXPECT_EQ(Node("/DadadWnd/_Tool")["controllers"]["_Lock"], pages[given]);
    EXPECT_EQ(Shown("/DadadWnd/_Tool/_Chuizi"), given >= 1);
    EXPECT_EQ(Shown("/DadadWnd/_Tool/_Boom"), given >= 2);
    EXPECT_EQ(Shown("/DadadWnd/_Tool/_Light"), given >= 3);
    Forget();
  }
}

TEST_F(LessonTest, ALessonLevelThatNoLongerFitsItsPathIsPlayedWithoutTheLesson) {
  // Level 1 with a hole where its path runs.
  std::string text = "mode 0\nsize 5/6\nlimit 0/20\ncolor x 4\nstar 0/0/1500\nother 3\n";
  for (int row = 0; row < 6; ++row)
    text += row == 1 ? "10,1 10,1 0,0 10,1 10,1\n" : "10,1 10,1 10,1 10,1 10,1\n";
  StartOnText(text);
  EXPECT_FALSE(DemoShowing());
  EXPECT_FALSE(MaskShown());
  EXPECT_EQ(GuideCtrl::GuideLv_(), 0);
  EXPECT_EQ(Stored(GuideCtrl::Key(1)), 0);  // a mended level teaches it later
  bool logged = false;
  const Json played = Do("played");
  for (const Json& log : played["logs"])
    logged |= log[0] == "error" && log[1].get<std::string>().find("格子7") != std::string::npos;
  EXPECT_TRUE(logged);
  const int moves = Moves();
  Draw("10 11 12");
  EXPECT_EQ(Moves(), moves - 1);
}

TEST_F(LessonTest, TheHowToPlayTextsFitTheirBoxesInEveryLanguage) {
  for (const LangMgr::Language& lang : LangMgr::Languages()) {
    SCOPED_TRACE(lang.key);
    StartOn(1, {"--lang", std::string(lang.key)});
    ASSERT_TRUE(DemoShowing());
    toolkit::UiComponent* view = LevelMgr()->HowToPlay()->GetView();
    auto* lesson = view->GetChildAs<toolkit::UiComponent>("_Collects")->GetChildAs<toolkit::UiText>("title");
    auto* ok = view->GetChildAs<toolkit::UiComponent>("_OkBtn")->GetChildAs<toolkit::UiText>("title");
    auto* title = view->GetChildAs<toolkit::UiText>("title");
    ASSERT_TRUE(lesson && ok && title);
    // A text may be drawn a little smaller to fit, never so small that it is hard to read.
    auto fits = [](toolkit::UiText* text, const std::string& key, float least) {
      ASSERT_EQ(text->text(), LangText::Localize(key)) << key;
      const toolkit::TextSize size = text->textSize();
      EXPECT_GE(toolkit::UiText::ShrinkToFit(size, text->width(), text->height()), least)
          << key << ": " << size.width << "x" << size.height << " in " << text->width() << "x"
          << text->height();
    };
    fits(title, "游戏玩法！", 0.8f);
    fits(ok, "知道了", 0.8f);
    for (int lv = 1; lv <= 6; ++lv) {
      SetMText(lesson, HowToPlayWnd::LessonText(lv));
      fits(lesson, HowToPlayWnd::LessonText(lv), 0.8f);
    }
    Forget();
  }
}

}  // namespace
