// The five windows that close a level, played under the driver: the win window with its stars,
// best score and next level; the continue offer with its free first time and its countdown; the
// fail window and the life it costs; the quit confirmation; the tool offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "board_fixtures.h"
#include "frame/lang_text.h"
#include "frame/msg_sender.h"
#include "frame/task_type.h"

namespace {

// A 6 x 4 score level whose top row is one colour: a path of three there scores 300.
std::string LevelText(const std::string& limit = "0/2", const std::string& stars = "100/200/300") {
  // In the limit, 0 means moves and 1 means seconds, followed by the amount. Reaching the third
  // star score wins the level, so tests raise that figure to keep the 300 points of the first path
  // from winning.
  return "mode 0\nsize 6/4\nlimit " + limit + "\ncolor x 4\nstar " + stars +
         "\nother 3\n"
         "10,1 10,1 10,1 10,1 10,1 10,1\n"
         "10,2 10,3 10,2 10,3 10,2 10,3\n"
         "10,3 10,4 10,3 10,4 10,3 10,4\n"
         "10,4 10,2 10,4 10,2 10,4 10,2\n";
}

// The helpers read the game through driver commands, so the tests see windows, nodes and stored
// values as a running game has them. Time passes when a command makes it pass, mainly through
// "wait".
class ResultWindowsTest : public BoardTest {
 protected:
  bool Has(const std::string& window) {
    // The reply is kept in a variable because, before C++23, a range-for over a member of a
    // temporary would loop over a destroyed object.
    const Json open = Do("windows");
    for (const Json& w : open["windows"])
      if (w["name"] == window) return true;
    return false;
  }
  // Runs the game until `window` is open, for at most `seconds`.
  bool WaitFor(const std::string& window, double seconds) {
    // The window is looked for before each quarter second and once more after the last, so a limit
    // of 0 is a single look that lets no time pass.
    for (double t = 0; t < seconds; t += 0.25) {
      if (Has(window)) return true;
      Do("wait 0.25");
    }
    return Has(window);
  }
  Json Node(const std::string& path) { return Do("ui " + path + " 0")["node"]; }
  // Gives the page a controller of that node is on. Most windows here use the default name, while
  // the star marks in the menu have a controller of their own.
  std::string Page(const std::string& path, const char* controller = "_Status") {
    return Node(path)["controllers"][controller];
  }
  // A tap that may be refused.
  bool Tap(const std::string& path) { return session->Handle("tap " + path).value("ok", false); }
  // A message without a result reads as 0, so a 0 from here does not prove that anybody answered.
  int Send(const std::string& line) {
    const Json r = Do("send " + line)["result"];
    return r.is_null() ? 0 : r["int"].get<int>();
  }
  // The fallback goes along with the request. A test that must tell a stored value from a missing
  // one passes a figure the game would not store, such as -1.
  int Stored(const std::string& key, int fallback) {
    return Do("store get " + key + " int " + std::to_string(fallback))["value"];
  }
};

TEST_F(ResultWindowsTest, AWinShowsStarsAndBestScoreFillsTheChestsAndNextPlaysTheNextLevelAlsoAfterARestart) {
  Play(LevelText());
  // The recorders are made after the level has started and before the winning drag, so they hold
  // what this win sends.
  Sent pig(MsgID::DadadAddPig), lv(MsgID::DadadAddLv), star(MsgID::DadadAddStar), task(MsgID::CompleteTask);
  Do("drag 0 1 2");
  ASSERT_TRUE(WaitFor("_DadadOverWnd", 20));
  const int score = Level()["cur_score"];
  // The score may be higher than the path's 300, because the move left over still earns a bonus.
  EXPECT_GE(score, 300);
  EXPECT_EQ(Node("/_DadadOverWnd/_BestScore")["text"], std::to_string(score));
  // Comparing the whole list also proves that each reward was sent exactly once.
  EXPECT_EQ(pig.values, std::vector<int>{10});
  EXPECT_EQ(lv.values, std::vector<int>{5});
  EXPECT_EQ(star.values, std::vector<int>{3});
  // Other tasks may be reported during the same win, so this one is searched for instead of
  // comparing the list.
  EXPECT_NE(std::find(task.values.begin(), task.values.end(), static_cast<int>(TaskType::DADAD_COMPLETE_LV)),
            task.values.end());
  EXPECT_EQ(Node("/_DadadOverWnd/_BtmPanel/title")["text"], "Level 1");
  Do("wait 2.5");
  for (const char* s : {"_Star1", "_Star2", "_Star3"})
    EXPECT_EQ(Page(std::string("/_DadadOverWnd/") + s), "lit") << s;
  // The bar moves towards the score as an animation, hence the tolerance of half a point.
  EXPECT_NEAR(Node("/_DadadOverWnd/_Score")["value"].get<double>(), score, 0.5);
  // This play's score is shown as a number once the bar has counted up to it.
  const Json shown = Node("/_DadadOverWnd/_Score/title");
  EXPECT_TRUE(shown["shown"].get<bool>());
  EXPECT_EQ(shown["text"], std::to_string(score));

  ASSERT_TRUE(Tap("/_DadadOverWnd/_PlayBtn"));
  Do("wait 2");
  EXPECT_FALSE(Has("_DadadOverWnd"));
  EXPECT_EQ(Level()["lv"], 2);  // below level 8 the next level follows at once
  Do("wait 1.5");
  Do("relaunch");
  PastSplash();
  // A later start lands on the menu; its play button plays the stored level.
  Do("tap /_MenuWnd/_Lv/_Play");
  Do("wait 1");
  EXPECT_EQ(Level()["lv"], 2);
}

TEST_F(ResultWindowsTest, AWinRecordsTheNextLevelAndTheBestAsItIsWonWhateverFollows) {
  struct Case {
    const char* name;
    bool window;      // wait for the win window
    const char* tap;  // then leave it by this button, or null
  };
  // The three cases differ in how far the ending got before the game stops. The expected store is
  // the same for all of them, because the result is written when the level is won.
  const Case cases[] = {
      {"home", true, "/_DadadOverWnd/_Home"},
      {"killed with the win window up", true, nullptr},
      {"killed before the win window opens", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play(LevelText());
    Do("drag 0 1 2");
    if (c.window) {
      ASSERT_TRUE(WaitFor("_DadadOverWnd", 20));
      Do("wait 2.5");  // the stars light
    } else {
      Do("wait 1");
      // This makes sure the case tests what its name says: the kill comes while no win window is
      // open.
      ASSERT_FALSE(Has("_DadadOverWnd"));
    }
    if (c.tap) {
      ASSERT_TRUE(Tap(c.tap));
    }
    Do("relaunch");  // at once: what is not in the store now is lost
    EXPECT_EQ(Stored("_DADAD_LEVEL", 0), 2);
    EXPECT_EQ(Stored("_DADAD_MAX_LEVEL", 0), 2);
    EXPECT_GE(Stored("_MAX_SCORE1", 0), 300);
    // The path's 300 points reach the third threshold of 100/200/300.
    EXPECT_EQ(DadadParams::GetStar(1), 3);
    PastSplash();
    // A later start lands on the menu, where level 2 is open and current.
    EXPECT_EQ(Page("/_MenuWnd/_Lv/_List/[1249]/_Btn2"), "current");
    EXPECT_EQ(Page("/_MenuWnd/_Lv/_List/[1249]/_Btn1", "_Star"), "3");
    // The session goes first, so that its store is closed before the file is deleted.
    session.reset();
    std::filesystem::remove(dir.path() / "store.db");  // the next case starts from a new install
  }
}

TEST_F(ResultWindowsTest, AReplayFromThePauseAfterTheWinPlaysTheLevelWonAgainAndLeavesTheNextOpen) {
  // One move of ten is played, so nine are left for the bonus, and it runs long enough for the
  // pause to be opened before the win window appears.
  Play(LevelText("0/10"));
  Do("drag 0 1 2");
  Do("wait 1");  // won: the moves left turn into blasters
  ASSERT_EQ(Stored("_DADAD_LEVEL", 0), 2);
  ASSERT_TRUE(Tap("/DadadWnd//_Pause"));
  Do("wait 1");
  ASSERT_TRUE(Tap("/_PauseWnd/_Replay"));  // a won level is replayed without asking for a life
  Do("wait 1");
  EXPECT_EQ(Level()["lv"], 1);
  // The replay sets the current level back from 2 to 1, while the highest level reached stays at
  // 2.
  EXPECT_EQ(Stored("_DADAD_LEVEL", 0), 1);
  EXPECT_EQ(Stored("_DADAD_MAX_LEVEL", 0), 2);
}

TEST_F(ResultWindowsTest, TwoStarsLightTheFirstTwoMarksAndTheWindowTakesTouchesAgainAtTheSecond) {
  Play(LevelText("0/20"));
  // 250 lies between the thresholds 200 and 300, which gives two stars. The score is set directly
  // and the window opened by message, so the level itself is not won.
  LoadMgr::LvData_()->CurScore_ = 250;
  Do("send OpenDadadOverWnd");
  // At 1.2 seconds both marks are lit but the button still refuses. It takes the tap 0.4 seconds
  // later.
  Do("wait 1.2");
  EXPECT_FALSE(Tap("/_DadadOverWnd/_PlayBtn"));  // the marks are still lighting
  EXPECT_EQ(Page("/_DadadOverWnd/_Star1"), "lit");
  EXPECT_EQ(Page("/_DadadOverWnd/_Star2"), "lit");
  EXPECT_EQ(Page("/_DadadOverWnd/_Star3"), "empty");
  Do("wait 0.4");
  EXPECT_TRUE(Tap("/_DadadOverWnd/_PlayBtn"));
  EXPECT_EQ(DadadParams::GetStar(1), 0);  // the window shows; only a level won records its stars
}

TEST_F(ResultWindowsTest, NextAsksForAnInterstitialFromLevelEightOn) {
  // Levels 7 and 8 get the text of the test level, so the same drag wins them too.
  for (const char* lv : {"7", "8"}) dir.Write(std::string("overlay/cfg/dadad_levels/") + lv, LevelText());
  Play(LevelText());
  Sent interstitial(MsgID::ShowInterstitial);
  struct Case {
    int level;
    int asked;
  };
  for (const Case c : {Case{7, 0}, Case{8, 1}}) {
    SCOPED_TRACE(c.level);
    // The restart plays the level that is stored as current, so storing a number first chooses the
    // level.
    Do("store set _DADAD_LEVEL int " + std::to_string(c.level));
    Do("send DadadRestart");
    PastIntro();
    Do("drag 0 1 2");
    ASSERT_TRUE(WaitFor("_DadadOverWnd", 20));
    Do("wait 2.5");  // the stars light
    // Starting from zero here limits the count to requests that follow the tap on the play button.
    interstitial.count = 0;
    ASSERT_TRUE(Tap("/_DadadOverWnd/_PlayBtn"));
    Do("wait 0.6");
    EXPECT_EQ(interstitial.count, c.asked);
    Do("wait 2");
    EXPECT_EQ(Stored("_DADAD_LEVEL", 0), c.level + 1);
    EXPECT_EQ(Level()["lv"], c.level + 1);
  }
}

TEST_F(ResultWindowsTest, TheFirstContinueOfAMovesLevelIsFreeAndAddsFiveMoves) {
  // The single move scores 300 and the third star needs 100000, so the level runs out of moves
  // without being won.
  Play(LevelText("0/1", "100/200/100000"));
  Sent task(MsgID::CompleteTask);
  Do("drag 0 1 2");
  ASSERT_TRUE(WaitFor("_ContinueWnd", 6));
  // The free continue is marked as used when the offer opens, before its button is tapped.
  EXPECT_EQ(Stored("DADAD_STEP", 0), 1);
  EXPECT_TRUE(Node("/_ContinueWnd/_ContinueBtn")["visible"].get<bool>());
  EXPECT_FALSE(Node("/_ContinueWnd/_LookAdsBtn")["visible"].get<bool>());
  EXPECT_EQ(Node("/_ContinueWnd/_ContinueBtn")["text"], "Free");
  EXPECT_EQ(Page("/_ContinueWnd"), "moves");
  EXPECT_EQ(Node("/_ContinueWnd/_DescLab")["text"], "Watch an ad for 5 more moves!");
  Do("wait 0.5");
  ASSERT_TRUE(Tap("/_ContinueWnd/_ContinueBtn"));
  Do("wait 1");
  EXPECT_FALSE(Has("_ContinueWnd"));
  // No moves were left, so the five added are all there are.
  EXPECT_EQ(Level()["cur_step"], 5);
  EXPECT_NE(std::find(task.values.begin(), task.values.end(), static_cast<int>(TaskType::LJ_Continue)),
            task.values.end());
  // Continuing costs no life: all five are still there.
  EXPECT_EQ(Send("GetHeart"), 5);
}

TEST_F(ResultWindowsTest, AfterTheFreeContinueTheOfferNeedsAnAdvertAndClosesByItselfIntoTheFailWindow) {
  // The preset value marks the free continue of moves levels as used, so the offer starts with the
  // advert button.
  Play(LevelText("0/1", "100/200/100000"), {"--pref", "DADAD_STEP=int:1"});
  Do("drag 0 1 2");
  ASSERT_TRUE(WaitFor("_ContinueWnd", 6));
  EXPECT_FALSE(Node("/_ContinueWnd/_ContinueBtn")["visible"].get<bool>());
  EXPECT_TRUE(Node("/_ContinueWnd/_LookAdsBtn")["visible"].get<bool>());
  EXPECT_EQ(Node("/_ContinueWnd/_LookAdsBtn")["text"], "Ad");  // an advert, labelled as one
  // After nine seconds the offer is still open and its bar is nearly run down. Without a tap it
  // gives way to the fail window within the next 2.5 seconds.
  Do("wait 9");
  EXPECT_TRUE(Has("_ContinueWnd"));
  EXPECT_LT(Node("/_ContinueWnd/_Bar")["value"].get<double>(), 1500);
  ASSERT_TRUE(WaitFor("_DadadFailWnd", 2.5));
  EXPECT_FALSE(Has("_ContinueWnd"));
  EXPECT_EQ(Send("GetHeart"), 4);  // the fail window takes its life at opening
  EXPECT_EQ(Level()["cur_step"], 0);
}

TEST_F(ResultWindowsTest, AWatchedAdvertContinuesAndAFailedOneLeavesTheCountdownRunning) {
  Play(LevelText("0/1", "100/200/100000"), {"--pref", "DADAD_STEP=int:1"});
  Do("ads rewarded ready");
  Do("wait 2");
  Do("drag 0 1 2");
  ASSERT_TRUE(WaitFor("_ContinueWnd", 6));
  Do("wait 0.5");
  // The outcome is chosen before the tap, because it decides how the advert started by the tap
  // ends.
  Do("ads outcome failed");
  ASSERT_TRUE(Tap("/_ContinueWnd/_LookAdsBtn"));
  // A failed advert adds no moves and leaves the offer open, so it can be tried again.
  Do("wait 3");
  EXPECT_TRUE(Has("_ContinueWnd"));
  EXPECT_EQ(Level()["cur_step"], 0);
  Do("ads outcome watched");
  Do("wait 1");
  ASSERT_TRUE(Tap("/_ContinueWnd/_LookAdsBtn"));
  // A limit of 0 checks at once: the tap alone does not close the offer, since the reward depends
  // on the advert's end.
  ASSERT_TRUE(WaitFor("_ContinueWnd", 0));
  // At most 120 steps of 0.25 seconds, so the advert has 30 seconds of game time to finish.
  for (int i = 0; i < 120 && Has("_ContinueWnd"); ++i) Do("wait 0.25");
  EXPECT_FALSE(Has("_ContinueWnd"));
  // The advert may last longer than the rest of the countdown, which must not end in the fail
  // window meanwhile.
  EXPECT_FALSE(Has("_DadadFailWnd"));
  EXPECT_EQ(Level()["cur_step"], 5);
}

TEST_F(ResultWindowsTest, ATimeLevelHasAFreeContinueOfItsOwnThatAddsThirtySeconds) {
  // The limit is two seconds. The free continue for moves is preset as used, yet this one is still
  // free because time levels keep their mark under DADAD_TIME.
  Play(LevelText("1/2", "100/200/100000"), {"--pref", "DADAD_STEP=int:1"});
  Do("drag 0 1 2");
  ASSERT_TRUE(WaitFor("_ContinueWnd", 8));
  EXPECT_EQ(Page("/_ContinueWnd"), "time");
  EXPECT_TRUE(Node("/_ContinueWnd/_ContinueBtn")["visible"].get<bool>());
  EXPECT_EQ(Stored("DADAD_TIME", 0), 1);
  Do("wait 0.5");
  ASSERT_TRUE(Tap("/_ContinueWnd/_ContinueBtn"));
  Do("wait 0.5");
  EXPECT_NEAR(Level()["cur_time"].get<double>(), 31, 1);
}

TEST_F(ResultWindowsTest, TheFailWindowCostsALifeAtOpeningAndRetryPlaysTheSameLevelAgain) {
  Play(LevelText("0/20", "100/200/900"));  // the path scores without winning
  Do("drag 0 1 2");
  Do("wait 2");
  // The window is opened by message, so the test need not use up the twenty moves first.
  Do("send OpenDadadFailWnd");
  EXPECT_EQ(Send("GetHeart"), 4);
  EXPECT_EQ(Node("/_DadadFailWnd/_Tex1")["text"], "Try again!");
  Do("wait 0.5");
  ASSERT_TRUE(Tap("/_DadadFailWnd/_PlayBtn"));
  Do("wait 1");
  PastIntro();
  EXPECT_FALSE(Has("_DadadFailWnd"));
  const Json lv = Level();
  EXPECT_EQ(lv["lv"], 1);
  // The level starts afresh from its text: no score and all twenty moves. The life was paid when
  // the window opened, so retrying does not take another.
  EXPECT_EQ(lv["cur_score"], 0);
  EXPECT_EQ(lv["cur_step"], 20);
  EXPECT_EQ(Send("GetHeart"), 4);
}

TEST_F(ResultWindowsTest, HomeFromTheWinOrTheFailWindowTakesTheInterstitialsTurnAndReturnsToTheMenu) {
  struct Case {
    const char* window;
    bool win;
    int current;  // the level current afterwards: a win made the next one current
  };
  for (const Case c : {Case{"_DadadOverWnd", true, 2}, Case{"_DadadFailWnd", false, 1}}) {
    SCOPED_TRACE(c.window);
    // The third threshold decides the outcome of the same drag: 300 points win against 300 and
    // fall short of 900.
    Play(LevelText("0/20", c.win ? "100/200/300" : "100/200/900"));
    Sent interstitial(MsgID::ShowInterstitial), restart(MsgID::DadadRestart);
    Do("drag 0 1 2");
    if (c.win) {
      ASSERT_TRUE(WaitFor(c.window, 20));
      Do("wait 2.5");  // the stars light
    } else {
      Do("wait 2");
      Do("send OpenDadadFailWnd");
      Do("wait 0.5");
    }
    ASSERT_TRUE(Tap(std::string("/") + c.window + "/_Home"));
    Do("wait 2");
    EXPECT_EQ(interstitial.count, 1);
    // Going home must not also start the level again, as the play buttons of these windows do.
    EXPECT_EQ(restart.count, 0);
    EXPECT_FALSE(Has(c.window));
    EXPECT_FALSE(Has("DadadWnd"));
    EXPECT_TRUE(Has("_MenuWnd"));
    EXPECT_EQ(Stored("_DADAD_LEVEL", 0), c.current);
  }
}

TEST_F(ResultWindowsTest, TheQuitConfirmationNamesItsButtonAfterTheQuestionAndAnswersTheCaller) {
  Play(LevelText("0/20"));
  struct Case {
    const char* text;
    const char* button;
    const char* tap;
    bool answer;
  };
  // The question text selects the label of the quit button. The rows also differ in the button
  // tapped, so both answers are covered.
  const Case cases[] = {{"重玩本局！", "Replay", "_Quit", true}, {"退出游戏！", "Quit", "_Continue", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A list instead of a single flag also catches a callback that is called twice or not at all.
    std::vector<bool> answers;
    MsgSender::SendCbStr(
        MsgID::OpenDadadQuit, [&answers](bool quit) { answers.push_back(quit); }, c.text);
    Do("wait 0.5");
    EXPECT_EQ(Node("/DadadExitWnd/_Quit")["text"], c.button);
    EXPECT_EQ(Node("/DadadExitWnd/_Continue")["text"], "Continue");
    EXPECT_EQ(Node("/DadadExitWnd/_DescLab")["text"], "You will lose 1 life");
    EXPECT_EQ(Node("/DadadExitWnd/_BtmPanel/title")["text"], LangText::Localize(c.text));
    // The score goal: no star yet of the three needed, in red with its lock.
    EXPECT_EQ(Node("/DadadExitWnd/_Collect/_Item0/title")["text"], "[color=#FF2600]0[/color]/3");
    EXPECT_TRUE(Node("/DadadExitWnd/_Collect/_Item0/_Lock")["visible"].get<bool>());
    ASSERT_TRUE(Tap(std::string("/DadadExitWnd/") + c.tap));
    Do("wait 1");
    EXPECT_EQ(answers, std::vector<bool>{c.answer});
  }
}

TEST_F(ResultWindowsTest, TheQuitConfirmationShowsEachColourGoalAndLocksTheUnfinishedOnes) {
  // There are two goals: three of colour 1 and four of colour 2. The third star score is far out
  // of reach, and the top row has exactly three cells of colour 1, so one path finishes the first
  // goal and leaves the second at 0 of 4.
  Play(
      "mode 2\nsize 6/4\nlimit 0/20\ncolor x 4\nstar 0/0/1000000\ngoal x 1/2\ncount x 3/4\n"
      "10,1 10,1 10,1 10,3 10,4 10,3\n"
      "10,2 10,3 10,2 10,3 10,2 10,3\n"
      "10,3 10,4 10,3 10,4 10,3 10,4\n"
      "10,4 10,2 10,4 10,2 10,4 10,2\n");
  Do("drag 0 1 2");
  Do("wait 3");
  MsgSender::SendCbStr(
      MsgID::OpenDadadQuit, [](bool) {}, "退出游戏！");
  Do("wait 0.5");
  EXPECT_EQ(Page("/DadadExitWnd/_Collect"), "2");
  EXPECT_EQ(Node("/DadadExitWnd/_Collect/_Item0/title")["text"], "[color=#FF2600]3/3[/color]");
  EXPECT_FALSE(Node("/DadadExitWnd/_Collect/_Item0/_Lock")["visible"].get<bool>());
  EXPECT_EQ(Node("/DadadExitWnd/_Collect/_Item1/title")["text"], "[color=#FF2600]0[/color]/4");
  EXPECT_TRUE(Node("/DadadExitWnd/_Collect/_Item1/_Lock")["visible"].get<bool>());
  // The places beyond the level's goals stay hidden: two goals, so the third is not shown.
  EXPECT_FALSE(Node("/DadadExitWnd/_Collect/_Item2")["visible"].get<bool>());
}

TEST_F(ResultWindowsTest, AToolIsBoughtForCoinsOnlyWithEnoughOfThemAndCountsAsItIsPaid) {
  Play(LevelText("0/20"));
  Do("store set _BoomCount int 0");
  // The count was changed in the store behind the level's back, so the level is told to read it
  // again.
  Do("send DadadRefreshProps");
  Sent freeCoins(MsgID::OpenFreeCoins);
  Do("send InCome 50");  // 150 coins
  Do("send OpenDadadPropsWnd 5");
  Do("wait 0.5");
  EXPECT_EQ(Do("send DadadOpend")["result"]["bool"], true);
  EXPECT_EQ(Page("/PropsWnd"), "bomb");
  EXPECT_EQ(Node("/PropsWnd/_UseCoins")["text"], "120");
  ASSERT_TRUE(Tap("/PropsWnd/_UseCoins"));
  // 150 coins less the price of 120 leaves 30.
  EXPECT_EQ(Send("GetCoin"), 30);
  // No time passes between the tap and this read, so a tool counted at the end of its flight would
  // still be missing.
  EXPECT_EQ(Stored("_BoomCount", -1), 1);  // with the payment; the flight only shows it
  Do("wait 2");
  EXPECT_EQ(Stored("_BoomCount", -1), 1);
  EXPECT_EQ(Node("/DadadWnd/_Tool/_Boom")["text"], "1");
  EXPECT_TRUE(Has("PropsWnd"));  // open for another purchase
  // The 30 coins left do not cover 120: the player is sent to the free coins, and neither the
  // coins nor the tool count change.
  ASSERT_TRUE(Tap("/PropsWnd/_UseCoins"));
  EXPECT_EQ(freeCoins.count, 1);
  EXPECT_EQ(Send("GetCoin"), 30);
  Do("wait 2");
  EXPECT_EQ(Stored("_BoomCount", -1), 1);
}

TEST_F(ResultWindowsTest, TheToolOfferShowsTheLastToolItWasOpenedWithAndItsPrice) {
  Play(LevelText("0/20"));
  struct Case {
    int type;
    const char* page;
    const char* price;
  };
  const Case cases[] = {{3, "moves", "150"},
                        {4, "time", "150"},
                        {5, "bomb", "120"},
                        {6, "hammer", "100"},
                        {7, "lightning", "120"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The offer is not closed between the rows, so each message has to turn the open window over
    // to the next tool and price.
    Do("send OpenDadadPropsWnd " + std::to_string(c.type));
    EXPECT_EQ(Page("/PropsWnd"), c.page);
    EXPECT_EQ(Node("/PropsWnd/_UseCoins")["text"], c.price);
  }
  Do("send OpenDadadPropsWnd 9");  // no tool: the offer stays
  EXPECT_EQ(Page("/PropsWnd"), "lightning");
  int open = 0;
  const Json windows = Do("windows");
  // Five valid openings and one invalid one must still leave a single window, not a stack of them.
  for (const Json& w : windows["windows"]) open += w["name"] == "PropsWnd";
  EXPECT_EQ(open, 1);
}

TEST_F(ResultWindowsTest, AToolForAWatchedAdvertCountsAndTheLevelClockHoldsWhileTheOfferIsOpen) {
  Play(LevelText("1/60", "100/200/100000"));
  Do("ads rewarded ready");
  Do("wait 1");
  Do("drag 0 1 2");  // the clock starts with the first touch
  Do("wait 2");
  Do("send OpenDadadPropsWnd 6");
  // The time is read after the offer has opened, as the figure the clock has to hold.
  const double before = Level()["cur_time"];
  Do("ads outcome watched");
  Do("wait 0.5");
  const int hammers = Stored("_ChuiziCount", 10);
  ASSERT_TRUE(Tap("/PropsWnd/_LookAdsBtn"));
  // The tool is expected within 15 seconds of game time, and the loop stops as soon as the count
  // changes, even while the advert is still showing.
  for (int i = 0; i < 60 && Stored("_ChuiziCount", 10) == hammers; ++i) Do("wait 0.25");
  EXPECT_EQ(Stored("_ChuiziCount", 10), hammers + 1);
  EXPECT_EQ(Level()["cur_time"].get<double>(), before);
  for (int i = 0; i < 120 && !Do("ads")["showing"].is_null(); ++i) Do("wait 0.25");  // the advert ends
  EXPECT_EQ(Level()["cur_time"].get<double>(), before);
  Do("tap /PropsWnd/_BtmPanel/_CloseBtn");
  Do("wait 3");
  // Closing the offer lets the clock run down again, so the hold was not a stop for good.
  EXPECT_LT(Level()["cur_time"].get<double>(), before);
}

// What the player spends in a level (a tool, the life the fail window takes) or wins in it (a star
// the level-end bonus adds) is in the store at once: a kill right after it changes nothing.
TEST_F(ResultWindowsTest, WhatALevelSpendsOrWinsStaysAfterAKill) {
  {
    SCOPED_TRACE("a hammer used on the board");
    Play(LevelText("0/20"));
    Do("tool hammer");
    Do("drag 7");
    Do("wait 1");
    // The count is checked before the kill as well, so a failure below can be put down to the
    // restart.
    ASSERT_EQ(Do("store get _ChuiziCount int 10")["value"], 9);
    Do("relaunch");
    EXPECT_EQ(Stored("_ChuiziCount", 10), 9);
  }
  {
    SCOPED_TRACE("the life the fail window takes");
    Play(LevelText("0/1", "100/200/100000"), {"--pref", "DADAD_STEP=int:1"});
    Do("drag 0 1 2");
    // The continue offer is left untouched, so its countdown has to run out first. Fourteen
    // seconds cover both that and the end of the level.
    ASSERT_TRUE(WaitFor("_DadadFailWnd", 14));
    ASSERT_EQ(Send("GetHeart"), 4);
    Do("relaunch");
    // A missing entry would give the fallback 5, so reading 4 shows that the loss was stored.
    EXPECT_EQ(Stored("_HeartCount", 5), 4);
  }
  {
    SCOPED_TRACE("a star the level-end bonus adds after the win");
    Play(LevelText("0/20"));
    // One star is recorded first, so the call below has to raise an existing result to three.
    DadadParams::SetStar(1, 1);
    DadadParams::RecordScore(1, 300, 3);
    Do("relaunch");
    EXPECT_EQ(DadadParams::GetStar(1), 3);
    EXPECT_EQ(DadadParams::BestScore(1), 300);
  }
}

}  // namespace
