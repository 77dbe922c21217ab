// Cross-promotion on the driver's simulated web: when the list is fetched, what an install report
// that is not acknowledged leaves for the next one, and the task that a promoted install completes.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "driver_fixture.h"
#include "frame/task_type.h"
#include "services/more_game_mgr.h"

namespace {

class MoreGameTest : public DriverFixture {
 protected:
  void Launch(const std::vector<std::string>& rules, const std::vector<std::string>& extra = {}) {
    menuStarts = true;
    std::vector<std::string> options = {"--server",        "http://s", "--pref",
                                        "AutoFirst=int:5", "--pref",   "_ONCE_LOAD=int:1"};
    options.insert(options.end(), extra.begin(), extra.end());
    Start(options);
    for (const std::string& rule : rules) Do(rule);
    PastSplash();
    Do("frames 5");
  }
  std::vector<std::string> Asked(const std::string& prefix) {
    std::vector<std::string> out;
    const Json played = Do("played");
    for (const Json& u : played["requests"])
      if (u.get<std::string>().starts_with(prefix)) out.push_back(u.get<std::string>().substr(prefix.size()));
    return out;
  }
  int Unacknowledged() {
    engine::RunState::MakeCurrent(&session->engine().run());
    return session->engine().store().GetInt(MoreGameMgr::ReportKey_, -1);
  }
};

TEST_F(MoreGameTest, TheListIsFetchedOnlyWhenTheCountIsANumberAboveNothing) {
  const std::pair<std::string, bool> counts[] = {
      {"web http://s/cfg/GetGameCount.json 200 \"4\"", true},
      {"web http://s/cfg/GetGameCount.json 200 \"0\"", false},
      {"web http://s/cfg/GetGameCount.json 200 \"four\"", false},
      {"web http://s/cfg/GetGameCount.json 500 \"4\"", false},
      {"web http://s/cfg/GetGameCount.json offline", false},
  };
  for (const auto& [rule, fetched] : counts) {
    SCOPED_TRACE(rule);
    Launch({rule});
    EXPECT_EQ(Asked("http://s/cfg/more_game.json").size(), fetched ? 1u : 0u);
    session.reset();
  }
}

TEST_F(MoreGameTest, AReportTheServerDoesNotAcknowledgeIsSentAgainWithTheNext) {
  Launch({"web http://s/index.php/api/matrix_game/index 200 \"Fail\""},
         {"--pref", "_Matrix_daily_new_user=int:2"});
  EXPECT_EQ(Asked("http://s/index.php/api/matrix_game/index?log="), (std::vector<std::string>{"2%7C"}));
  EXPECT_EQ(Unacknowledged(), 2);
  Do("web http://s/index.php/api/matrix_game/index 200 \"Ok\"");
  Do("relaunch");
  PastSplash();
  EXPECT_EQ(Asked("http://s/index.php/api/matrix_game/index?log="), (std::vector<std::string>{"2%7C"}));
  EXPECT_EQ(Unacknowledged(), 0);
}

// The stored progress of the Download task.
int DownloadProgress(const Json& answer) {
  const nlohmann::json list = nlohmann::json::parse(answer["value"].get<std::string>());
  for (const nlohmann::json& e : list["target"])
    if (e["_Data"]["bType"] == static_cast<int>(TaskType::Download)) return e["_Progress"].get<int>();
  return -1;
}

// Apps tapped in an earlier run and installed since complete the Download task at the next start,
// one step an app, whether the window still shows them (an icon) or not; later starts count them
// no more.
TEST_F(MoreGameTest, AnInstallFoundAtAStartCompletesTheDownloadTaskOnce) {
  // Two apps with icons and two without (their icons to be fetched again), all tapped before.
  const std::string known =
      R"({"target":[)"
      R"({"id":1,"pkg_name":"com.pelmora.orbitan","game_group":1,"img":1,"_ClickNum":1},)"
      R"({"id":2,"pkg_name":"com.pelmora.lumelo","game_group":2,"img":1,"_ClickNum":2},)"
      R"({"id":3,"pkg_name":"com.pelmora.sprocketry","game_group":3,"img":0,"_ClickNum":1},)"
      R"({"id":4,"pkg_name":"com.pelmora.quillet","game_group":4,"img":0,"_ClickNum":1}]})";
  struct Case {
    const char* name;
    std::string installed;
    int progress;
  };
  const Case cases[] = {
      {"nothing installed", "", 0},
      {"one app the window shows", "com.pelmora.orbitan", 1},
      {"an app tapped twice counts once", "com.pelmora.lumelo", 1},
      {"two apps without icons, one step each", "com.pelmora.sprocketry com.pelmora.quillet", 2},
      {"all four", "com.pelmora.orbitan com.pelmora.lumelo com.pelmora.sprocketry com.pelmora.quillet", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch({}, {"--pref", "MoreGameKey=str:" + known});
    EXPECT_EQ(DownloadProgress(Do("store get TaskDataMgr str")), 0);
    Do("apps " + c.installed);
    Do("relaunch");
    PastSplash();
    EXPECT_EQ(DownloadProgress(Do("store get TaskDataMgr str")), c.progress);
    Do("relaunch");
    PastSplash();
    EXPECT_EQ(DownloadProgress(Do("store get TaskDataMgr str")), c.progress);
    session.reset();
    std::filesystem::remove(dir.path() / "store.db");  // the next case starts on a new device
  }
}

// The completed task is listed with its text and pays its reward once.
TEST_F(MoreGameTest, TheCompletedDownloadTaskIsListedAndPaysOnce) {
  Launch({},
         {"--pref",
          R"(MoreGameKey=str:{"target":[{"id":1,"pkg_name":"com.pelmora.orbitan","img":1,"_ClickNum":1}]})",
          "--pref", "QlCoin=int:0"});
  Do("apps com.pelmora.orbitan");
  Do("relaunch");
  PastSplash();
  Do("send OpenTaskWnd");
  Do("wait 1");
  const Json list = Do("ui /TaskWnd/_Task/_Task 2")["node"];
  int index = -1;
  for (size_t i = 0; i < list["children"].size(); ++i)
    for (const Json& c : list["children"][i]["children"])
      if (c["name"] == "desc" && c["text"] == "Install 1 recommended game") index = static_cast<int>(i);
  ASSERT_GE(index, 0) << list.dump();
  const std::string item = "/TaskWnd/_Task/_Task/[" + std::to_string(index) + "]";
  ASSERT_TRUE(Do("ui " + item + "/_ClaimBtn 0")["node"]["visible"].get<bool>());
  const int before = Do("store get QlCoin int 0")["value"].get<int>();
  Do("tap " + item + "/_ClaimBtn");
  EXPECT_EQ(Do("store get QlCoin int 0")["value"].get<int>(), before + 100);
  Do("wait 3");
  EXPECT_EQ(Do("store get QlCoin int 0")["value"].get<int>(), before + 100);
}

}  // namespace
