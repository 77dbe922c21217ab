// Start-up: managers in two stages, table order, ticks in 16-ms steps; the screen from GameMain.
#include <gtest/gtest.h>

#include "frame/app_param.h"
#include "frame/game_core_mgr.h"
#include "frame/main_script.h"
#include "frame/msg_bus.h"
#include "frame/msg_sender.h"
#include "test_support.h"

namespace {

// Shared by every probe, because the table's factories build the probes out of the test's reach;
// SetUp empties it so that no test reads another's entries.
std::vector<std::string> journal;

// A ticked handler set that writes what happens to it into the journal.
template <int N>
class Probe : public MsgHandlerBase, public IMgr, public IUpdatable {
 public:
  Probe() { journal.push_back("new " + std::to_string(N)); }
  void InitMgr() override {
    journal.push_back("init " + std::to_string(N));
    // Registered in InitMgr rather than the constructor, so a probe answers OpenSplash only once
    // its stage has been initialised.
    Listen(MsgID::OpenSplash, [](IMsg*) {
      journal.push_back("splash " + std::to_string(N));
      return MsgRstInt::One();
    });
  }
  void OnUpdate(int tick) override {
    journal.push_back("tick " + std::to_string(N) + " " + std::to_string(tick));
  }
};

// A game manager whose pause tag the test chooses; with the default tag 0, a pause asks for no
// window.
class PlayingMgr : public GameCoreMgr {
 public:
  explicit PlayingMgr(int tag = 0) : tag_(tag) {}
  int Tag_() const override { return tag_; }
  using GameCoreMgr::SetStatus;

 private:
  int tag_;
};

class MgrRootTest : public EngineTest {
 protected:
  void SetUp() override {
    journal.clear();
    StartEngine();
  }
  MainScript* Wake(ManagerTable table) {
    return eng().mainObject().AddComponent<MainScript>(std::move(table));
  }
  static ManagerTable Table() {
    ManagerTable t;
    // The bus stands first because ticks follow table order: it has to release old results before
    // the probes run. It writes nothing into the journal, so expected entries start with probe 1.
    t.core = {MakeMgr<MsgBus>(), MakeMgr<Probe<1>>(), MakeMgr<Probe<2>>()};
    t.game = {MakeMgr<Probe<3>>(), MakeMgr<Probe<4>>()};
    return t;
  }
};

TEST_F(MgrRootTest, EachStageIsBuiltWholeThenInitialisedInOrder) {
  Wake(Table());
  // Both constructors come before either InitMgr, so an InitMgr may rely on the other managers of
  // its stage existing already.
  EXPECT_EQ(journal, (std::vector<std::string>{"new 1", "new 2", "init 1", "init 2"}));
  journal.clear();
  // The second stage is built inside this send: its four entries are in the journal as soon as the
  // call returns.
  MsgSender::SendNil(MsgID::InitMgrCtrl);
  EXPECT_EQ(journal, (std::vector<std::string>{"new 3", "new 4", "init 3", "init 4"}));
}

TEST_F(MgrRootTest, OnlyTheFirstStageTicksUntilTheSecondIsBuilt) {
  Wake(Table());
  journal.clear();
  // 40 ms hold two whole 16-ms steps, handed over as one tick of 32; the remaining 8 ms wait for
  // the next frame.
  Frame(40);
  EXPECT_EQ(journal, (std::vector<std::string>{"tick 1 32", "tick 2 32"}));
  MsgSender::SendNil(MsgID::InitMgrCtrl);
  journal.clear();
  Frame(8);  // 8 carried + 8 = one step
  EXPECT_EQ(journal, (std::vector<std::string>{"tick 1 16", "tick 2 16", "tick 3 16", "tick 4 16"}));
}

TEST_F(MgrRootTest, TheBusReleasesLastFramesResultsBeforeAnyManagerRuns) {
  Wake(Table());
  // Both core probes answer with a MsgRstInt, which is what makes the downcast valid.
  auto* r = static_cast<MsgRstInt*>(MsgSender::SendNil(MsgID::OpenSplash));
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->Reseted_);
  // One full step is needed here, since a shorter frame would tick no manager and the result would
  // stay alive.
  Frame(16);
  EXPECT_TRUE(r->Reseted_);
}

TEST_F(MgrRootTest, ASecondInitMgrCtrlBuildsNoSecondSet) {
  Wake(Table());
  MsgSender::SendNil(MsgID::InitMgrCtrl);
  journal.clear();
  MsgSender::SendNil(MsgID::InitMgrCtrl);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(Logged("InitMgrCtrl again"));
}

TEST_F(MgrRootTest, GameMainStoresThePortraitScreenAndOpensTheSplash) {
  Wake(Table());
  journal.clear();
  // The payload is width, height and top inset. A landscape 1280 by 720 is turned, so that 720 is
  // stored as the width and 1280 as the height.
  eng().PostMessage("main", "GameMain", "1280,720,0");
  Frame(16);
  EXPECT_EQ(AppParam::DefultScreenWidth_(), 720);
  EXPECT_EQ(AppParam::DefultScreenHeight_(), 1280);
  // The same frame also ticks the managers, so a splash entry at the front shows that the posted
  // message is handled before the ticks.
  EXPECT_EQ(journal.front(), "splash 1");
}

TEST_F(MgrRootTest, AMalformedGameMainIsLoggedAndIgnored) {
  Wake(Table());
  for (const char* bad : {"720,1280", "720,x,0", "", "1,2,3,4"}) {
    eng().PostMessage("main", "GameMain", bad);
    eng().DeliverMessages();
  }
  // The width still reads 0, so no part of a refused payload was stored, not even a valid leading
  // 720.
  EXPECT_EQ(AppParam::DefultScreenWidth_(), 0);
  EXPECT_TRUE(Logged("GameMain needs three numbers"));
}

TEST_F(MgrRootTest, SetScreenTakesTheInsetOffTheHeight) {
  Wake(Table());
  MainScript::SetScreen({720, 1600, 80});
  // The usable height is 1600 - 80 = 1520. The offset is the centre of that area: x is 720 / 2 =
  // 360, and y is the inset plus half the height, 80 + 760 = 840.
  EXPECT_EQ(AppParam::ScreenHeight_(), 1520);
  EXPECT_FLOAT_EQ(AppParam::offxy().x, 360);
  EXPECT_FLOAT_EQ(AppParam::offxy().y, 80 + 760);
  EXPECT_TRUE(Logged("720,1520"));
}

TEST_F(MgrRootTest, GameMainTakesNoInsetBelowNothing) {
  Wake(Table());
  eng().PostMessage("main", "GameMain", "720,1280,-50");
  Frame(16);
  // A negative inset counts as 0, so the height stays 1280 and the centre lies at 640; taking -50
  // literally would have made the area taller than the screen.
  EXPECT_EQ(AppParam::DefultTopHeight_(), 0);
  EXPECT_EQ(AppParam::ScreenHeight_(), 1280);
  EXPECT_FLOAT_EQ(AppParam::offxy().y, 640);
  EXPECT_TRUE(Logged("顶部安全区不对：-50"));
}

TEST_F(MgrRootTest, SetScreenScalesWithTheContent) {
  // The engine's screen is sized before Wake, and the factor already reads 2 before SetScreen is
  // called.
  eng().screenWidth = 1440;
  eng().screenHeight = 3200;
  Wake(Table());
  EXPECT_FLOAT_EQ(AppParam::ContentScaleFactor_(), 2.0f);
  MainScript::SetScreen({1440, 3200, 100});
  // Pixels are divided by the factor 2: width 1440 / 2 = 720, height (3200 - 100) / 2 = 1550,
  // inset 100 / 2 = 50, which puts the centre at 50 + 775 = 825.
  EXPECT_EQ(AppParam::GUIBaseWidth(), 720);
  EXPECT_EQ(AppParam::GUIBaseHeight(), 1550);
  EXPECT_FLOAT_EQ(AppParam::offxy().y, 50 + 775);
}

class GameCoreTest : public EngineTest {
 protected:
  void SetUp() override { StartEngine(); }
  // A bare bus without MainScript. As a fixture member it outlives the managers that the test
  // bodies declare.
  MsgBus bus;
};

TEST_F(GameCoreTest, OnePauseStopsEveryPlayingManager) {
  PlayingMgr a, b;
  a.InitMgr();
  b.InitMgr();
  a.Start(nullptr);
  b.Start(nullptr);
  MsgSender::SendNil(MsgID::Pause);
  EXPECT_EQ(a.GetStatus(), GameCoreStatus::STOP);
  EXPECT_EQ(b.GetStatus(), GameCoreStatus::STOP);
  // IsPlaying is static and asks about the managers together, not about one of them.
  EXPECT_FALSE(GameCoreMgr::IsPlaying());
  MsgSender::SendNil(MsgID::Play);
  EXPECT_EQ(a.GetStatus(), GameCoreStatus::PLAYER);
  EXPECT_TRUE(GameCoreMgr::IsPlaying());
}

TEST_F(GameCoreTest, PlayLeavesNoneAndOverAlone) {
  PlayingMgr a;
  a.InitMgr();
  // Play only resumes a stopped game. It must neither start one that was never started nor revive
  // one that was closed.
  MsgSender::SendNil(MsgID::Play);
  EXPECT_EQ(a.GetStatus(), GameCoreStatus::NONE);
  a.Start(nullptr);
  a.Close(nullptr);
  MsgSender::SendNil(MsgID::Play);
  EXPECT_EQ(a.GetStatus(), GameCoreStatus::OVER);
  EXPECT_FALSE(GameCoreMgr::IsPlaying());
}

TEST_F(GameCoreTest, PauseWithATagAsksForItsPauseWindow) {
  std::vector<int> asked;
  class PauseWindows : public MsgHandlerBase {
   public:
    explicit PauseWindows(std::vector<int>& asked) {
      Listen(MsgID::OpenPauseWnd, [&asked](IMsg* m) {
        asked.push_back(MsgAs<MsgInt>(m).Value_);
        return MsgRstInt::One();
      });
    }
  } windows(asked);
  // Only the first has a tag other than 0, so one pause that stops both yields a single request,
  // carrying the value 1.
  PlayingMgr level(1), other(0);
  level.InitMgr();
  other.InitMgr();
  level.Start(nullptr);
  other.Start(nullptr);
  MsgSender::SendNil(MsgID::Pause);
  MsgSender::SendNil(MsgID::Pause);  // already stopped: no second window
  EXPECT_EQ(asked, (std::vector<int>{1}));
}

TEST_F(GameCoreTest, RestartReportsAPlayedGame) {
  std::vector<std::pair<int, int>> reports;
  class Tasks : public MsgHandlerBase {
   public:
    explicit Tasks(std::vector<std::pair<int, int>>& r) {
      Listen(MsgID::CompleteTask, [&r](IMsg* m) {
        auto& t = MsgAs<MsgTaskType>(m);
        r.emplace_back(static_cast<int>(t.TaskType_), t.Value_);
        return MsgRstInt::One();
      });
    }
  } tasks(reports);
  PlayingMgr a;
  a.InitMgr();
  // Restart is called on a manager that was never started; it still reports one task and ends in
  // PLAYER.
  a.Restart(nullptr);
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{4, 1}}));
  EXPECT_EQ(a.GetStatus(), GameCoreStatus::PLAYER);
}

}  // namespace
