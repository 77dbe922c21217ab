// The game window's tool bar under the driver: arming a tool from its button, its use on the board
// and the count it takes, the dimmed pages, the hint line, and the extra moves and time with their
// "+N".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixtures.h"
#include "frame/lang_mgr.h"
#include "frame/lang_text.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_text.h"

namespace {

// A 6 x 4 score level whose top row is one colour; `limit` is "0/moves" or "1/seconds".
std::string Row6(const std::string& limit = "0/20") {
  // Cells are numbered row by row, six to a row, so 0, 1 and 2 lie side by side in the one-colour
  // row and 14 (2 * 6 + 2) is an inner cell with neighbours on all sides.
  return "mode 0\nsize 6/4\nlimit " + limit +
         "\ncolor x 4\nstar 0/0/1000000\nother 3\n"
         "10,1 10,1 10,1 10,1 10,1 10,1\n"
         "10,2 10,3 10,2 10,3 10,2 10,3\n"
         "10,3 10,4 10,3 10,4 10,3 10,4\n"
         "10,4 10,2 10,4 10,2 10,4 10,2\n";
}

// Records the values a message was sent with.
class IntWatch : public MsgHandlerBase {
 public:
  // The id must belong to a message sent as MsgInt, since the handler reads it as one. The handler
  // keeps `this`, so a watch has to stay where it was made while it listens.
  explicit IntWatch(MsgID id) {
    Listen(id, [this](IMsg* m) -> IMsgResult* {
      values.push_back(MsgAs<MsgInt>(m).Value_);
      return nullptr;
    });
  }
  std::vector<int> values;
};

struct ToolCase {
  const char* button;
  USE_ tool;
  const char* stock;  // the store key of its count
  const char* uses;   // the store key of its use counter
  const char* hint;
  int offer;  // the tool type the offer window is opened with
};

// The order matters: the empty-stock test walks this table and expects the offers 6, 5, 7 in that
// order.
const ToolCase kTools[] = {
    {"_Chuizi", USE_::CHUIZI, "_ChuiziCount", "_UseChuizi", "点击屏幕，消除1个", 6},
    {"_Boom", USE_::BOOM, "_BoomCount", "_UseBoom", "点击屏幕，炸掉3*3区域", 5},
    {"_Light", USE_::LIGHT, "_LightCount", "_UseLight", "点击屏幕，消除一行一列", 7},
};

// Both extra buttons are listed although a level shows only one of them; the page of the hidden
// one is checked too.
const char* const kButtons[] = {"_AddStep", "_AddTime", "_Chuizi", "_Boom", "_Light"};

class ToolBarTest : public BoardTest {
 protected:
  // The answer is a snapshot, so it has to be fetched again after each action that may change the
  // bar.
  Json Node(const std::string& path) { return Do("ui /DadadWnd/" + path + " 0")["node"]; }
  std::string Page(const char* button) {
    return Node(std::string("_Tool/") + button)["controllers"]["_Status"];
  }
  // A count no test has touched reads 10 here, which is where the 10 and 9 expected below come
  // from.
  int Stored(const std::string& key) { return Do("store get " + key + " int 10")["value"]; }
  // Read from the board's own move state, not from the bar, so a level must be open. It tells
  // whether a tool is really armed, whatever the buttons show.
  static USE_ Armed() { return static_cast<USE_>(OpenBoard()->moveState().USE_STATUS_); }
};

// All three tools are used in turn on one level, so each pass must leave the board at rest with
// nothing armed, and the score carries over from pass to pass.
TEST_F(ToolBarTest, ATappedToolIsArmedDimsTheOthersAndActsOnTheNextCellTakingOneFromItsStock) {
  Play(Row6());
  int score = 0;
  for (const ToolCase& c : kTools) {
    SCOPED_TRACE(c.button);
    const int before = Stored(c.stock);
    EXPECT_EQ(Node(std::string("_Tool/") + c.button)["text"], std::to_string(before));
    Do(std::string("tap /DadadWnd/_Tool/") + c.button);
    EXPECT_EQ(Armed(), c.tool);
    for (const char* b : kButtons) EXPECT_EQ(Page(b), b == std::string(c.button) ? "normal" : "dim") << b;
    const Json hint = Node("_Tool/_GuideText");
    EXPECT_TRUE(hint["shown"].get<bool>());
    EXPECT_EQ(hint["text"], LangText::Localize(c.hint));
    // Another tool, or extra moves, while this one is armed: nothing changes.
    const int moves = Level()["cur_step"];
    // Picks a tool other than the armed one, as tapping the armed one would put it down: _Boom
    // while _Chuizi is armed, _Chuizi for the other two.
    Do(std::string("tap /DadadWnd/_Tool/") + (c.tool == USE_::CHUIZI ? "_Boom" : "_Chuizi"));
    Do("tap /DadadWnd/_Tool/_AddStep");
    EXPECT_EQ(Armed(), c.tool);
    EXPECT_EQ(Level()["cur_step"], moves);

    Do("drag 14");
    // The clearing and falling must be over before the next pass, because no tool arms while they
    // last.
    Do("wait 3");
    EXPECT_GT(Level()["cur_score"].get<int>(), score);  // the tool cleared something
    score = Level()["cur_score"];
    EXPECT_EQ(Stored(c.stock), before - 1);
    EXPECT_EQ(Armed(), USE_::NONE);
    EXPECT_EQ(Node(std::string("_Tool/") + c.button)["text"], std::to_string(before - 1));
    for (const char* b : kButtons) EXPECT_EQ(Page(b), "normal") << b;
    EXPECT_FALSE(Node("_Tool/_GuideText")["shown"].get<bool>());
  }
}

TEST_F(ToolBarTest, TheArmedToolTappedAgainIsPutDownWithoutTakingItsStock) {
  Play(Row6());
  Do("tap /DadadWnd/_Tool/_Boom");
  Do("tap /DadadWnd/_Tool/_Boom");
  EXPECT_EQ(Armed(), USE_::NONE);
  for (const char* b : kButtons) EXPECT_EQ(Page(b), "normal") << b;
  EXPECT_FALSE(Node("_Tool/_GuideText")["shown"].get<bool>());
  Do("drag 0 1 2");  // an ordinary path again
  Do("wait 2");
  // Three cells cleared as a path give 300; a tool still armed would have acted on the board
  // instead.
  EXPECT_EQ(Level()["cur_score"], 300);
  EXPECT_EQ(Stored("_BoomCount"), 10);
}

TEST_F(ToolBarTest, NoToolArmsWhileTheBoardIsClearingOrFalling) {
  Play(Row6());
  Do("drag 0 1 2");
  // Makes sure the tap below really comes while the board is busy; otherwise the refusal would
  // prove nothing.
  ASSERT_TRUE(Level()["falling"].get<bool>());
  Do("tap /DadadWnd/_Tool/_Chuizi");
  EXPECT_EQ(Armed(), USE_::NONE);
  Do("wait 3");
  // The same tap now arms the tool, which shows that the falling board was the reason for the
  // refusal and not a dead button.
  Do("tap /DadadWnd/_Tool/_Chuizi");
  EXPECT_EQ(Armed(), USE_::CHUIZI);
}

// The hint line shows for a tool's first four uses (counter 0 to 3) and no longer afterwards.
TEST_F(ToolBarTest, TheHintLineShowsForAToolsFirstFourUses) {
  Play(Row6());
  for (const ToolCase& c : kTools)
    for (int uses : {3, 4}) {
      SCOPED_TRACE(std::string(c.button) + " used " + std::to_string(uses));
      // Sets the counter directly to the last value that shows the hint (3) and the first that
      // doesn't (4), instead of playing that many uses.
      Do(std::string("store set ") + c.uses + " int " + std::to_string(uses));
      Do(std::string("tap /DadadWnd/_Tool/") + c.button);
      EXPECT_EQ(Armed(), c.tool);
      EXPECT_EQ(Node("_Tool/_GuideText")["shown"].get<bool>(), uses <= 3);
      Do(std::string("tap /DadadWnd/_Tool/") + c.button);  // put down
    }
}

TEST_F(ToolBarTest, AnEmptyStockIsDimmedNeverArmsAndOpensTheOffer) {
  Play(Row6());
  for (const ToolCase& c : kTools) Do(std::string("store set ") + c.stock + " int 0");
  Do("store set _AddStepCount int 0");
  // The counts were written straight to the store, so the bar is told to refresh before its pages
  // are checked.
  Do("send DadadRefreshProps");
  IntWatch offers(MsgID::OpenDadadPropsWnd);
  std::vector<int> expected;
  for (const ToolCase& c : kTools) {
    SCOPED_TRACE(c.button);
    EXPECT_EQ(Page(c.button), "dim");
    Do(std::string("tap /DadadWnd/_Tool/") + c.button);
    EXPECT_EQ(Armed(), USE_::NONE);
    expected.push_back(c.offer);
    Do("wait 1");  // the offer opened on top of the board: closed again once it is in
    // An offer left open would cover the bar and keep the next tap from its button.
    Do("tap /PropsWnd/_BtmPanel/_CloseBtn");
    Do("wait 1");
  }
  EXPECT_EQ(Page("_AddStep"), "dim");
  const int moves = Level()["cur_step"];
  Do("tap /DadadWnd/_Tool/_AddStep");
  expected.push_back(3);
  EXPECT_EQ(Level()["cur_step"], moves);
  // Compares the whole list, 6, 5, 7 and then 3 for the extra moves, so an offer that is missing,
  // doubled or out of order fails.
  EXPECT_EQ(offers.values, expected);
}

TEST_F(ToolBarTest, ExtraMovesOrTimeAddToTheLevelShowPlusNAndTakeOneFromTheStock) {
  struct Case {
    const char* limit;
    const char* button;
    // The button for the other kind of limit, which this level must not show.
    const char* hidden;
    const char* stock;
    const char* field;
    int added;
  };
  const Case cases[] = {
      {"0/20", "_AddStep", "_AddTime", "_AddStepCount", "cur_step", 5},
      {"1/60", "_AddTime", "_AddStep", "_AddTimeCount", "cur_time", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Play(Row6(c.limit));
    EXPECT_FALSE(Node(std::string("_Tool/") + c.hidden)["visible"].get<bool>());
    const Json before = Level();
    Do(std::string("tap /DadadWnd/_Tool/") + c.button);
    const Json after = Level();
    // 20 moves become 25 and 60 seconds become 90; the tolerance leaves room for a clock that runs
    // between the two snapshots.
    EXPECT_NEAR(after[c.field].get<double>(), before[c.field].get<double>() + c.added, 0.1);
    const Json add = Node("_Mode/_Add");
    EXPECT_EQ(add["text"], "+" + std::to_string(c.added));
    EXPECT_TRUE(add["shown"].get<bool>());
    EXPECT_EQ(Stored(c.stock), 9);
    EXPECT_EQ(Node(std::string("_Tool/") + c.button)["text"], "9");
    Do("wait 1");
    EXPECT_FALSE(Node("_Mode/_Add")["shown"].get<bool>());  // the "+N" rises and fades
  }
}

TEST_F(ToolBarTest, EveryHintLineFitsItsBoxInEveryLanguage) {
  for (const LangMgr::Language& lang : LangMgr::Languages()) {
    Play(Row6(), {"--lang", std::string(lang.key)});
    // Looked up again for each language, since the level is started anew each time.
    auto* guide = toolkit::UiRoot::Inst()->FindDescendant("_GuideText");
    ASSERT_NE(guide, nullptr);
    auto* title = static_cast<toolkit::UiComponent*>(guide)->GetChildAs<toolkit::UiText>("title");
    ASSERT_NE(title, nullptr);
    for (const ToolCase& c : kTools) {
      SCOPED_TRACE(std::string(lang.key) + " " + c.button);
      Do(std::string("tap /DadadWnd/_Tool/") + c.button);
      // Stops here if the hint is not the one expected: an empty or stale line could fit the box
      // and pass the size checks for nothing.
      ASSERT_EQ(title->text(), LangText::Localize(c.hint));
      const toolkit::TextSize size = title->textSize();
      EXPECT_LE(size.width, title->width());
      EXPECT_LE(size.height, title->height());
      // Puts the tool down so that the next one can arm; with this one still armed, its tap would
      // change nothing.
      Do(std::string("tap /DadadWnd/_Tool/") + c.button);
    }
  }
}

TEST_F(ToolBarTest, ThePauseButtonSendsPause) {
  Play(Row6());
  Watch pause(MsgID::Pause);
  Do("tap /DadadWnd/_Tool/_Pause");
  EXPECT_EQ(pause.opened, 1);
}

}  // namespace
