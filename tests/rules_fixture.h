#pragma once

#include <memory>
#include <string>

#include "board/dadad_params.h"
#include "board/headless_board.h"
#include "board/lv_data.h"
#include "board/six.h"
#include "frame/msg_bus.h"
#include "frame/player_prefs_mgr.h"
#include "frame/time_mgr.h"
#include "test_support.h"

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
      if (board) board->SixMgr_->SixPlay(MsgAs<MsgVec>(m).Vec_);
      return nullptr;
    });
    Listen(MsgID::DadadRefreshProps, [](IMsg*) -> IMsgResult* {
      DadadParams::USE_STATUS_() = 0;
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
