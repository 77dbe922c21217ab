// Cross-promotion on the driver's simulated web: when the list is fetched, and what an install
// report that is not acknowledged leaves for the next one.
#include <gtest/gtest.h>

#include "driver_fixture.h"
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

}  // namespace
