// The level HUD under the driver: the goal intro and the start it leads to, the star marks, the
// messages that reach the HUD and the board, the theme's background and text colours, and every
// HUD text in its box in every language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixtures.h"
#include "frame/lang_mgr.h"
#include "frame/lang_text.h"
#include "level/mode.h"
#include "platform/offscreen.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_text.h"

namespace {

// A 6 x 4 level whose top row is one colour and whose other rows hold no path of three. `head` is
// everything from the mode line to the goal lines.
std::string Level6(const std::string& head) {
  return head +
         "10,1 10,1 10,1 10,1 10,1 10,1\n"
         "10,2 10,3 10,2 10,3 10,2 10,3\n"
         "10,3 10,4 10,3 10,4 10,3 10,4\n"
         "10,4 10,2 10,4 10,2 10,4 10,2\n";
}

std::string ScoreLevel(const std::string& limit = "0/20", int star3 = 1000000) {
  return Level6("mode 0\nsize 6/4\nlimit " + limit + "\ncolor x 4\nstar 0/0/" + std::to_string(star3) +
                "\nother 3\n");
}

const std::string kThreeColours =
    Level6("mode 2\nsize 6/4\nlimit 0/20\ncolor x 4\nstar 0/0/900\ngoal x 1/2/3\ncount x 10/10/10\n");

class HudTest : public BoardTest {
 protected:
  Json Node(const std::string& path) { return Do("ui /DadadWnd/" + path + " 0")["node"]; }
  bool Started() { return Level()["start"].get<bool>(); }
  std::string Text(const std::string& path) { return Node(path)["text"].get<std::string>(); }
  // The HUD of the game window.
  static Mode* Hud() {
    for (const auto& m : MgrRoot::Inst()->GameMgrs())
      if (auto* level = dynamic_cast<DadadEventMgr*>(m.get())) return level->SpotWnd()->hud();
    return nullptr;
  }
  static toolkit::UiObject* Find(const std::string& path) {
    toolkit::UiObject* o = toolkit::UiRoot::Inst()->FindDescendant("DadadWnd");
    for (size_t start = 0; o && start < path.size();) {
      const size_t slash = path.find('/', start);
      const std::string name =
          path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      auto* c = dynamic_cast<toolkit::UiComponent*>(o);
      o = c ? c->GetChild(name) : nullptr;
      start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return o;
  }
};

// Each goal flies from the panel half a second after the one before, its row item comes alive when
// it lands, and the level starts only when the last has landed and the panel has left.
TEST_F(HudTest, TheGoalIntroFliesEachGoalToTheRowAndThenStartsTheLevel) {
  Play(kThreeColours);
  Do("played");
  Do("send DadadRestart");  // the intro starts now
  EXPECT_FALSE(Started());
  EXPECT_EQ(Do("played")["sounds"], Json::array({"通用-开始"}));
  auto inPanel = [this](int k) {
    return Node("_Target/_Collect/_Item" + std::to_string(k))["shown"].get<bool>();
  };
  auto alive = [this](int k) {
    return !Node("_Mode/_Collect/_Item" + std::to_string(k))["grayed"].get<bool>();
  };
  const double flights[] = {1.5, 2.0, 2.5};
  double now = 0;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    Do("wait " + std::to_string(flights[k] - 0.05 - now));
    EXPECT_TRUE(inPanel(k));
    EXPECT_FALSE(alive(k));
    Do("wait 0.1");
    now = flights[k] + 0.05;
    EXPECT_FALSE(inPanel(k));  // on its way
    if (k < 2) {
      EXPECT_TRUE(inPanel(k + 1));
    }
    EXPECT_FALSE(Started());
  }
  for (int frame = 0; frame < 300 && !Started(); ++frame) {
    Do("frames 1");
    if (!Started()) {
      EXPECT_TRUE(Node("_Target")["visible"].get<bool>()) << "the panel left before the level started";
    }
  }
  ASSERT_TRUE(Started());
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(alive(k)) << k;
  EXPECT_FALSE(Node("_Target")["visible"].get<bool>());
  EXPECT_EQ(Text("_Mode/_Collect/_Item0/title"), "0/10");
}

// A score level flies its single goal at 1.5 s; a restart during an intro drops it, so the old
// intro's landing starts nothing and the new one runs its whole course.
TEST_F(HudTest, ARestartDuringTheIntroStartsTheLevelOnlyAfterTheNewIntro) {
  Play(ScoreLevel());
  Do("send DadadRestart");
  Do("wait 1.6");  // the goal is on its way
  Do("send DadadRestart");
  Do("wait 1.4");
  EXPECT_FALSE(Started());
  EXPECT_TRUE(Node("_Mode/_Collect/_Item0")["grayed"].get<bool>());
  PastIntro();
  EXPECT_FALSE(Node("_Mode/_Collect/_Item0")["grayed"].get<bool>());
  EXPECT_EQ(Text("_Mode/_Collect/_Item0/title"), "0/3");  // the stars reached over the three asked
}

// Until the intro ends the HUD shows what the level starts with; paths and the extra moves or time
// wait for the start, which would otherwise take the stock and lose what it added.
TEST_F(HudTest, BeforeTheStartTheHudShowsTheFullMovesOrTimeAndTakesNoPathOrExtra) {
  struct Case {
    const char* limit;
    const char* shown;
    const char* label;
    const char* extra;  // the tool bar's button and its stock
    const char* stock;
  };
  for (const Case& c : {Case{"0/25", "25", "Moves", "_AddStep", "_AddStepCount"},
                        Case{"1/60", "01:00", "Time", "_AddTime", "_AddTimeCount"},
                        Case{"1/3600", "60:00", "Time", "_AddTime", "_AddTimeCount"}}) {
    SCOPED_TRACE(c.limit);
    dir.Write("overlay/cfg/dadad_levels/1", ScoreLevel(c.limit));
    ASSERT_NO_FATAL_FAILURE(Start({"--overlay", (dir.path() / "overlay").string()}));
    PastSplash();
    ASSERT_FALSE(Started());
    EXPECT_EQ(Text("_Mode/_Txt0"), c.shown);
    EXPECT_EQ(Text("_Mode/_Txt1"), c.label);
    const int stock = Do(std::string("store get ") + c.stock + " int")["value"];
    Do("drag 0 1 2");
    Do(std::string("tap /DadadWnd/_Tool/") + c.extra);
    EXPECT_EQ(Level()["cur_score"], 0);
    EXPECT_EQ(Do(std::string("store get ") + c.stock + " int")["value"], stock);
    PastIntro();
    EXPECT_EQ(Text("_Mode/_Txt0"), c.shown);
    session.reset();
  }
}

// One path of three scores 300. Every star whose threshold that reaches lights at once (thresholds
// are a third, two thirds and all of the three-star score).
TEST_F(HudTest, EveryStarTheScoreReachesLightsEvenInOneJump) {
  struct Case {
    int star3;
    int lit;
  };
  for (const Case& c : {Case{300, 3}, Case{450, 2}, Case{900, 1}, Case{1200, 0}}) {
    SCOPED_TRACE(c.star3);
    Play(ScoreLevel("0/20", c.star3));
    Do("drag 0 1 2");
    Do("wait 2");
    ASSERT_EQ(Level()["cur_score"], 300);
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(Node("_Mode/_Stars/_Star" + std::to_string(k))["controllers"]["_Status"],
                k <= c.lit ? "lit" : "dark")
          << k;
    EXPECT_EQ(Node("_Mode/_Stars/_Star1/_Image")["shown"].get<bool>(), c.lit >= 1);  // the lit star twinkles
    session.reset();
  }
}

// Moves turn to the warning colour below six, time at twenty seconds or less.
TEST_F(HudTest, TheMovesOrTimeWarnWhenTheyRunLow) {
  struct Case {
    const char* limit;
    const char* shown;  // a second after the first path
    const char* page;
  };
  for (const Case& c : {Case{"0/7", "6", "normal"}, Case{"0/6", "5", "warning"},
                        Case{"1/22", "00:21", "normal"}, Case{"1/21", "00:20", "warning"}}) {
    SCOPED_TRACE(c.limit);
    Play(ScoreLevel(c.limit));
    Do("drag 0 1 2");
    Do("wait 1.05");
    EXPECT_EQ(Text("_Mode/_Txt0"), c.shown);
    EXPECT_EQ(Node("_Mode")["controllers"]["_Color"], c.page);
    session.reset();
  }
}

TEST_F(HudTest, ThePraiseAndThePlusNReachTheGameWindowFromTheirMessages) {
  Play(ScoreLevel());
  Do("send DadadGood 2");
  EXPECT_TRUE(Node("_Good")["shown"].get<bool>());
  EXPECT_EQ(static_cast<toolkit::UiComponent*>(Find("_Good"))->GetController("_Status")->selectedIndex(), 2);
  Do("send DadadAdd 30");
  EXPECT_TRUE(Node("_Mode/_Add")["shown"].get<bool>());
  EXPECT_EQ(Text("_Mode/_Add"), "+30");
  Do("wait 2");
  EXPECT_FALSE(Node("_Mode/_Add")["shown"].get<bool>());
}

// Opening the level while its close-out animation still runs opens it afresh, instead of leaving
// no window while a level counts as played.
TEST_F(HudTest, OpeningTheLevelDuringItsCloseOutLeavesItOpenAndPlayable) {
  Play(ScoreLevel());
  Do("send DadadClose");
  Do("frames 2");
  Do("send OpenDadadWnd");
  Do("wait 2");
  const Json windows = Do("windows")["windows"];
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0]["name"], "DadadWnd");
  EXPECT_TRUE(Node("")["shown"].get<bool>());
  EXPECT_TRUE(Do("send DadadExit")["result"]["bool"].get<bool>());
  PastIntro();
  Do("drag 0 1 2");
  Do("wait 2");
  EXPECT_EQ(Level()["cur_score"], 300);
}

// The background follows the theme, and the texts that stand on it are white on the dark themes
// (2 and 4) and black on the light ones.
TEST_F(HudTest, TheBackgroundAndItsTextsFollowTheTheme) {
  for (int theme = 1; theme <= 6; ++theme) {
    SCOPED_TRACE(theme);
    Play(ScoreLevel(), {"--pref", "_ThemeID=int:" + std::to_string(theme)});
    EXPECT_EQ(Node("_BtmPanel/_Theme")["icon"], "ui://Dadad/bj" + std::to_string(theme) + "_9");
    const bool light = theme == 2 || theme == 4;
    const toolkit::Color want = light ? toolkit::Color{255, 255, 255, 255} : toolkit::Color{0, 0, 0, 255};
    for (const char* path : {"_Mode/_Score", "_Mode/_ScoreBar/title", "_Tool/_GuideText/title"}) {
      toolkit::UiObject* text = Find(path);
      ASSERT_NE(text, nullptr) << path;
      EXPECT_EQ(*text->color(), want) << path;
    }
    session.reset();
  }
}

// Every text of the HUD fits its box in every language, at the longest score, the longest moves
// count, the longest time and five goals of the largest counts; the score label keeps its language's colon
// and stays clear of the number; and the label is drawn readably on the screen.
TEST_F(HudTest, EveryHudTextFitsItsBoxInEveryLanguage) {
  for (const LangMgr::Language& lang : LangMgr::Languages()) {
    const std::string fiveGoals = Level6(
        "mode 2\nsize 6/4\nlimit 0/999\ncolor x 4\nstar 0/0/900\ngoal x 1/2/3/4/5\ncount x "
        "999/999/999/999/999\n");
    for (const std::string& level : {ScoreLevel("0/999"), ScoreLevel("1/3600"), fiveGoals}) {
      SCOPED_TRACE(std::string(lang.key) + " " + level.substr(0, level.find("\ncolor")));
      Play(level, {"--lang", std::string(lang.key)});
      LoadMgr::LvData_()->CurScore_ = 9999999;
      Hud()->UpdateScore();
      Do("wait 1");
      EXPECT_EQ(Text("_Mode/_ScoreBar/title"), "9999999");
      const std::string colon = LangText::Localize("：");
      EXPECT_EQ(Text("_Mode/_Score"),
                LangText::Localize("得分{0}").replace(LangText::Localize("得分{0}").find("{0}"), 3, colon));
      const bool cjk = lang.file == "zh-CHS" || lang.file == "zh-TW" || lang.file == "ja";
      EXPECT_EQ(colon == "：", cjk);
      std::vector<toolkit::UiObject*> texts;
      auto* hud = static_cast<toolkit::UiComponent*>(Find("_Mode"));
      std::function<void(toolkit::UiObject*)> collect = [&](toolkit::UiObject* o) {
        if (!o->shown()) return;
        if (dynamic_cast<toolkit::UiText*>(o)) texts.push_back(o);
        if (auto* c = dynamic_cast<toolkit::UiComponent*>(o))
          for (const auto& child : c->children()) collect(child.get());
      };
      collect(hud);
      collect(Find("_Target/title"));
      EXPECT_GE(texts.size(), 5u);
      for (toolkit::UiObject* o : texts) {
        auto* t = static_cast<toolkit::UiText*>(o);
        if (t->text().empty()) continue;
        const toolkit::TextSize size = t->textSize();
        // What is drawn: a shrinking text scaled to its box, any other at its own size.
        const float k = t->autoSize() == toolkit::AutoSize::Shrink
                            ? toolkit::UiText::ShrinkToFit(size, t->width(), t->height())
                            : 1.0f;
        // Shrunk to its box at most to half its size, so that it stays readable.
        EXPECT_GE(k, 0.5f) << o->name << " \"" << t->text() << "\"";
        EXPECT_LE(size.width * k, t->width() + 0.5f) << o->name;
        EXPECT_LE(size.height * k, t->height() + 0.5f) << o->name;
      }
      const toolkit::Rect label = Find("_Mode/_Score")->GlobalRect(),
                          number = Find("_Mode/_ScoreBar/title")->GlobalRect();
      EXPECT_LE(label.y + label.h, number.y + 0.5f);  // the label above the number, never over it
      Offscreen shot(720, 1280);
      shot.Render(*toolkit::UiRoot::Inst(), 1);
      int ink = 0, all = 0;
      for (int y = static_cast<int>(label.y); y < static_cast<int>(label.y + label.h); ++y)
        for (int x = static_cast<int>(label.x); x < static_cast<int>(label.x + label.w); ++x) {
          const toolkit::Color c = shot.Pixel(x, y);
          ink += c.r > 200 && c.g > 200 && c.b > 200;  // white text on the dark theme
          ++all;
        }
      EXPECT_GT(ink, all / 50) << "the score label is not readable";
      session.reset();
    }
  }
}

}  // namespace

namespace {

// In a fall level the goal row counts a piece two seconds after the score settled, when its
// flight has landed; the other levels count at once.
TEST_F(HudTest, AFallLevelCountsItsPiecesTwoSecondsAfterTheScoreSettles) {
  Play(
      "mode 1\nsize 3/3\nlimit 0/20\ncolor x 4\nstar 0/0/30000\ngoal x 0\ncount x 2\n"
      "10,7 10,2 10,3\n10,1 10,2 10,3\n10,1 10,1 10,4\n");
  Do("drag 3 6 7");  // the piece drops two rows onto the bottom
  int frames = 0;
  for (; frames < 200 && Level()["connects"].value("7", 0) == 0; ++frames) Do("frames 1");
  ASSERT_LT(frames, 200);
  Do("wait 1");
  EXPECT_EQ(Text("_Mode/_Collect/_Item0/title"), "0/2");
  Do("wait 2");
  EXPECT_EQ(Text("_Mode/_Collect/_Item0/title"), "1/2");
}

// A piece's flight to its goal that lands after the level closed touches nothing of the closed
// window (the address sanitizer build sees it).
TEST_F(HudTest, AGoalFlightLandingAfterTheLevelClosedTouchesNothing) {
  Play(
      "mode 1\nsize 3/3\nlimit 0/20\ncolor x 4\nstar 0/0/30000\ngoal x 0\ncount x 2\n"
      "10,7 10,2 10,3\n10,1 10,2 10,3\n10,1 10,1 10,4\n");
  Do("drag 3 6 7");
  for (int frame = 0; frame < 200 && Level()["connects"].value("7", 0) == 0; ++frame) Do("frames 1");
  Do("send DadadClose");
  Do("wait 3");
  EXPECT_EQ(Do("windows")["windows"], Json::array());
}

// The goal row never shows more collected than asked; the quit confirmation's row shows the
// count as it is, in red.
TEST_F(HudTest, AGoalTextCapsTheCountButTheQuitRowShowsItWhole) {
  Play(kThreeColours);
  LoadMgr::LvData_()->Connects_[1] = 12;
  Hud()->UpdateScore();
  EXPECT_EQ(Text("_Mode/_Collect/_Item0/title"), "10/10");
  auto panel = std::dynamic_pointer_cast<toolkit::UiComponent>(
      toolkit::UiPackage::CreateObject("Dadad", "TargetPanel"));
  ASSERT_TRUE(panel);
  ModeAdd3 quit(panel.get());
  quit.SetNumber(3, {1, 2, 3});
  EXPECT_EQ(quit.Item(0)->GetChild("title")->text(), "[color=#FF2600]12/10[/color]");
  EXPECT_EQ(quit.Item(1)->GetChild("title")->text(), "[color=#FF2600]0[/color]/10");
  EXPECT_FALSE(quit.Item(0)->GetChild("_Lock")->visible());  // reached
  EXPECT_TRUE(quit.Item(1)->GetChild("_Lock")->visible());
}

}  // namespace
