// The leaderboard data: the loaders of a board's tabs, their ticks and listeners, and the manager
// that ticks them around levels and passes scores on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/msg_bus.h"
#include "frame/msg_sender.h"
#include "frame/user_sdk.h"
#include "services/phb_mgr.h"
#include "test_support.h"

namespace {

// A game-services component whose loads wait for the test to answer them.
class FakeServices final : public UserSDK {
 public:
  bool signedIn = true;
  struct ScoresAsk {
    std::string board;
    PhbTimeSpan span;
    ScoresCb cb;
  };
  std::vector<ScoresAsk> scoreAsks;
  std::vector<std::pair<std::vector<std::string>, UsersCb>> userAsks;
  std::vector<std::string> reports;

  bool IsAuthenticated() override { return signedIn; }
  void LoadScores(const std::string& board, PhbRange, PhbTimeSpan span, ScoresCb cb) override {
    scoreAsks.push_back({board, span, std::move(cb)});
  }
  void LoadUsers(const std::vector<std::string>& ids, UsersCb cb) override {
    userAsks.push_back({ids, std::move(cb)});
  }
  void ReportScore(int64_t score, const std::string& board) override {
    reports.push_back(board + " " + std::to_string(score));
  }
};

UserSDK::ScoresAnswer Answer(std::vector<std::pair<std::string, int>> top, std::string me = "",
                             int meRank = 0) {
  UserSDK::ScoresAnswer a;
  a.valid = true;
  int rank = 0;
  for (auto& [id, score] : top) a.scores.push_back({id, ++rank, score});
  if (!me.empty()) {
    a.hasMe = true;
    a.me = {me, meRank, 7};
  }
  return a;
}

// What a listener saw: "me:<id>/<rank>/<name>" (or "me:-") and "<id>/<rank>/<name>" per entry.
std::vector<std::string> Seen(IPhbEntry* me, const std::vector<IPhbEntry*>& entries) {
  std::vector<std::string> out{
      me ? "me:" + me->UserId() + "/" + std::to_string(me->Rank()) + "/" + me->UserName() : "me:-"};
  for (IPhbEntry* e : entries)
    out.push_back(e->UserId() + "/" + std::to_string(e->Rank()) + "/" + e->UserName());
  return out;
}

class PhbTest : public EngineTest {
 protected:
  PhbTest() {
    WriteAsset("settings.json", R"({"data_marker":"pelmora","leaderboard_id":"levels"})");
    StartEngine();
    sdkMgr.InitMgr();
    auto fake = std::make_unique<FakeServices>();
    sdk = fake.get();
    UserSdkMgr::Install(std::move(fake));
  }

  // Answers the oldest score ask, and then the profile ask it makes with `profiles`.
  void AnswerScores(const UserSDK::ScoresAnswer& a, std::vector<UserSDK::Profile> profiles = {}) {
    ASSERT_FALSE(sdk->scoreAsks.empty());
    auto ask = std::move(sdk->scoreAsks.front());
    sdk->scoreAsks.erase(sdk->scoreAsks.begin());
    const size_t before = sdk->userAsks.size();
    ask.cb(a);
    if (sdk->userAsks.size() > before) {
      auto users = std::move(sdk->userAsks.back());
      sdk->userAsks.pop_back();
      users.second(profiles);
    }
  }

  MsgBus bus;
  UserSdkMgr sdkMgr;
  FakeServices* sdk = nullptr;
};

TEST_F(PhbTest, ALoaderLoadsAtOnceThenOnceAMinuteAndOnlyWhenSignedIn) {
  TopScoresLoader loader("levels", PhbTimeSpan::Weekly);
  loader.Tick(0);  // due from the start, even on a frame of no time
  ASSERT_EQ(sdk->scoreAsks.size(), 1u);
  EXPECT_EQ(sdk->scoreAsks[0].board, "levels");
  EXPECT_EQ(sdk->scoreAsks[0].span, PhbTimeSpan::Weekly);
  for (int t = 0; t < 60000 - 16; t += 16) loader.Tick(16);
  EXPECT_EQ(sdk->scoreAsks.size(), 1u);
  loader.Tick(16);
  EXPECT_EQ(sdk->scoreAsks.size(), 2u);  // a minute later
  // Signed out: nothing is asked, and the tab loads on the first tick after the sign-in.
  sdk->signedIn = false;
  loader.MakeDue();
  for (int t = 0; t < 120000; t += 16) loader.Tick(16);
  EXPECT_EQ(sdk->scoreAsks.size(), 2u);
  sdk->signedIn = true;
  loader.Tick(16);
  EXPECT_EQ(sdk->scoreAsks.size(), 3u);
  EXPECT_EQ(loader.Countdown(), PhbLoader::ReloadMs_);
}

// A valid answer replaces the tab's entries, profiles put names on the player and on the entries,
// and the listener hears of it; an invalid answer leaves everything as it was.
TEST_F(PhbTest, AnAnswerFillsTheTabAndAnInvalidOneLeavesIt) {
  TopScoresLoader loader("levels", PhbTimeSpan::Daily);
  std::vector<std::vector<std::string>> heard;
  loader.SetListener([&](int span, IPhbEntry* me, const std::vector<IPhbEntry*>& entries) {
    EXPECT_EQ(span, 1);
    heard.push_back(Seen(me, entries));
    return true;
  });
  ASSERT_EQ(heard.size(), 1u);  // at once, before anything loaded
  EXPECT_EQ(heard[0], (std::vector<std::string>{"me:-"}));
  loader.Tick(16);
  AnswerScores(Answer({{"a", 30}, {"b", 20}}, "me", 40),
               {{"a", "Ann", "ui://Dadad/avatar_3"}, {"me", "Me", ""}, {"zz", "Nobody asked", ""}});
  EXPECT_EQ(loader.UserIds(), (std::vector<std::string>{"me", "a", "b"}));
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1], (std::vector<std::string>{"me:me/40/Me", "a/1/Ann", "b/2/"}));
  EXPECT_EQ(loader.Entries()[0]->Image(), "ui://Dadad/avatar_3");

  UserSDK::ScoresAnswer invalid = Answer({{"c", 1}});
  invalid.valid = false;
  loader.MakeDue();
  loader.Tick(16);
  AnswerScores(invalid);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(Seen(loader.Me(), loader.Entries()), heard[1]);

  // The next load keeps the names it knows while the profiles are on their way, and a player who
  // dropped off the day's board is no longer shown with yesterday's rank.
  loader.MakeDue();
  loader.Tick(16);
  auto ask = std::move(sdk->scoreAsks.front());
  sdk->scoreAsks.clear();
  ask.cb(Answer({{"b", 50}, {"a", 30}}));
  EXPECT_EQ(Seen(loader.Me(), loader.Entries()), (std::vector<std::string>{"me:-", "b/1/", "a/2/Ann"}));
  ASSERT_EQ(sdk->userAsks.size(), 1u);
  EXPECT_EQ(sdk->userAsks[0].first, (std::vector<std::string>{"b", "a"}));
}

// A load started while another is on its way wins: the older answers are dropped.
TEST_F(PhbTest, AnOlderLoadsLateAnswerIsDropped) {
  TopScoresLoader loader("levels", PhbTimeSpan::AllTime);
  loader.Tick(16);
  loader.MakeDue();
  loader.Tick(16);
  ASSERT_EQ(sdk->scoreAsks.size(), 2u);
  auto older = std::move(sdk->scoreAsks[0].cb);
  auto newer = std::move(sdk->scoreAsks[1].cb);
  newer(Answer({{"new", 9}}));
  older(Answer({{"old", 8}}));
  ASSERT_EQ(sdk->userAsks.size(), 1u);
  sdk->userAsks[0].second({});
  ASSERT_EQ(loader.Entries().size(), 1u);
  EXPECT_EQ(loader.Entries()[0]->UserId(), "new");
}

// A listener is called at once and after each load until it answers false; setting one reloads
// its tab on the next tick.
TEST_F(PhbTest, AListenerHearsUntilItSaysNoAndSettingItReloads) {
  TopScoresLoader loader("levels", PhbTimeSpan::Daily);
  loader.Tick(16);
  AnswerScores(Answer({{"a", 3}}));
  for (int t = 0; t < 1000; t += 16) loader.Tick(16);
  ASSERT_TRUE(sdk->scoreAsks.empty());
  int calls = 0;
  bool open = true;
  loader.SetListener([&](int, IPhbEntry*, const std::vector<IPhbEntry*>& entries) {
    ++calls;
    EXPECT_EQ(entries.size(), 1u);
    return open;
  });
  EXPECT_EQ(calls, 1);
  loader.Tick(16);
  EXPECT_EQ(sdk->scoreAsks.size(), 1u);  // reloaded on the next tick
  AnswerScores(Answer({{"a", 4}}));
  EXPECT_EQ(calls, 2);
  open = false;
  loader.MakeDue();
  loader.Tick(16);
  AnswerScores(Answer({{"a", 5}}));
  EXPECT_EQ(calls, 3);  // answered false: dropped
  loader.MakeDue();
  loader.Tick(16);
  AnswerScores(Answer({{"a", 6}}));
  EXPECT_EQ(calls, 3);
  // A listener that says no at once is not kept.
  loader.SetListener([&](int, IPhbEntry*, const std::vector<IPhbEntry*>&) { return ++calls, false; });
  loader.Tick(16);
  AnswerScores(Answer({{"a", 7}}));
  EXPECT_EQ(calls, 4);
}

// Every entry has a row: the player first when on the board, then every entry, the player's own
// at its place too.
TEST_F(PhbTest, EveryEntryHasARowWithThePlayerFirst) {
  PhbEntry me, a, b;
  me.SetScore("me", 40, 1);
  a.SetScore("a", 1, 9);
  b.SetScore("b", 2, 8);
  struct Case {
    const char* name;
    IPhbEntry* me;
    std::vector<IPhbEntry*> entries, rows;
  };
  const Case cases[] = {
      {"outside the top: an extra first row", &me, {&a, &b}, {&me, &a, &b}},
      {"among the top: first, and at its place, the last entry kept", &a, {&a, &b}, {&a, &a, &b}},
      {"not on the board", nullptr, {&a, &b}, {&a, &b}},
      {"an empty board", nullptr, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PhbRows(c.me, c.entries), c.rows);
  }
}

// The manager: the three tabs of the settings' board, no loads while a level is played, all three
// on the first tick after it, listeners by board and tab, and scores passed on.
TEST_F(PhbTest, TheManagerLoadsAroundLevelsAndPassesScoresOn) {
  bool playing = false;
  struct Level final : MsgHandlerBase {
    explicit Level(bool& playing) {
      Listen(MsgID::DadadExit, [&playing](IMsg*) { return MsgRstBool::Create(playing); });
    }
  } level(playing);
  PhbMgr mgr;
  mgr.InitMgr();
  ASSERT_EQ(PhbMgr::Boards()->size(), 1u);
  mgr.OnUpdate(16);
  ASSERT_EQ(sdk->scoreAsks.size(), 3u);
  for (auto& a : sdk->scoreAsks) a.cb(Answer({{"a", 1}}));
  sdk->scoreAsks.clear();
  for (auto& u : sdk->userAsks) u.second({});
  sdk->userAsks.clear();

  playing = true;
  for (int t = 0; t < 3 * 60000; t += 16) mgr.OnUpdate(16);
  EXPECT_TRUE(sdk->scoreAsks.empty());
  playing = false;
  mgr.OnUpdate(0);
  EXPECT_EQ(sdk->scoreAsks.size(), 3u);
  sdk->scoreAsks.clear();

  std::vector<int> spans;
  MsgSender::SendPhbCb(MsgID::GetPhbInfo, "levels", 2,
                       [&](int span, IPhbEntry*, const std::vector<IPhbEntry*>& e) {
                         spans.push_back(span);
                         EXPECT_EQ(e.size(), 1u);
                         return true;
                       });
  EXPECT_EQ(spans, (std::vector<int>{3}));
  mgr.OnUpdate(16);
  ASSERT_EQ(sdk->scoreAsks.size(), 1u);
  EXPECT_EQ(sdk->scoreAsks[0].span, PhbTimeSpan::AllTime);
  MsgSender::SendPhbCb(MsgID::GetPhbInfo, "other", 0, [&](int, IPhbEntry*, const std::vector<IPhbEntry*>&) {
    ADD_FAILURE() << "no such board";
    return true;
  });
  MsgSender::SendPhbCb(MsgID::GetPhbInfo, "levels", 3, [&](int, IPhbEntry*, const std::vector<IPhbEntry*>&) {
    ADD_FAILURE() << "no such tab";
    return true;
  });
  EXPECT_TRUE(Logged("排行榜不存在：other 0"));

  IMsgResult* r = MsgSender::SendStrLong(MsgID::ReportScore, "levels", 12);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->ToBool());
  EXPECT_EQ(sdk->reports, (std::vector<std::string>{"levels 12"}));
}

}  // namespace
