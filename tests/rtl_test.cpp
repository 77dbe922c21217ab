// Right-to-left layout under the driver: in Arabic the windows stand mirrored (rows read from the
// right, labels and their numbers swap sides) while the board, the numbers drawn digit by digit,
// a result's stars and the lesson's board and hand keep their order; English stands as its packages say; a
// language chosen in play re-lays the open windows; and the game window's labels, "Level N" at level 5000
// among them, are drawn at a readable size in every language.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board_fixtures.h"
#include "frame/lang_mgr.h"
#include "frame/lang_text.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_text.h"
#include "ui/wnd_base.h"
#include "ui/wnd_mgr.h"

namespace {

constexpr float kScreenW = 720;

// How an object stands in Arabic, against English.
enum class Stands {
  Mirrored,      // where its mirror image across the screen is
  Kept,          // where it stands in English
  KeptInParent,  // where it stands in English within its parent (which may be mirrored)
};

struct Place {
  const char* path;
  Stands stands;
};

// A moves level of three colour goals: three items in the HUD's goal row.
const std::string kThreeGoals =
    "mode 2\nsize 6/4\nlimit 0/20\ncolor x 4\nstar 0/0/900\ngoal x 1/2/3\ncount x 10/10/10\n"
    "10,1 10,1 10,1 10,1 10,1 10,1\n"
    "10,2 10,3 10,2 10,3 10,2 10,3\n"
    "10,3 10,4 10,3 10,4 10,3 10,4\n"
    "10,4 10,2 10,4 10,2 10,4 10,2\n";

// The game window with its win window over it.
const Place kLevelPlaces[] = {
    {"/DadadWnd/_Mode/_Txt1", Stands::Mirrored},            // the moves label
    {"/DadadWnd/_Mode/_Txt0", Stands::Mirrored},            // and its number
    {"/DadadWnd/_Mode/_Score", Stands::Mirrored},           // the score label
    {"/DadadWnd/_Mode/_Collect/_Item0", Stands::Mirrored},  // the goal row reads from the right
    {"/DadadWnd/_Mode/_Collect/_Item2", Stands::Mirrored},
    {"/DadadWnd/_Mode/_Bar", Stands::Mirrored},
    {"/DadadWnd/_CoinBtn", Stands::Mirrored},
    {"/DadadWnd/_CoinBtn/icon", Stands::Mirrored},  // the icon and the count swap sides
    {"/DadadWnd/_LvText", Stands::Mirrored},
    {"/DadadWnd/_Tool/_Chuizi", Stands::Mirrored},
    {"/DadadWnd/_GridCollects/_BgRoot/[0]", Stands::Kept},  // the board: its first cell
    {"/DadadWnd/_GridCollects/_ItemRoot/[5]", Stands::Kept},
    {"/DadadWnd/_Speaker/_Bar0", Stands::Kept},  // the path meter beside the board
    {"/_DadadOverWnd/_Star1", Stands::Kept},     // the result's stars
    {"/_DadadOverWnd/_Star3", Stands::Kept},
    {"/_DadadOverWnd/_Home", Stands::Mirrored},
};

// The sign-in over the menu, then the menu on level 10 (row 1247 of the map holds levels 9 to 12).
const Place kSignInPlaces[] = {
    {"/SignWnd/_Item0", Stands::Mirrored},  // the calendar's days read from the right
    {"/SignWnd/_Item3", Stands::Mirrored},
    {"/SignWnd/_Item6", Stands::Mirrored},
    {"/SignWnd/_ClaimBtn", Stands::Mirrored},
};
const Place kMenuPlaces[] = {
    {"/_MenuWnd/_Menu/_Tab0", Stands::Mirrored},  // the tab bar's order
    {"/_MenuWnd/_Menu/_Tab4", Stands::Mirrored},
    {"/_MenuWnd/_Lv/_Pig", Stands::Mirrored},
    {"/_MenuWnd/_Lv/_Gift/_T0", Stands::KeptInParent},  // the gift's clock still reads 09:59
    {"/_MenuWnd/_Lv/_Gift/_T3", Stands::KeptInParent},
    {"/_MenuWnd/_Lv/_List/[1247]/_Btn1", Stands::Mirrored},  // the road runs the other way
    {"/_MenuWnd/_Lv/_List/[1247]/_Btn2", Stands::Mirrored},
    {"/_MenuWnd/_Lv/_List/[1247]/_Btn2/_N0", Stands::KeptInParent},  // "10" still reads 1, 0
    {"/_MenuWnd/_Lv/_List/[1247]/_Btn2/_N1", Stands::KeptInParent},
    {"/_MenuWnd/_Lv/_List/[1247]/_Btn2/star1", Stands::KeptInParent},
    {"/_MenuWnd/_Lv/_List/[1247]/_Btn2/star3", Stands::KeptInParent},
};

class RtlTest : public BoardTest {
 protected:
  toolkit::Rect RectOf(const std::string& path) {
    const Json n = Do("ui " + path + " 0")["node"];
    return {n["x"].get<float>(), n["y"].get<float>(), n["w"].get<float>(), n["h"].get<float>()};
  }
  static std::string ParentOf(const std::string& path) { return path.substr(0, path.rfind('/')); }
  void Record(const Place* begin, const Place* end, std::map<std::string, toolkit::Rect>& into) {
    for (const Place* p = begin; p != end; ++p) {
      into[p->path] = RectOf(p->path);
      if (p->stands == Stands::KeptInParent) into[ParentOf(p->path)] = RectOf(ParentOf(p->path));
    }
  }
  // A player who has never played: each language's screens start from the same store.
  void Forget() {
    session.reset();
    std::filesystem::remove(dir.path() / "store.db");
  }
  // Where every place stands in `lang`.
  std::map<std::string, toolkit::Rect> Screens(const std::string& lang) {
    std::map<std::string, toolkit::Rect> rects;
    Forget();
    Play(kThreeGoals, {"--lang", lang});
    Do("wait 1");  // the goal row's items have come alive
    Record(std::begin(kLevelPlaces), std::end(kLevelPlaces) - 3, rects);
    Do("send OpenDadadOverWnd");
    Do("wait 2");
    Record(std::end(kLevelPlaces) - 3, std::end(kLevelPlaces), rects);
    Forget();
    menuStarts = true;
    Start({"--pref", "_ONCE_LOAD=int:1", "--pref", "_DADAD_LEVEL=int:10", "--pref", "_DADAD_MAX_LEVEL=int:12",
           "--lang", lang});
    PastSplash();
    Do("wait 2.5");  // the sign-in opens by itself on a day without one
    Record(std::begin(kSignInPlaces), std::end(kSignInPlaces), rects);
    Do("tap /SignWnd/_BtmPanel/_CloseBtn");
    Do("wait 1");
    Record(std::begin(kMenuPlaces), std::end(kMenuPlaces), rects);
    session.reset();
    menuStarts = false;
    return rects;
  }
};

TEST_F(RtlTest, ArabicMirrorsTheWindowsAndKeepsTheBoardNumbersAndStarsInTheirOrder) {
  const std::map<std::string, toolkit::Rect> en = Screens("English");
  const std::map<std::string, toolkit::Rect> ar = Screens("Arabic");
  std::vector<Place> places(std::begin(kLevelPlaces), std::end(kLevelPlaces));
  places.insert(places.end(), std::begin(kSignInPlaces), std::end(kSignInPlaces));
  places.insert(places.end(), std::begin(kMenuPlaces), std::end(kMenuPlaces));
  for (const Place& p : places) {
    SCOPED_TRACE(p.path);
    const toolkit::Rect e = en.at(p.path), a = ar.at(p.path);
    EXPECT_NEAR(a.y, e.y, 0.5f);
    EXPECT_NEAR(a.w, e.w, 0.5f);
    switch (p.stands) {
      case Stands::Mirrored:
        // Off the middle, so that its mirror image stands elsewhere.
        ASSERT_GT(std::fabs(kScreenW - e.x - e.w - e.x), 1.0f);
        EXPECT_NEAR(a.x, kScreenW - e.x - e.w, 0.5f);
        break;
      case Stands::Kept:
        EXPECT_NEAR(a.x, e.x, 0.5f);
        break;
      case Stands::KeptInParent:
        EXPECT_NEAR(a.x - ar.at(ParentOf(p.path)).x, e.x - en.at(ParentOf(p.path)).x, 0.5f);
        break;
    }
  }
}

// The lesson's demonstration is a board: in Arabic its cells and the hand that draws the path on
// them stand where they do in English.
TEST_F(RtlTest, TheLessonsBoardAndItsHandStandAsInEnglish) {
  lessonsDue = true;
  std::map<std::string, std::vector<toolkit::Rect>> seen;
  for (const char* lang : {"English", "Arabic"}) {
    Forget();
    Start({"--lang", lang});
    Do("wait 4");
    for (int k = 0; k < 30; ++k) {
      Do("wait 0.1");
      if (Do("ui /HowToPlay/Guide/hand 0")["node"]["shown"].get<bool>()) break;
    }
    ASSERT_TRUE(Do("ui /HowToPlay/Guide/hand 0")["node"]["shown"].get<bool>()) << lang;
    for (const char* path :
         {"/HowToPlay/Guide/hand", "/HowToPlay/_GridCollects/_BgRoot/[0]", "/HowToPlay/_Background"})
      seen[lang].push_back(RectOf(path));
  }
  for (size_t i = 0; i < seen["English"].size(); ++i) {
    EXPECT_NEAR(seen["Arabic"][i].x, seen["English"][i].x, 0.5f) << i;
    EXPECT_NEAR(seen["Arabic"][i].y, seen["English"][i].y, 0.5f) << i;
  }
}

// Choosing Arabic with the menu open mirrors it at once, coin flights included; English again
// puts everything back.
TEST_F(RtlTest, ALanguageChosenInPlayReLaysTheOpenWindows) {
  menuStarts = true;
  Start({"--pref", "_ONCE_LOAD=int:1", "--pref", "_SignDay=int:1", "--pref", "_SignDate=int:20260101"});
  PastSplash();
  Do("wait 1");
  const toolkit::Rect tab = RectOf("/_MenuWnd/_Menu/_Tab1"), coin = RectOf("/_MenuWnd/_CoinBtn/icon");
  WndBase* menu = WndMgr::Inst()->TopWnd();
  ASSERT_NE(menu, nullptr);
  const toolkit::Vec2 target = menu->CoinIconPos();
  for (const char* lang : {"Arabic", "English"}) {
    SCOPED_TRACE(lang);
    const bool rtl = std::string(lang) == "Arabic";
    LangMgr::SetLanguage(lang);
    Do("frames 1");
    const toolkit::Rect nowTab = RectOf("/_MenuWnd/_Menu/_Tab1"), nowCoin = RectOf("/_MenuWnd/_CoinBtn/icon");
    EXPECT_NEAR(nowTab.x, rtl ? kScreenW - tab.x - tab.w : tab.x, 0.5f);
    EXPECT_NEAR(nowCoin.x, rtl ? kScreenW - coin.x - coin.w : coin.x, 0.5f);
    // Coin flights land on the icon where it now stands.
    EXPECT_NEAR(menu->CoinIconPos().x, rtl ? nowCoin.x + 1 : target.x, 1.5f);
  }
}

// The game window's labels in every language at level 5000: none is drawn below three quarters of
// its size (a label's box is measured by its letters, not by the font's taller line box), and
// "Level 5000" names the level in the language's words.
TEST_F(RtlTest, TheGameWindowsLabelsAndLevel5000AreReadableInEveryLanguage) {
  for (const LangMgr::Language& lang : LangMgr::Languages()) {
    SCOPED_TRACE(lang.key);
    ASSERT_NO_FATAL_FAILURE(Start({"--lang", std::string(lang.key), "--pref", "_DADAD_LEVEL=int:5000",
                                   "--pref", "_DADAD_MAX_LEVEL=int:5000"}));
    PastSplash();
    Do("wait 0.5");
    auto* wnd = toolkit::UiRoot::Inst()->FindDescendant("DadadWnd");
    ASSERT_NE(wnd, nullptr);
    auto* view = static_cast<toolkit::UiComponent*>(wnd);
    auto* hud = view->GetChildAs<toolkit::UiComponent>("_Mode");
    ASSERT_NE(hud, nullptr);
    auto* level = view->GetChildAs<toolkit::UiText>("_LvText");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->text(), LangText::Format("第{0}关", 5000));
    EXPECT_NE(level->text().find("5000"), std::string::npos);
    for (toolkit::UiText* label :
         {level, hud->GetChildAs<toolkit::UiText>("_Txt1"), hud->GetChildAs<toolkit::UiText>("_Score")}) {
      ASSERT_NE(label, nullptr);
      SCOPED_TRACE(label->name + " \"" + label->text() + "\"");
      const float k = label->ShrinkScale();
      EXPECT_GE(k, 0.75f);
      EXPECT_LE(label->textSize().width * k, label->width() + 0.5f);
    }
    session.reset();
  }
}

}  // namespace
