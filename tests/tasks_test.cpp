// Daily tasks and achievements: the rules of reports, day changes and claims on a small table, the
// stored list read back whatever it holds, and the task page of the menu end to end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "board_fixtures.h"
#include "engine/clock.h"
#include "frame/msg_bus.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "frame/user_sdk.h"
#include "home_fixture.h"
#include "meta/task_data.h"
#include "meta/task_mgr.h"
#include "test_support.h"

namespace {

TaskDay Day(int year, int month, int day) {
  engine::DateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = 12;
  return TaskDay::FromLocalMs(engine::MsFromCivil(t));
}

// The stored progress of the first task of `type`, from the driver's answer to
// "store get TaskDataMgr str"; -1 when no task has the type.
int StoredProgress(const nlohmann::json& answer, TaskType type) {
  const nlohmann::json list = nlohmann::json::parse(answer["value"].get<std::string>());
  for (const nlohmann::json& e : list["target"])
    if (e["_Data"]["bType"] == static_cast<int>(type)) return e["_Progress"].get<int>();
  return -1;
}

// Two daily tasks, a chain of two achievement levels and a task without a numeric target.
constexpr const char* kTable =
    "d\nID\tDesc\tbType\tIsDaily\tReward\tIntParams\tStrParams\tlv\tachievement\n"
    "1\tlogin\t1\t1\t20\t1\t\t0\t\n"
    "2\tplay\t4\t1\t30\t3\t\t0\t\n"
    "3\twin\t1702\t0\t100\t5\t\t1\t成功之路\n"
    "4\twin\t1702\t0\t200\t10\t\t2\t成功之路\n"
    "5\tvideo\t7\t0\t10\t0\tonce\t0\t\n";

class TaskDataTest : public EngineTest {
 protected:
  void SetUp() override {
    WriteAsset("settings.json", R"({"data_marker":"pelmora"})");
    WriteAsset("cfg/Task.tsv", kTable);
    StartEngine();
    bus = std::make_unique<MsgBus>();
  }
  void TearDown() override { bus.reset(); }
  std::unique_ptr<MsgBus> bus;
  TaskData& T(TaskDataMgr& m, int id) { return *m.Find(id); }
  static nlohmann::json Stored() {
    return nlohmann::json::parse(PlayerPrefsMgr::GetString(TaskDataMgr::StoreKey));
  }
};

TEST_F(TaskDataTest, ADailyTaskCountsTillItsTargetAndStartsAgainNextDayClaimIncluded) {
  TaskDataMgr m;
  const TaskDay d1 = Day(2026, 2, 9);
  m.Load("", d1);
  for (int i = 0; i < 5; ++i) m.CompleteTask(TaskType::Daily_PlayGame, 1, true, d1);
  EXPECT_EQ(T(m, 2).Progress_, 3);  // reached today: later reports wait for tomorrow
  EXPECT_TRUE(T(m, 2).CanClaim_());
  EXPECT_EQ(m.RedNum_, 1);
  ASSERT_TRUE(m.Claim(T(m, 2), d1));
  EXPECT_FALSE(m.Claim(T(m, 2), d1));                          // a second tap pays nothing
  EXPECT_TRUE(Stored()["target"][1]["_Claimed"].get<bool>());  // stored at the claim
  EXPECT_EQ(m.GetShowData(-1, false).size(), 3u);  // login, wins and video: the claimed task is gone

  struct Case {
    const char* name;
    TaskDay day;
    int progress;
    bool claimed;
  };
  const Case cases[] = {
      {"the clock moved back a day: nothing is offered again", Day(2026, 2, 8), 3, true},
      {"the same day again", d1, 3, true},
      {"the next day: a new round", Day(2026, 2, 10), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.Update(c.day);
    EXPECT_EQ(T(m, 2).Progress_, c.progress);
    EXPECT_EQ(T(m, 2).Claimed_, c.claimed);
  }
  m.CompleteTask(TaskType::Daily_PlayGame, 1, true, Day(2026, 2, 10));
  EXPECT_EQ(T(m, 2).Progress_, 1);
}

TEST_F(TaskDataTest, TheSameDayOfTheNextYearIsANewDay) {
  TaskDataMgr m;
  m.Load("", Day(2026, 2, 9));
  m.CompleteTask(TaskType::Daily_Login, 1, true, Day(2026, 2, 9));
  ASSERT_TRUE(m.Claim(T(m, 1), Day(2026, 2, 9)));
  m.CompleteTask(TaskType::Daily_Login, 1, true, Day(2027, 2, 9));
  EXPECT_TRUE(T(m, 1).CanClaim_());
}

TEST_F(TaskDataTest, ChainRowsAdvanceTogetherAndTheNextLevelIsListedOnceTheFirstIsClaimed) {
  TaskDataMgr m;
  const TaskDay d = Day(2026, 3, 1);
  m.Load("", d);
  m.CompleteTask(TaskType::DADAD_COMPLETE_LV, 12, true, d);
  EXPECT_EQ(T(m, 3).Progress_, 12);
  EXPECT_EQ(T(m, 4).Progress_, 12);
  EXPECT_EQ(m.RedNum_, 2);
  auto listed = [&](int type) {
    for (const TaskData* t : m.GetShowData(-1, false))
      if (static_cast<int>(t->Type_()) == type) return t->TaskID_;
    return 0;
  };
  EXPECT_EQ(listed(1702), 3);
  ASSERT_TRUE(m.Claim(T(m, 3), d));
  EXPECT_EQ(listed(1702), 4);
  EXPECT_TRUE(T(m, 4).CanClaim_());
  // Without a numeric target a task is done with any progress.
  EXPECT_FALSE(T(m, 5).CanClaim_());
  m.CompleteTask(TaskType::Youtube, 1, true, d);
  EXPECT_TRUE(T(m, 5).CanClaim_());
}

// The stored text is what a dump of the same values through nlohmann gives, byte for byte (older
// stores and their readers see the same list), quotes, backslashes and non-ASCII text included.
TEST_F(TaskDataTest, TheStoredListIsTheSameTextAsAJsonDumpOfItsValues) {
  WriteAsset("cfg/Task.tsv", std::string(kTable) + "6\tsay \"hi\" \\ back\t7\t0\t10\t0\ta\"b\t0\t成功之路\n");
  TaskDataMgr m;
  const TaskDay d = Day(2026, 2, 9);
  m.Load("", d);
  m.CompleteTask(TaskType::Daily_Login, 1, true, d);
  m.CompleteTask(static_cast<TaskType>(1702), 7, true, d);
  ASSERT_TRUE(m.Find(6));
  nlohmann::json list = nlohmann::json::array();
  for (const TaskData* t : m.All()) {
    const Task& r = *t->Data_;
    list.push_back({{"_TaskID", t->TaskID_},
                    {"_Progress", t->Progress_},
                    {"_Claimed", t->Claimed_},
                    {"_Time", t->Time_},
                    {"_Data",
                     {{"ID", r.ID},
                      {"Name", r.Name},
                      {"Desc", r.Desc},
                      {"bType", r.bType},
                      {"StarNum", r.StarNum},
                      {"IsDaily", r.IsDaily},
                      {"Reward", r.Reward},
                      {"IntParams", r.IntParams},
                      {"StrParams", r.StrParams},
                      {"UICoexist", r.UICoexist},
                      {"lv", r.lv},
                      {"achievement", r.achievement}}},
                    {"_Date", t->Date_}});
  }
  EXPECT_EQ(m.ToJson(), nlohmann::json({{"target", list}}).dump());
}

TEST_F(TaskDataTest, AStoredListKeepsEveryReadableEntryAndLogsWhatItDrops) {
  const TaskDay d = Day(2026, 2, 9);  // day 40 of the year
  struct Case {
    const char* name;
    const char* text;
    std::vector<int> progress;  // of tasks 1 to 5 after loading
    bool logged;
  };
  const Case cases[] = {
      {"not JSON", "{oops", {0, 0, 0, 0, 0}, true},
      {"not a list", R"({"target":7})", {0, 0, 0, 0, 0}, true},
      {"a row gone from the table, the rest kept, new rows added",
       R"({"target":[{"_TaskID":99,"_Progress":4},{"_TaskID":3,"_Progress":4,"_Claimed":false}]})",
       {0, 0, 4, 0, 0},
       true},
      {"negative and huge progress are brought into range",
       R"({"target":[{"_TaskID":3,"_Progress":-8},{"_TaskID":4,"_Progress":1e300}]})",
       {0, 0, 0, TaskDataMgr::MaxCount, 0},
       false},
      {"an id stored twice keeps the first",
       R"({"target":[{"_TaskID":3,"_Progress":2},{"_TaskID":3,"_Progress":9}]})",
       {0, 0, 2, 0, 0},
       true},
      {"entries of the wrong shape",
       R"({"target":[5,{"_Progress":3},{"_TaskID":"3"},{"_TaskID":4,"_Progress":"x"},{"_TaskID":5,"_Progress":1}]})",
       {0, 0, 0, 0, 1},
       true},
      {"an old record reached today, by the day of the year",
       R"({"target":[{"_TaskID":2,"_Progress":3,"_Claimed":true,"_Time":40}]})",
       {0, 3, 0, 0, 0},
       false},
      {"an old record of another day starts the daily task again",
       R"({"target":[{"_TaskID":2,"_Progress":3,"_Claimed":true,"_Time":39}]})",
       {0, 0, 0, 0, 0},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logs.clear();
    TaskDataMgr m;
    m.Load(c.text, d);
    std::vector<int> progress;
    for (TaskData* t : m.All()) progress.push_back(t->Progress_);
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(Logged("任务存档有问题"), c.logged);
  }
  // A stored row is not believed: type, target and reward are the table's.
  {
    TaskDataMgr m;
    m.Load(
        R"({"target":[{"_TaskID":1,"_Progress":0,"_Data":{"ID":1,"bType":999,"Reward":99999,"IntParams":0}}]})",
        d);
    EXPECT_EQ(T(m, 1).Reward_(), 20);
    EXPECT_EQ(T(m, 1).Type_(), TaskType::Daily_Login);
    EXPECT_FALSE(T(m, 1).CanClaim_());
  }
  // What was read is what is stored next, with every table row.
  TaskDataMgr m;
  m.Load(R"({"target":[{"_TaskID":2,"_Progress":3,"_Claimed":true,"_Time":40}]})", d);
  EXPECT_TRUE(T(m, 2).Claimed_);
  EXPECT_FALSE(m.Claim(T(m, 2), d));
  EXPECT_EQ(Stored()["target"].size(), 5u);
}

// A game-services client that records what reaches it.
class FakeUserSdk final : public UserSDK {
 public:
  bool signedIn = true;
  std::vector<std::string> calls;  // "percent ID P" or "steps ID N"
  bool IsAuthenticated() override { return signedIn; }
  void SetAchievement(const std::string& id, float percent) override {
    calls.push_back("percent " + id + " " + std::to_string(static_cast<int>(percent)));
  }
  void SetAchievementStep(const std::string& id, int steps) override {
    calls.push_back("steps " + id + " " + std::to_string(steps));
  }
};

// A reached achievement level reaches the game services once a run, as its level, or as 100
// percent for an achievement without levels; what cannot be sent yet is sent later.
TEST_F(TaskDataTest, AnAchievementLevelReachesTheGameServicesOnceARun) {
  TaskDataMgr m;
  m.Load("", Day(2026, 3, 1));
  Task unlevelled = *T(m, 3).Data_;  // an achievement without levels, of the same type
  unlevelled.lv = 0;
  TaskData single;
  single.TaskID_ = 9;
  single.Data_ = &unlevelled;
  struct Case {
    const char* name;
    std::map<std::string, std::string> ids;
    std::vector<TaskData*> reports;
    bool signedIn;
    std::vector<std::string> calls;
  };
  const std::map<std::string, std::string> ids = {{"成功之路", "ach-success"}};
  const Case cases[] = {
      {"each level once, as its steps",
       ids,
       {&T(m, 3), &T(m, 3), &T(m, 4)},
       true,
       {"steps ach-success 1", "steps ach-success 2"}},
      {"an achievement without levels as done", ids, {&single, &single}, true, {"percent ach-success 100"}},
      {"a name without an id is not reported", {{"大富翁", "ach-rich"}}, {&T(m, 3)}, true, {}},
      {"an empty id is not reported", {{"成功之路", ""}}, {&T(m, 3)}, true, {}},
      {"a task without an achievement is not reported", ids, {&T(m, 1)}, true, {}},
      {"nobody signed in: nothing is sent", ids, {&T(m, 3), &T(m, 4)}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeUserSdk sdk;
    sdk.signedIn = c.signedIn;
    ChengjiuReport report(c.ids);
    for (TaskData* t : c.reports) report.Report(*t, &sdk);
    EXPECT_EQ(sdk.calls, c.calls);
    EXPECT_EQ(report.Reported().size(), c.calls.size());
  }
  // A report made before the sign-in is sent with the next one after it.
  FakeUserSdk sdk;
  sdk.signedIn = false;
  ChengjiuReport report(ids);
  report.Report(T(m, 3), &sdk);
  sdk.signedIn = true;
  report.Report(T(m, 3), &sdk);
  report.Report(T(m, 3), &sdk);
  EXPECT_EQ(sdk.calls, (std::vector<std::string>{"steps ach-success 1"}));
  report.Report(T(m, 3), nullptr);  // no component: nothing happens
}

// The base component: nobody is signed in and a sign-in is refused at once, never faked.
TEST_F(TaskDataTest, TheBaseGameServicesAreSignedOutAndSayNoToASignIn) {
  UserSDK sdk;
  EXPECT_FALSE(sdk.IsAuthenticated());
  std::vector<bool> answers;
  EXPECT_TRUE(sdk.Login_JinMo([&](bool ok) { answers.push_back(ok); }));
  EXPECT_TRUE(sdk.Login_Zhudong([&](bool ok) { answers.push_back(ok); }));
  EXPECT_TRUE(sdk.Login_JinMo(nullptr));
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_FALSE(sdk.IsAuthenticated());
  sdk.SetAchievement("a", 100);
  sdk.SetAchievementStep("a", 2);
  sdk.ReportScore(12, "board");
  EXPECT_FALSE(sdk.IsAuthenticated());
  EXPECT_EQ(sdk.GetUserId(), "");
  EXPECT_EQ(sdk.GetUserName(), "");
}

// The task page of the menu, through the driver.
class TaskPageTest : public HomeTest {
 protected:
  int Coins() { return Int("QlCoin", 0); }
};

TEST_F(TaskPageTest, TheTasksTabShowsTodaysTasksAndAClaimPaysOnceAtTheTap) {
  Home({"QlCoin=int:100"});
  Do("wait 0.5");
  EXPECT_TRUE(Node("/_MenuWnd/_Menu/_Tab3/_Red")["visible"].get<bool>());  // today's login waits
  EXPECT_EQ(Do("send GetCurTask 4")["result"]["int"], 3);                  // the target of today's games
  EXPECT_EQ(Do("send GetCurTask 999")["result"]["int"], 0);
  Do("tap /_MenuWnd/_Menu/_Tab3");
  Do("wait 1");
  ASSERT_EQ(Top(), "TaskWnd");
  ASSERT_TRUE(Do("ui /TaskWnd/_Task/_Task/[0]/_ClaimBtn 0")["node"]["visible"].get<bool>());
  Do("tap /TaskWnd/_Task/_Task/[0]/_ClaimBtn");
  const int paid = Coins();
  EXPECT_EQ(paid, 120);  // stored at the tap, before the coins fly
  EXPECT_FALSE(TryTap("/TaskWnd/_Task/_Task/[0]/_ClaimBtn"));
  // A kill while the coins fly keeps the claim and the coins; the next day the daily tasks return.
  Do("relaunch");
  PastSplash();
  EXPECT_EQ(Coins(), 120);
  EXPECT_EQ(Do("send GetTaskRed")["result"]["int"], 0);
  Do("clock +86400");
  Do("relaunch");
  PastSplash();
  EXPECT_GE(Do("send GetTaskRed")["result"]["int"].get<int>(), 1);  // a new day's login
}

}  // namespace

namespace {

// The advert task's "go to" plays a rewarded advert, which pays its coins and completes the task;
// its claim then pays the task's reward.
TEST_F(TaskPageTest, AnAdvertWatchedFromItsTaskPaysAndCompletesTheTask) {
  Home({"QlCoin=int:100"}, true, {"ads rewarded ready", "ads outcome watched"});
  Do("wait 2");
  Do("send OpenTaskWnd");
  Do("wait 1");
  auto indexOf = [&](const std::string& text) {
    const Json list = Do("ui /TaskWnd/_Task/_Task 2")["node"];
    for (size_t i = 0; i < list["children"].size(); ++i)
      for (const Json& c : list["children"][i]["children"])
        if (c["name"] == "desc" && c["text"] == text) return static_cast<int>(i);
    return -1;
  };
  int ads = indexOf("Watch 1 videos");
  ASSERT_GE(ads, 0);
  const std::string item = "/TaskWnd/_Task/_Task/[" + std::to_string(ads) + "]";
  ASSERT_FALSE(Node(item + "/_ClaimBtn")["visible"].get<bool>());
  Do("tap " + item + "/_GoToBtn");
  Do("wait 8");
  ASSERT_EQ(Top(), "TaskWnd");
  EXPECT_EQ(Coins(), 200);  // the advert's coins
  ads = indexOf("Watch 1 videos");
  ASSERT_GE(ads, 0);
  const std::string again = "/TaskWnd/_Task/_Task/[" + std::to_string(ads) + "]";
  ASSERT_TRUE(Node(again + "/_ClaimBtn")["visible"].get<bool>());
  Do("tap " + again + "/_ClaimBtn");
  EXPECT_EQ(Coins(), 250);
}

// A day of play counts once towards the login achievement, however often the game starts; the
// achievement shows its next level and target.
TEST_F(TaskPageTest, TheLoginAchievementAdvancesOnceADayAndShowsItsNextTarget) {
  Home();
  auto days = [&] { return StoredProgress(Do("store get TaskDataMgr str"), TaskType::LJ_Login); };
  EXPECT_EQ(days(), 1);
  // Today's completed login task counts towards the daily tasks done.
  EXPECT_EQ(StoredProgress(Do("store get TaskDataMgr str"), TaskType::LJ_CompleteDaily), 1);
  Do("relaunch");
  PastSplash();
  EXPECT_EQ(days(), 1);
  for (int day = 2; day <= 3; ++day) {
    Do("clock +86400");
    Do("relaunch");
    PastSplash();
    EXPECT_EQ(days(), day);
  }
  Do("clock -86400");  // the clock moved back: no day is counted twice
  Do("relaunch");
  PastSplash();
  EXPECT_EQ(days(), 3);
  Do("send OpenTaskWnd");
  Do("wait 1");
  Do("tap /TaskWnd/_Task/_Btn2");
  Do("wait 0.5");
  const Json list = Do("ui /TaskWnd/_Task/_Chengjiu 2")["node"];
  bool found = false;
  for (const Json& item : list["children"]) {
    std::map<std::string, std::string> texts;
    for (const Json& c : item["children"])
      if (c.contains("text")) texts[c["name"]] = c["text"];
    if (texts["title"] != "Perseverance") continue;
    found = true;
    EXPECT_EQ(texts["_LvLab"], "2");  // three days reach level 1; level 2 is next
    EXPECT_EQ(texts["desc"], "Log in on 7 days");
  }
  EXPECT_TRUE(found);
}

// Sharing and the video channel count their tasks, whatever the phone made of them.
TEST_F(TaskPageTest, SharingAndTheVideoChannelCountTheirTasks) {
  Home();
  auto progress = [&](TaskType type) { return StoredProgress(Do("store get TaskDataMgr str"), type); };
  Do("played");
  EXPECT_EQ(progress(TaskType::Daily_Share), 0);
  EXPECT_EQ(Do("send OnShare")["result"]["int"], 1);
  EXPECT_EQ(progress(TaskType::Daily_Share), 1);
  Do("send OnShare");  // today's target is reached: the second share waits for tomorrow
  EXPECT_EQ(progress(TaskType::Daily_Share), 1);
  EXPECT_TRUE(Do("send OnYoutube")["result"].is_null());
  const Json events = Do("played")["events"];
  EXPECT_NE(std::find(events.begin(), events.end(), Json::array({"youtube", "任务点击跳转YOUTUBE"})),
            events.end());
}

// A task window left open over midnight shows the new day's round.
TEST_F(TaskPageTest, AnOpenWindowShowsTheNewDayAfterMidnight) {
  Home();
  Do("send OpenTaskWnd");
  Do("wait 1");
  const std::string login = "/TaskWnd/_Task/_Task/[0]";
  ASSERT_EQ(Node(login + "/desc")["text"], "Log in ×1");
  Do("tap " + login + "/_ClaimBtn");
  Do("wait 3");
  EXPECT_EQ(Do("send GetTaskRed")["result"]["int"], 0);
  Do("clock +43200");  // past midnight
  Do("wait 6");
  bool found = false;
  const Json list = Do("ui /TaskWnd/_Task/_Task 2")["node"];
  for (const Json& item : list["children"])
    for (const Json& c : item["children"])
      if (c["name"] == "desc" && c["text"] == "Log in ×1") {
        found = true;
        for (const Json& b : item["children"]) {
          if (b["name"] == "_GoToBtn") {
            EXPECT_TRUE(b["visible"].get<bool>());
          }
        }
      }
  EXPECT_TRUE(found);  // listed again, to be done today
}

// An achievement whose last level is passed shows "Max" and its full bar.
TEST_F(TaskPageTest, APassedLastLevelShowsMax) {
  std::string won = R"({"target":[)";
  for (int id = 44; id <= 50; ++id)
    won +=
        (id > 44 ? "," : "") + std::string(R"({"_TaskID":)") + std::to_string(id) + R"(,"_Progress":6000})";
  Home({"TaskDataMgr=str:" + won + "]}"});
  Do("send OpenTaskWnd");
  Do("wait 1");
  Do("tap /TaskWnd/_Task/_Btn2");
  Do("wait 0.5");
  const Json list = Do("ui /TaskWnd/_Task/_Chengjiu 2")["node"];
  int maxed = 0;
  for (const Json& item : list["children"]) {
    if (item["controllers"]["type"] != "max") continue;
    ++maxed;
    EXPECT_EQ(item["controllers"]["_Lv"], "7");
    for (const Json& c : item["children"]) {
      if (c["name"] == "_LvLab") {
        EXPECT_EQ(c["text"], "Max");
      }
      if (c["name"] == "_Bar") {
        EXPECT_EQ(c["value"], 100);
      }
    }
  }
  EXPECT_EQ(maxed, 1);
}

// In the game, a reached achievement level goes to the run's game-services component under its id
// from the settings: the signed-out base one at start, a client of a service once installed.
TEST_F(TaskPageTest, AReachedAchievementLevelGoesToTheGameServicesClient) {
  Home();
  engine::RunState::MakeCurrent(&session->engine().run());
  ASSERT_NE(UserSdkMgr::Sdk(), nullptr);
  EXPECT_FALSE(UserSdkMgr::Sdk()->IsAuthenticated());
  auto client = std::make_unique<FakeUserSdk>();
  FakeUserSdk* fake = client.get();
  UserSdkMgr::Install(std::move(client));
  const std::pair<int, std::vector<std::string>> wins[] = {
      {9, {}},
      {1, {"steps pelmora-ach-success 1"}},  // ten levels won
      {5, {"steps pelmora-ach-success 1"}},  // the same level is not sent again
      {35, {"steps pelmora-ach-success 1", "steps pelmora-ach-success 2"}},
  };
  for (const auto& [won, calls] : wins) {
    engine::RunState::MakeCurrent(&session->engine().run());
    MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::DADAD_COMPLETE_LV, won, true);
    EXPECT_EQ(fake->calls, calls) << won;
  }
}

// Tools used in a level count towards today's tool task and their achievements.
class TaskToolTest : public BoardTest {};

TEST_F(TaskToolTest, ToolsUsedInALevelCountTowardsTheToolTaskAndTheirAchievements) {
  Play(
      "mode 0\nsize 5/3\nlimit 0/30\ncolor x 3\nstar 0/0/1000000\nother 3\n"
      "10,1 10,1 10,1 10,1 10,1\n10,2 10,3 10,2 10,3 10,2\n10,3 10,2 10,3 10,2 10,3\n");
  auto progress = [&](TaskType type) { return StoredProgress(Do("store get TaskDataMgr str"), type); };
  Do("tap /DadadWnd/_Tool/_Chuizi");
  Do("drag 7");
  Do("wait 3");
  EXPECT_EQ(progress(TaskType::Daily_Tools), 1);
  EXPECT_EQ(progress(TaskType::USE_ADD_CHUIZI), 1);
  Do("tap /DadadWnd/_Tool/_Boom");
  Do("drag 7");
  Do("wait 3");
  EXPECT_EQ(progress(TaskType::Daily_Tools), 2);
  EXPECT_EQ(progress(TaskType::USE_BOM), 1);
  EXPECT_GE(Do("send GetTaskRed")["result"]["int"].get<int>(), 1);  // today's tools task is done
}

// Whole minutes of play count towards the play-time achievement; the part of a minute is kept.
TEST_F(TaskPageTest, MinutesOfPlayAdvanceThePlayTimeAchievement) {
  Home();
  auto minutes = [&] { return StoredProgress(Do("store get TaskDataMgr str"), TaskType::LJ_Time); };
  EXPECT_EQ(minutes(), 0);
  Do("wait 50");
  EXPECT_EQ(minutes(), 0);
  Do("wait 100");  // two and a half minutes since the start, and a bit
  EXPECT_EQ(minutes(), 2);
}

}  // namespace
