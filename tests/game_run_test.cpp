// Each game keeps its state in a run of its own: two games one after the other, or one beside the
// other in the same process, never see each other's store cache, level, pools or clock.
#include <gtest/gtest.h>

#include "app/driver/driver_session.h"
#include "board/lv_data.h"
#include "engine/run_state.h"
#include "frame/player_prefs_mgr.h"
#include "frame/pool.h"
#include "frame/time_mgr.h"
#include "test_support.h"

namespace {

class GameRunTest : public ::testing::Test {
 protected:
  // A game on a store of its own, started on `level`, woken and run to its board.
  std::unique_ptr<DriverSession> Start(const std::string& name, int level) {
    std::string error;
    auto options = ParseDriverOptions({"--store", (dir.path() / (name + ".db")).string(), "--pref",
                                       "_DADAD_LEVEL=int:" + std::to_string(level)},
                                      error);
    EXPECT_TRUE(options) << error;
    auto session = std::make_unique<DriverSession>(std::move(*options));
    Do(*session, "frames 1");
    Do(*session, "wait 2.5");
    return session;
  }
  static Json Do(DriverSession& session, const std::string& line) {
    Json answer = session.Handle(line);
    EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
    return answer;
  }
  // What a game's own run holds, read with that game bound.
  struct Seen {
    engine::RunState* run;
    PoolMgr* pools;
    TimeMgr* clock;
    LvData* level;
  };
  static Seen SeenBy(DriverSession& session) {
    Do(session, "app");  // any command binds the session's game
    return {engine::RunState::Current(), &PoolMgr::Instance(), TimeMgr::Inst(), LoadMgr::LvData_()};
  }

  TempDir dir;
};

TEST_F(GameRunTest, TwoGamesSideBySideKeepTheirOwnState) {
  auto first = Start("first", 1);
  auto second = Start("second", 2);

  const Seen a = SeenBy(*first), b = SeenBy(*second);
  EXPECT_NE(a.run, b.run);
  EXPECT_NE(a.pools, b.pools);
  EXPECT_NE(a.clock, b.clock);
  ASSERT_TRUE(a.level && b.level);
  EXPECT_NE(a.level, b.level);
  EXPECT_EQ(Do(*first, "level")["lv"], 1);
  EXPECT_EQ(Do(*second, "level")["lv"], 2);

  // The cached store: a value set in one game is not in the other's cache.
  Do(*first, "store set shared_key int 7");
  EXPECT_EQ(Do(*second, "store get shared_key int 0")["value"], 0);
  EXPECT_EQ(Do(*first, "store get shared_key int 0")["value"], 7);

  // The clock: frames of one game move only its own time.
  const int64_t secondTime = Do(*second, "frames 0")["time_ms"];
  Do(*first, "frames 30");
  EXPECT_EQ(Do(*second, "frames 0")["time_ms"], secondTime);

  // A move in one game changes only its own level.
  const Json before = Do(*second, "level");
  Do(*first, "drag 0 1 2");
  Do(*first, "wait 3");
  EXPECT_EQ(Do(*second, "level"), before);
}

TEST_F(GameRunTest, AGameAfterAnotherStartsFromNothing) {
  auto first = Start("first", 3);
  Do(*first, "store set left_behind int 5");
  const int created = [&] {
    SeenBy(*first);
    return PoolMgr::Instance().Find(typeid(LvData))->Created_;
  }();
  EXPECT_GE(created, 1);
  first.reset();
  EXPECT_EQ(engine::RunState::Current(), nullptr);  // the ended game leaves no run bound

  auto second = Start("second", 1);
  SeenBy(*second);
  EXPECT_EQ(LoadMgr::LvData_()->Lv_, 1);
  EXPECT_EQ(PoolMgr::Instance().Find(typeid(LvData))->Created_, 1);  // only its own level
  EXPECT_EQ(PlayerPrefsMgr::GetInt("left_behind", 0), 0);
}

}  // namespace
