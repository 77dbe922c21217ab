// The leaderboard window and the profile window in the whole game: the rows a board's data
// makes, the tabs, the home pages' tab bar, the signed-out note and the sign-in with a typed name
// and a chosen avatar.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "frame/avatars.h"
#include "frame/lang_mgr.h"
#include "frame/msg.h"
#include "frame/msg_handler.h"
#include "frame/settings.h"
#include "frame/user_sdk.h"
#include "home_fixture.h"
#include "services/phb_sign_in_wnd.h"
#include "services/phb_wnd.h"
#include "ui/wnd_mgr.h"

namespace {

// A game service with a board of the test's own: loads answer at once from it, profiles give
// each player a name and an avatar, and sign-ins answer as the test says.
class BoardServices final : public UserSDK {
 public:
  // Sign-in state that the overrides below read; SignInWithProfile and SignOut change it, and a
  // test may also flip it directly to sign the player in without going through the profile window.
  bool signedIn = true;
  bool signInWorks = true;
  SignInProblem failure = SignInProblem::Offline;  // what a sign-in that does not work meets
  // A span without an entry here gets no answer at all, which differs from an entry holding an
  // empty board.
  std::map<PhbTimeSpan, ScoresAnswer> boards;
  std::map<std::string, std::pair<std::string, int>> profiles;  // id -> name, avatar
  std::vector<PhbTimeSpan> asked;
  std::vector<std::string> signIns;  // "name/avatar"
  int signOuts = 0;
  SignInProblem problem = SignInProblem::None;  // why the last sign-in did not work

  bool IsAuthenticated() override { return signedIn; }
  // The player's profile lives under the key "me", the same id that the boards use, so one entry
  // feeds both the profile button and the player's rows.
  int GetUserAvatar() override { return signedIn ? profiles["me"].second : 0; }
  SignInProblem LastSignInProblem() override { return signedIn ? SignInProblem::None : problem; }
  std::string GetUserName() override { return signedIn ? profiles["me"].first : ""; }
  void LoadScores(const std::string&, PhbRange, PhbTimeSpan span, ScoresCb cb) override {
    // Recorded before the lookup, so a span counts as asked even when it has no board and the
    // callback is never run.
    asked.push_back(span);
    auto it = boards.find(span);
    if (it != boards.end()) cb(it->second);
  }
  void LoadUsers(const std::vector<std::string>& ids, UsersCb cb) override {
    std::vector<Profile> out;
    // Ids without a profile are left out of the answer, so it can be shorter than the list that
    // was asked for.
    for (const std::string& id : ids)
      if (auto it = profiles.find(id); it != profiles.end())
        out.push_back({id, it->second.first, AvatarIcon(it->second.second)});
    cb(out);
  }
  bool SignInWithProfile(const std::string& name, int avatar, SignInCb cb) override {
    signIns.push_back(name + "/" + std::to_string(avatar));
    // The outcome is settled before the callback runs, so whatever the callback asks of this
    // service already sees the new state. A failed sign-in also leaves the player signed out.
    signedIn = signInWorks;
    if (!signInWorks) problem = failure;
    // Overwriting "me" is what makes later profile loads return the typed name and the chosen
    // avatar in the player's rows.
    if (signedIn) profiles["me"] = {name, avatar};
    cb(signInWorks);
    return true;
  }
  bool SignOut() override {
    ++signOuts;
    signedIn = false;
    return true;
  }
};

// `top` players p1, p2, ... with falling scores, "me" among them at `meAt` (1-based; 0: not
// among them) and ranked `meRank` (0: not on the board).
UserSDK::ScoresAnswer Board(int top, int meAt, int meRank, int firstScore = 5000) {
  UserSDK::ScoresAnswer a;
  a.valid = true;
  // Scores fall by one per rank: with the default 5000, rank 1 has 4999 and rank 30 has 4970. At
  // `meAt` the id "me" replaces the numbered one, so Board(30, 5, 5) holds p1 to p4, me, p6 and so
  // on.
  for (int rank = 1; rank <= top; ++rank)
    a.scores.push_back({rank == meAt ? "me" : "p" + std::to_string(rank), rank, firstScore - rank});
  if (meRank > 0) {
    a.hasMe = true;
    // Among the top, the player's own record repeats the score of the entry at that place, 4995
    // for `meAt` 5. Outside the top it is a fixed 12, below the listed scores of the boards used
    // here.
    a.me = {"me", meRank, meAt > 0 ? firstScore - meAt : 12};
  }
  return a;
}

// Records the board and tab GetPhbInfo asks for, beside the manager that handles it.
class PhbInfoRecorder : public MsgHandlerBase {
 public:
  PhbInfoRecorder() {
    Listen(MsgID::GetPhbInfo, [this](IMsg* m) -> IMsgResult* {
      auto& info = MsgAs<MsgPhbCb>(m);
      boards.push_back(info.Str_);
      tabs.push_back(info.Value_);
      return nullptr;
    });
  }
  // Filled in step with `tabs`: the same index in both belongs to the same message. Only messages
  // sent after the recorder is built are in them, so it has to exist before the window opens.
  std::vector<std::string> boards;
  std::vector<int> tabs;
};

// Fixture for both windows. A test calls Board() to start the game with the fake service, fills
// `sdk->boards`, and then calls Open(). The member Board() hides the free function of that name,
// which is why the tests write ::Board for the data.
class PhbWindowTest : public HomeTest {
 protected:
  // The home screen with the services installed; `open` opens the leaderboard by its message.
  void Board(bool signedIn = true) {
    // Home() comes first because the next line needs its session.
    Home();
    engine::RunState::MakeCurrent(&session->engine().run());
    auto fake = std::make_unique<BoardServices>();
    // The plain pointer is taken before the move, since `fake` is empty afterwards. The test
    // steers the service through it but does not own it.
    sdk = fake.get();
    sdk->signedIn = signedIn;
    // Forty profiles cover the thirty players of the largest board, so each listed player has a
    // name. Avatars wrap at twelve: p7 has 7, p12 has 0 and p30 has 6.
    for (int i = 1; i <= 40; ++i)
      sdk->profiles["p" + std::to_string(i)] = {"Player " + std::to_string(i), i % 12};
    sdk->profiles["me"] = {"Me", 5};
    UserSdkMgr::Install(std::move(fake));
  }
  void Open() {
    Do("send OpenPhb");
    Do("wait 1");
    // A failed ASSERT leaves only this helper, not the test that called it, so the test would go
    // on without the window on top.
    ASSERT_EQ(Top(), "PhbWnd");
  }
  PhbWnd& Wnd() {
    // Looks the window up afresh on each call, so a caller gets the one open now. With none open
    // it throws, which fails the test instead of handing out a bad reference.
    for (WndBase* w : WndMgr::Inst()->Wnds())
      if (auto* phb = dynamic_cast<PhbWnd*>(w)) return *phb;
    throw std::logic_error("no leaderboard window is open");
  }
  // The rows drawn: "rank name" with "*" for the player's own row.
  std::vector<std::string> Rows() {
    // Built from the window's own row data, not from the drawn nodes, so it also covers rows that
    // are scrolled out of view. The player at rank 57 reads "*57 Me".
    std::vector<std::string> out;
    for (const PhbWnd::Row& r : Wnd().Rows())
      out.push_back((r.me ? "*" : "") + std::to_string(r.rank) + " " + r.name);
    return out;
  }
  Json Item(int k) { return Do("ui /PhbWnd/_Rank/_List/[" + std::to_string(k) + "]")["node"]; }
  static Json Child(const Json& node, const std::string& name) {
    // Looks at direct children only and takes the first match. A missing name gives a null Json,
    // which equals none of the texts or flags the tests compare it with.
    for (const Json& c : node["children"])
      if (c["name"] == name) return c;
    return Json();
  }

  // Null until a test installs a BoardServices; a test that installs another service must not use
  // it.
  BoardServices* sdk = nullptr;
};

TEST_F(PhbWindowTest, ThePlayerComesFirstAndEveryEntryHasItsRow) {
  // `rows` is the number of entries plus one when the player is on the board: 30 + 1 = 31, 3 + 1 =
  // 4, and just 30 when the player has no rank.
  struct Case {
    const char* what;
    UserSDK::ScoresAnswer board;
    size_t rows;
    std::string first, last;
  };
  // Only the extra first row carries the "*". The player's entry at its own place is an ordinary
  // row, so the case with the player at rank 30 starts with "*30 Me" and ends with "30 Me".
  const std::vector<Case> cases = {
      {"outside the top 30: an extra first row", ::Board(30, 0, 57), 31, "*57 Me", "30 Player 30"},
      {"inside the top 30: first, and at its place too", ::Board(30, 5, 5), 31, "*5 Me", "30 Player 30"},
      {"the player last of the top: the last entry keeps its row", ::Board(30, 30, 30), 31, "*30 Me",
       "30 Me"},
      {"not on the board: the entries alone", ::Board(30, 0, 0), 30, "1 Player 1", "30 Player 30"},
      {"a board of three", ::Board(3, 2, 2), 4, "*2 Me", "3 Player 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board();
    // Must be set before the window opens: the fake answers a load on the spot, or not at all when
    // the span has no board.
    sdk->boards[PhbTimeSpan::Daily] = c.board;
    Open();
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows.front(), c.first);
    EXPECT_EQ(rows.back(), c.last);
    // A missing height counts as 0, so a list that is absent or collapsed fails here even when the
    // row data is right.
    EXPECT_EQ(Do("ui /PhbWnd/_Rank/_List 0")["node"].value("h", 0.0) > 0, true);
    EXPECT_FALSE(Node("/PhbWnd/_Rank/_NoteLab")["visible"].get<bool>());
    // Ends this game so that the next case starts with a new one, with no window or loaded board
    // left over.
    session.reset();
  }
}

TEST_F(PhbWindowTest, RanksOneToThreeShowMedalsAndLaterRanksTheirNumber) {
  Board();
  sdk->boards[PhbTimeSpan::Daily] = ::Board(30, 0, 57);
  Open();
  struct Case {
    int row;
    const char* me;
    const char* medal;
    std::string number, name, score;
  };
  // The player's extra row takes index 0, so row n shows rank n and the score 5000 - n: row 4 has
  // 4996 and row 30 has 4970. The medal rows expect an empty number.
  const std::vector<Case> cases = {
      {0, "me", "number", "57", "Me", "12"},           {1, "other", "first", "", "Player 1", "4999"},
      {2, "other", "second", "", "Player 2", "4998"},  {3, "other", "third", "", "Player 3", "4997"},
      {4, "other", "number", "4", "Player 4", "4996"}, {30, "other", "number", "30", "Player 30", "4970"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const Json item = Item(c.row);
    EXPECT_EQ(item["controllers"]["_Me"], c.me);
    EXPECT_EQ(item["controllers"]["_No"], c.medal);
    EXPECT_EQ(Child(item, "_NoLabel")["text"], c.number);
    // The std::string makes this compare the text; two plain character pointers would be compared
    // by address.
    EXPECT_EQ(Child(item, "_Medal")["visible"], std::string(c.medal) != "number");
    EXPECT_EQ(Child(item, "_Name")["text"], c.name);
    EXPECT_EQ(Child(item, "_ScoreLabel")["text"], c.score);
  }
  EXPECT_EQ(Child(Item(0), "icon")["icon"], AvatarIcon(5));
  // Row 7 is p7, whose avatar is 7 % 12 = 7.
  EXPECT_EQ(Child(Item(7), "icon")["icon"], AvatarIcon(7));
}

TEST_F(PhbWindowTest, EachTabAsksForItsBoardAndShowsOnlyItsOwnData) {
  Board();
  // The two boards differ in length so that the row count tells which one is shown. The week is
  // left without a board on purpose, for the last tab below.
  sdk->boards[PhbTimeSpan::Daily] = ::Board(3, 0, 0);
  sdk->boards[PhbTimeSpan::AllTime] = ::Board(8, 0, 0);
  PhbInfoRecorder sent;
  Open();
  // Tabs count from 0 while the buttons count from 1, so _Btn3 asks for tab 2. The span handed to
  // a listener counts from 1 as well: tab 2 hears span 3.
  EXPECT_EQ(sent.tabs, std::vector<int>{0});
  EXPECT_EQ(sent.boards, std::vector<std::string>{Settings::Get().leaderboardId});
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(Node("/PhbWnd/_Rank/_Btn3")["text"], "All time");

  Do("tap /PhbWnd/_Rank/_Btn3");
  Do("wait 0.2");
  EXPECT_EQ(sent.tabs, (std::vector<int>{0, 2}));
  EXPECT_EQ(Wnd().Tab(), 2);
  EXPECT_EQ(sdk->asked.back(), PhbTimeSpan::AllTime);  // reloaded on the next tick
  EXPECT_EQ(Rows().size(), 8u);
  // The day's loader still calls the window: it keeps listening but draws nothing over the tab.
  EXPECT_TRUE(Wnd().Listener()(1, nullptr, {}));
  // The call above carried span 1 with no entries while tab 2 was showing; had it been drawn, the
  // list would now be empty.
  EXPECT_EQ(Rows().size(), 8u);

  Do("tap /PhbWnd/_Rank/_Btn2");
  Do("wait 0.2");
  EXPECT_EQ(sent.tabs, (std::vector<int>{0, 2, 1}));
  EXPECT_TRUE(Rows().empty());  // nothing this week yet
  EXPECT_EQ(Node("/PhbWnd/_Rank/_NoteLab")["text"], "No scores yet. Play a level to get on the board!");
}

TEST_F(PhbWindowTest, ATabOfTheBarClosesTheWindowWithSwitchMenuAndItsListenersStop) {
  struct Case {
    const char* tap;
    int page;
  };
  for (const Case& c :
       {Case{"/PhbWnd/_Menu/_Tab2", 2}, Case{"/PhbWnd/_CoinBtn", 1}, Case{"/PhbWnd/_Menu/_Tab0", 0}}) {
    SCOPED_TRACE(c.tap);
    Board();
    sdk->boards[PhbTimeSpan::Daily] = ::Board(5, 0, 0);
    Recorder switched{MsgID::SwitchMenu};
    Open();
    PhbWnd& wnd = Wnd();
    // A copy taken while the window is open, standing in for the one a loader keeps. It has to
    // turn false once the window closes, because a loader drops a listener only when it answers
    // false.
    const PhbListener listener = wnd.Listener();
    EXPECT_TRUE(listener(1, nullptr, {}));
    Do("tap " + std::string(c.tap));
    EXPECT_FALSE(wnd.AcceptsInput());  // untouchable while it waits to close
    Do("wait 0.2");
    // The message is held back at first: nothing after 0.2 s, and exactly one by 0.8 s.
    EXPECT_TRUE(switched.Values(MsgID::SwitchMenu).empty());
    Do("wait 0.6");
    // The value is ten times the page plus 4: page 2 gives 24, page 1 gives 14 and page 0 gives 4.
    EXPECT_EQ(switched.Values(MsgID::SwitchMenu), std::vector<int>{c.page * 10 + 4});
    EXPECT_FALSE(listener(1, nullptr, {}));  // closed: the loader stops calling
    EXPECT_FALSE(wnd.Listener()(1, nullptr, {}));
    for (const std::string& w : Windows()) EXPECT_NE(w, "PhbWnd");
    session.reset();
  }
}

TEST_F(PhbWindowTest, TheMenusRanksTabOpensTheLeaderboard) {
  Board();
  const Json tab = Node("/_MenuWnd/_Menu/_Tab4");
  EXPECT_FALSE(tab["grayed"].get<bool>());
  EXPECT_TRUE(tab["touchable"].get<bool>());
  Do("tap /_MenuWnd/_Menu/_Tab4");
  Do("wait 1.5");
  EXPECT_EQ(Top(), "PhbWnd");
  EXPECT_EQ(Node("/PhbWnd/_Menu")["controllers"]["_Status"], "leaderboard");
}

TEST_F(PhbWindowTest, SignedOutTheWindowSaysSoAndTheProfileWindowSignsInWithTheTypedName) {
  Board(false);
  // The service has a full board even though the player is signed out, so the empty list below
  // comes from the sign-in state and not from a lack of data.
  sdk->boards[PhbTimeSpan::Daily] = ::Board(30, 0, 57);
  Open();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Node("/PhbWnd/_Rank/_NoteLab")["text"],
            "Sign in to see the leaderboard and compare with other players.");
  EXPECT_TRUE(Node("/PhbWnd/_Rank/_SignInBtn")["visible"].get<bool>());

  Do("tap /PhbWnd/_Rank/_SignInBtn");
  Do("wait 1");
  ASSERT_EQ(Top(), "PhbSignInWnd");
  EXPECT_FALSE(Node("/PhbSignInWnd/_SignOutBtn")["visible"].get<bool>());
  EXPECT_EQ(Node("/PhbSignInWnd/_NameText")["text"], "Type your name");
  Do("tap /PhbSignInWnd/_SignInBtn");  // no name yet: nothing is sent
  EXPECT_TRUE(sdk->signIns.empty());
  EXPECT_EQ(Node("/PhbSignInWnd/_Hint")["text"], "Please type a name");

  Do("tap /PhbSignInWnd/_NameBox");
  // The direction override U+202E and the control character U+0007 are typed along with the name
  // and must not reach the field; the blanks around the name stay while it is being edited.
  Do("text \"  \\u202Eنور\\u0007 الهدى  \"");
  // The "|" at the end is the field's cursor and not part of the name.
  EXPECT_EQ(Node("/PhbSignInWnd/_NameText")["text"], "  نور الهدى  |");
  // Three presses remove the two trailing blanks and then the last letter, which shows that a
  // non-Latin letter goes in one press.
  Do("key backspace");
  Do("key backspace");
  Do("key backspace");
  EXPECT_EQ(Node("/PhbSignInWnd/_NameText")["text"], "  نور الهد|");
  Do("tap /PhbSignInWnd/_Avatars/_Avatar9");
  EXPECT_EQ(Node("/PhbSignInWnd/_Avatar")["icon"], AvatarIcon(9));
  Do("tap /PhbSignInWnd/_SignInBtn");
  EXPECT_EQ(sdk->signIns, std::vector<std::string>{"نور الهد/9"});  // blanks trimmed
  Do("wait 1");
  EXPECT_EQ(Top(), "PhbWnd");
  EXPECT_EQ(Node("/PhbWnd/_ProfileBtn")["icon"], AvatarIcon(9));
  // The board is the one set before the sign-in; the new name comes from the profile that the fake
  // stored when it signed the player in.
  EXPECT_EQ(Rows().front(), "*57 نور الهد");
  EXPECT_FALSE(Node("/PhbWnd/_Rank/_SignInBtn")["visible"].get<bool>());
  EXPECT_EQ(Int("_PhbAvatar"), 9);

  // Signed in, the profile button leads to the same window, with the sign-out.
  Do("tap /PhbWnd/_ProfileBtn");
  Do("wait 1");
  ASSERT_EQ(Top(), "PhbSignInWnd");
  EXPECT_EQ(Node("/PhbSignInWnd/_NameText")["text"], "نور الهد");
  EXPECT_EQ(Node("/PhbSignInWnd/_SignInBtn")["text"], "Save");
  Do("tap /PhbSignInWnd/_SignOutBtn");
  Do("wait 1");
  EXPECT_EQ(sdk->signOuts, 1);
  EXPECT_EQ(Top(), "PhbWnd");
  EXPECT_TRUE(Node("/PhbWnd/_Rank/_SignInBtn")["visible"].get<bool>());
  EXPECT_TRUE(Rows().empty());  // the signed-out player's board is not shown
  // Longer than the loaders' reload time of one minute, so a reload that falls due while signed
  // out must not bring the rows back either.
  Do("wait 61");
  EXPECT_TRUE(Rows().empty());
}

TEST_F(PhbWindowTest, ASuggestedNameIsTakenAndAFailedSignInSaysWhy) {
  Board(false);
  sdk->signInWorks = false;
  Open();
  Do("tap /PhbWnd/_ProfileBtn");
  Do("wait 1");
  Do("tap /PhbSignInWnd/_Suggest/_Suggest2");
  EXPECT_EQ(Node("/PhbSignInWnd/_NameText")["text"], "Rainbow Fox");
  struct Case {
    UserSDK::SignInProblem problem;
    const char* hint;
  };
  // Offline has to stay last: the fake keeps the last problem, and the note checked after the
  // window closes is the one for being offline.
  const std::vector<Case> cases = {
      {UserSDK::SignInProblem::NameRefused, "This name can't be used. Please pick another."},
      {UserSDK::SignInProblem::Refused, "Signing in isn't possible right now. Please try again later."},
      {UserSDK::SignInProblem::Offline, "Couldn't sign in. Check your connection and try again."},
  };
  for (const Case& c : cases) {
    sdk->failure = c.problem;
    Do("tap /PhbSignInWnd/_SignInBtn");
    // No avatar was picked, so 0 is sent. The name taken from the suggestion survives each failure
    // and is sent again.
    EXPECT_EQ(sdk->signIns.back(), "Rainbow Fox/0");
    EXPECT_EQ(Top(), "PhbSignInWnd");  // stays, to try again
    EXPECT_EQ(Node("/PhbSignInWnd/_Hint")["text"], c.hint);
    EXPECT_TRUE(Node("/PhbSignInWnd/_SignInBtn")["touchable"].get<bool>());
  }
  EXPECT_EQ(sdk->signIns.size(), 3u);
  Do("tap /PhbSignInWnd/_BtmPanel/_CloseBtn");
  Do("wait 1");
  EXPECT_EQ(Top(), "PhbWnd");
  EXPECT_EQ(Node("/PhbWnd/_Rank/_NoteLab")["text"],
            "Can't reach the leaderboard. Check your connection and try again.");
  EXPECT_EQ(Do("store get _PhbName str")["value"], "");  // nothing stored of a failed sign-in
}

// A sign-in that never answers (the service drops one asked while another runs) gives the
// button back after a while.
TEST_F(PhbWindowTest, ASignInWithoutAnAnswerIsGivenUpAndMayBeTriedAgain) {
  // Keeps each callback without running it, so the test decides whether and when a sign-in is
  // answered.
  class Silent final : public UserSDK {
   public:
    int asked = 0;
    std::vector<SignInCb> held;
    bool SignInWithProfile(const std::string&, int, SignInCb cb) override {
      ++asked;
      held.push_back(std::move(cb));
      return true;
    }
    SignInProblem LastSignInProblem() override { return SignInProblem::Offline; }
  };
  // Board() is not used here because it would install a BoardServices; `sdk` therefore stays null
  // in this test.
  Home();
  engine::RunState::MakeCurrent(&session->engine().run());
  auto fake = std::make_unique<Silent>();
  Silent* silent = fake.get();
  UserSdkMgr::Install(std::move(fake));
  Open();
  Do("tap /PhbWnd/_ProfileBtn");
  Do("wait 1");
  Do("tap /PhbSignInWnd/_Suggest/_Suggest0");
  Do("tap /PhbSignInWnd/_SignInBtn");
  EXPECT_EQ(silent->asked, 1);
  EXPECT_EQ(Node("/PhbSignInWnd/_Hint")["text"], "Signing in…");
  EXPECT_FALSE(TryTap("/PhbSignInWnd/_SignInBtn"));
  // The division drops any part of a second, so one is added to land past the limit: a limit of
  // 2500 ms would give 2 + 1 = 3 s.
  Do("wait " + std::to_string(PhbSignInWnd::AnswerWaitMs_ / 1000 + 1));
  EXPECT_EQ(Node("/PhbSignInWnd/_Hint")["text"], "Couldn't sign in. Check your connection and try again.");
  Do("tap /PhbSignInWnd/_SignInBtn");
  EXPECT_EQ(silent->asked, 2);
  // The first sign-in answers late, failed: the second still waits for its own answer.
  silent->held[0](false);
  // An answer counts only for the attempt it belongs to. If the late one were taken, the hint
  // would change to a failure and the button would come back while the second attempt is still
  // running.
  EXPECT_EQ(Node("/PhbSignInWnd/_Hint")["text"], "Signing in…");
  EXPECT_FALSE(TryTap("/PhbSignInWnd/_SignInBtn"));
}

// Every text of both windows fits its box in every language (shrunk to two thirds at most), on
// a board of long names in several scripts, signed out and in.
TEST_F(PhbWindowTest, EveryTextFitsItsBoxInEveryLanguage) {
  const std::vector<std::string> names = {"Alexandra Konstantin", "نور الهدى عبد الرحمن",
                                          "山田花子さんのチーム", "Zoë", "Владимир Степанович"};
  auto check = [this](const std::string& where) { CheckShownTexts(where); };
  for (const LangMgr::Language& lang : LangMgr::Languages()) {
    SCOPED_TRACE(lang.key);
    // Set up by hand because Board() starts the game without arguments and so could not pass the
    // language.
    Home({}, true, {}, {"--lang", std::string(lang.key)});
    engine::RunState::MakeCurrent(&session->engine().run());
    auto fake = std::make_unique<BoardServices>();
    sdk = fake.get();
    sdk->signedIn = false;
    sdk->signInWorks = false;
    // The index wraps over the five names, p1 taking names[1] and p5 names[0], so thirty players
    // show each name six times.
    for (int i = 1; i <= 30; ++i) sdk->profiles["p" + std::to_string(i)] = {names[i % names.size()], i % 12};
    sdk->profiles["me"] = {names[1], 3};
    // All three spans get a board, so whichever tab is opened has rows to measure. The rank 4321
    // puts a four-digit number in the player's row.
    for (PhbTimeSpan span : {PhbTimeSpan::Daily, PhbTimeSpan::Weekly, PhbTimeSpan::AllTime})
      sdk->boards[span] = ::Board(30, 0, 4321);
    UserSdkMgr::Install(std::move(fake));
    Open();
    check("signed out");
    Do("tap /PhbWnd/_Rank/_SignInBtn");
    Do("wait 1");
    check("the profile window");
    Do("tap /PhbSignInWnd/_SignInBtn");
    check("a profile without a name");
    Do("tap /PhbSignInWnd/_Suggest/_Suggest0");
    // Offline comes last here too, since the "offline" check after closing relies on it being the
    // problem the fake remembers.
    for (auto problem : {UserSDK::SignInProblem::NameRefused, UserSDK::SignInProblem::Refused,
                         UserSDK::SignInProblem::Offline}) {
      sdk->failure = problem;
      Do("tap /PhbSignInWnd/_SignInBtn");
      check("a failed sign-in " + std::to_string(static_cast<int>(problem)));
    }
    Do("tap /PhbSignInWnd/_BtmPanel/_CloseBtn");
    Do("wait 1");
    check("offline");
    // Flipped in the fake instead of signing in through the window, which would replace the
    // player's long name with the suggested one.
    sdk->signedIn = true;
    Do("wait 1");
    check("the day");
    // Index 30 is the last of 31 rows: the player's extra row and the thirty entries.
    Do("ui /PhbWnd/_Rank/_List/[30]");  // the last rows scrolled into view
    check("the day's last rows");
    Do("tap /PhbWnd/_Rank/_Btn3");
    Do("wait 0.5");
    check("all time");
    Do("tap /PhbWnd/_ProfileBtn");
    Do("wait 1");
    check("the profile window signed in");
    Do("quit");
  }
}

}  // namespace
