#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/dadad_base.h"
#include "board/dadad_params.h"
#include "board/headless_board.h"
#include "board/lv_data.h"
#include "board/six.h"
#include "driver_fixture.h"
#include "frame/mgr_root.h"
#include "frame/msg.h"
#include "frame/msg_bus.h"
#include "frame/player_prefs_mgr.h"
#include "frame/time_mgr.h"
#include "level/dadad_event_mgr.h"
#include "test_support.h"

// The board of the game window of the bound run's game.
inline DadadCenter* OpenBoard() {
  for (const auto& m : MgrRoot::Inst()->GameMgrs())
    if (auto* level = dynamic_cast<DadadEventMgr*>(m.get())) return level->SpotWnd()->board();
  return nullptr;
}

// True when some three dots of one colour touch (any of the eight directions).
inline bool HasGroupOfThree(const LvData& lv) {
  for (int i = 0; i < lv.XY_(); ++i) {
    int c = 0;
    lv.GetData(i, c);
    if (c < 1 || c > 6) continue;
    std::vector<int> stack{i}, seen{i};
    while (!stack.empty()) {
      const int k = stack.back();
      stack.pop_back();
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int col = k % lv.X_ + dc, row = k / lv.X_ + dr;
          if (col < 0 || row < 0 || col >= lv.X_ || row >= lv.Y_) continue;
          const int n = row * lv.X_ + col;
          int nc = 0;
          lv.GetData(n, nc);
          if (nc != c || std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
          seen.push_back(n);
          stack.push_back(n);
        }
    }
    if (seen.size() >= 3) return true;
  }
  return false;
}

// The whole game under the driver on a level of the test's own.
class BoardTest : public DriverFixture {
 protected:
  // Starts the game on level 1 = `level` (a level text), with `extra` options, and runs the splash
  // to the board.
  void Play(const std::string& level, const std::vector<std::string>& extra = {}) {
    dir.Write("overlay/cfg/dadad_levels/1", level);
    // A win before (another case on the same store) made level 2 current: this play is level 1.
    std::vector<std::string> options{"--overlay", (dir.path() / "overlay").string(), "--pref",
                                     "_DADAD_LEVEL=int:1"};
    options.insert(options.end(), extra.begin(), extra.end());
    ASSERT_NO_FATAL_FAILURE(Start(options));
    PastSplash();
    PastIntro();
  }

  Json Level() { return Do("level"); }
  static int Color(const Json& level, int cell) {
    auto it = level["colors"].find(std::to_string(cell));
    return it == level["colors"].end() ? 0 : it->get<int>();
  }
  // The centre of a cell on screen, as "X Y" for the raw touches.
  std::string CellPoint(int cell) {
    const Json n = Do("ui /DadadWnd/_GridCollects/_BgRoot/[" + std::to_string(cell) + "] 0")["node"];
    return std::to_string(n["x"].get<double>() + n["w"].get<double>() / 2) + " " +
           std::to_string(n["y"].get<double>() + n["h"].get<double>() / 2);
  }
};

// Records the sends of one message: how many, and the integer or the task type of each.
class Sent : public MsgHandlerBase {
 public:
  explicit Sent(MsgID id) {
    Listen(id, [this](IMsg* m) -> IMsgResult* {
      ++count;
      if (auto* i = dynamic_cast<MsgInt*>(m)) values.push_back(i->Value_);
      if (auto* t = dynamic_cast<MsgTaskType*>(m)) values.push_back(static_cast<int>(t->TaskType_));
      return nullptr;
    });
  }
  int count = 0;
  std::vector<int> values;
};

// Counts the sends of one message.
class Watch : public MsgHandlerBase {
 public:
  explicit Watch(MsgID id) {
    Listen(id, [this](IMsg*) -> IMsgResult* {
      ++opened;
      return nullptr;
    });
  }
  int opened = 0;
};

// Records the fail window's opening.
class FailWatch : public Watch {
 public:
  FailWatch() : Watch(MsgID::OpenDadadFailWnd) {}
};

// Records the result window's opening: the end of the level-end bonus.
class OverWatch : public Watch {
 public:
  OverWatch() : Watch(MsgID::OpenDadadOverWnd) {}
};

// Hands the board's messages to the headless board as the level manager hands them to the game
// window's: the sixth dot's spark, and the tool bar's disarm after a tool.
class HeadlessMessages : public MsgHandlerBase {
 public:
  explicit HeadlessMessages(const std::unique_ptr<HeadlessBoard>& board) {
    Listen(MsgID::DadadSix, [&board](IMsg* m) -> IMsgResult* {
      if (board) board->SixPlay(MsgAs<MsgVec>(m).Vec_);
      return nullptr;
    });
    Listen(MsgID::DadadRefreshProps, [&board](IMsg*) -> IMsgResult* {
      if (board) board->moveState().USE_STATUS_ = 0;
      return nullptr;
    });
  }
};

// The board's rules without a window: the headless board on a level text of the test's own, in an
// engine with the bus, the clock and the store, and no game booted.
class RulesTest : public EngineTest {
 protected:
  // Level 1 = `level` (a level text), laid out on the headless board and started; a test may play
  // several levels one after the other.
  void Play(const std::string& level) {
    WriteAsset("cfg/dadad_levels/1", level);
    if (!board) StartRules();
    ASSERT_TRUE(LoadMgr::Load(1));
    board->Refresh();
    Lv().Start();
  }
  void StartRules() {
    StartEngine();
    eng().mainObject().AddComponent<PlayerPrefsMgr>();
    eng().mainObject().AddComponent<TimeMgr>();
    bus = std::make_unique<MsgBus>();
    messages = std::make_unique<HeadlessMessages>(board);
    board = std::make_unique<HeadlessBoard>();
  }
  static LvData& Lv() { return *LoadMgr::LvData_(); }
  // The tools of a fresh install: ten of each, none used.
  static void FreshStock() {
    using Set = void (*)(int);
    for (Set set :
         {Set{&DadadParams::ChuiziCount_}, Set{&DadadParams::BoomCount_}, Set{&DadadParams::LightCount_}})
      set(10);
    for (Set set : {Set{&DadadParams::UseChuizi_}, Set{&DadadParams::UseBoom_}, Set{&DadadParams::UseLight_}})
      set(0);
  }
  static int Color(int cell) {
    auto it = Lv().Colors_.find(cell);
    return it == Lv().Colors_.end() ? 0 : it->second;
  }

  std::unique_ptr<MsgBus> bus;
  std::unique_ptr<HeadlessMessages> messages;  // outlives the board, which may send as it goes
  std::unique_ptr<HeadlessBoard> board;
};
