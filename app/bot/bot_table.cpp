#include "app/bot/bot_table.h"

#include <cmath>
#include <random>

#include "board/dadad_params.h"
#include "board/headless_board.h"
#include "board/lv_data.h"
#include "engine/engine.h"
#include "engine/memory_store.h"
#include "frame/msg.h"
#include "frame/msg_bus.h"
#include "frame/msg_handler.h"
#include "frame/player_prefs_mgr.h"
#include "frame/time_mgr.h"

namespace {

// Hands the board's messages back to the headless board, as the level manager hands them to the
// game window's board: the sixth dot's spark, the tool bar's disarm after a tool, and the loss of a
// board on which no colour can make a move any more.
class TableMessages final : public MsgHandlerBase {
 public:
  TableMessages(HeadlessBoard*& board, bool& lost) {
    Listen(MsgID::DadadSix, [&board](IMsg* m) -> IMsgResult* {
      if (board) board->SixPlay(MsgAs<MsgVec>(m).Vec_);
      return nullptr;
    });
    Listen(MsgID::DadadRefreshProps, [&board](IMsg*) -> IMsgResult* {
      if (board) board->moveState().USE_STATUS_ = 0;
      return nullptr;
    });
    Listen(MsgID::OpenDadadFailWnd, [&lost](IMsg*) -> IMsgResult* {
      lost = true;
      return nullptr;
    });
  }
};

void SetStock(int n) {
  DadadParams::ChuiziCount_(n);
  DadadParams::BoomCount_(n);
  DadadParams::LightCount_(n);
}

int Stock(USE_ tool) {
  switch (tool) {
    case USE_::CHUIZI:
      return DadadParams::ChuiziCount_();
    case USE_::BOOM:
      return DadadParams::BoomCount_();
    case USE_::LIGHT:
      return DadadParams::LightCount_();
    default:
      return 0;
  }
}

}  // namespace

BotTable::BotTable(const std::filesystem::path& assets) {
  engine::RunState::Scope bound(Run_);
  engine::EngineSetup setup;
  setup.log = std::make_unique<engine::Log>();
  setup.log->SetEcho(false);
  setup.clock = std::make_unique<engine::ManualClock>(0, 0);
  setup.store = std::make_unique<engine::MemoryStore>();  // each table starts from a fresh install
  setup.assets = std::make_unique<engine::Assets>(assets);
  Engine_ = std::make_unique<engine::Engine>(std::move(setup));
  Engine_->mainObject().AddComponent<PlayerPrefsMgr>();
  Engine_->mainObject().AddComponent<TimeMgr>();
  Bus_ = std::make_unique<MsgBus>();
  Messages_ = std::make_unique<TableMessages>(BoardRef_, Lost_);
  Board_ = std::make_unique<HeadlessBoard>();
  BoardRef_ = Board_.get();
}

BotTable::~BotTable() {
  engine::RunState::Scope bound(Run_);
  BoardRef_ = nullptr;
  Board_.reset();
  Messages_.reset();
  Bus_.reset();
  Engine_.reset();
}

std::optional<std::string> BotTable::Check(int lv, LevelFacts& facts) {
  engine::RunState::Scope bound(Run_);
  auto text = Engine_->assets().LoadText("cfg/dadad_levels/" + std::to_string(lv));
  if (!text) return "no level text cfg/dadad_levels/" + std::to_string(lv);
  LvData probe;
  LevelError error;
  if (probe.Read(*text, error)) {
    facts = {static_cast<int>(probe.Mode_), probe.X_, probe.Y_, !probe.IsStep_(), probe.Max_};
    return std::nullopt;
  }
  return (error.line >= 0 ? "line " + std::to_string(error.line + 1) + ": " : std::string()) + error.what;
}

PlayResult BotTable::Play(int lv, Strategy strategy, uint32_t seed, const PlayerModel& model) {
  engine::RunState::Scope bound(Run_);
  PlayResult result;
  Engine_->random().InitState(seed);
  SetStock(strategy == Strategy::TOOLS ? kToolsPerPlay : 0);
  Board_->moveState().USE_STATUS_ = 0;
  Lost_ = false;
  DadadParams::ForceEazy_() = model.assist;
  if (!LoadMgr::Load(lv)) {
    result.lost = "unreadable";
    return result;
  }
  Board_->Refresh();
  LvData& level = *LoadMgr::LvData_();
  level.Start();
  engine::Random player(seed ^ 0x5bd1e995u);
  int stalls = 0;
  bool waited = false;  // for the shuffle of a board without a move
  while (true) {
    if (level.IsWin_) break;
    if (Lost_) {
      result.lost = "deadlock";
      break;
    }
    if (level.UsedUp_()) {
      result.lost = level.IsStep_() ? "moves" : "time";
      break;
    }
    if (result.moves + result.tools >= kMaxMoves || stalls >= 3) {
      result.lost = "stalled";
      break;
    }
    const MoveFinder finder(level, Board_->Cells());
    BotMove move;
    if (strategy == Strategy::RANDOM) {
      move.path = finder.RandomPath(player);
    } else if (strategy == Strategy::PLAN) {
      move = finder.PlannedPath();
    } else {
      move = finder.BestPath();
      if (strategy == Strategy::TOOLS) {
        const int stock[4] = {0, Stock(USE_::CHUIZI), Stock(USE_::BOOM), Stock(USE_::LIGHT)};
        // A tool when it does clearly more than the best path, when no path is left, or when the
        // level is about to be lost anyway.
        const BotMove tool = finder.BestTool(stock);
        const bool lastMove = level.IsStep_() ? level.CurStep_ <= 1 : level.CurTime_ <= 3;
        if (tool.tool != USE_::NONE && tool.value > 0 &&
            (tool.value > std::max(1.0, 1.5 * move.value) || move.path.empty() || lastMove))
          move = tool;
      }
    }
    const double before = Board_->Now();
    if (move.path.empty()) {
      // A board without a move is shuffled after a second of rest: the player waits for it once.
      if (waited) {
        result.lost = "no move";
        break;
      }
      waited = true;
      Board_->Settle();
      if (!level.IsStep_()) result.seconds += Board_->Now() - before;
      continue;
    }
    waited = false;
    const int steps = level.CurStep_;
    const int stock = Stock(move.tool);
    Board_->moveState().USE_STATUS_ = static_cast<int>(move.tool);
    Board_->Play(move.path);
    Board_->moveState().USE_STATUS_ = 0;
    const bool made = move.tool == USE_::NONE ? level.CurStep_ != steps : Stock(move.tool) != stock;
    stalls = made ? 0 : stalls + 1;
    if (made) ++(move.tool == USE_::NONE ? result.moves : result.tools);
    if (!level.IsStep_()) {
      // The level's clock runs from the first touch, through the settling, in whole seconds.
      result.seconds += Board_->Now() - before + model.pace;
      level.CurTime_ = std::max(0, level.Max_ - static_cast<int>(std::floor(result.seconds)));
    }
  }
  result.won = level.IsWin_;
  if (result.won) {
    result.left = level.IsStep_() ? level.CurStep_ : level.CurTime_;
    result.used = level.Max_ - result.left;
    Board_->LevelWon();  // DadadWin, the level-end bonus
    Board_->Settle();
  } else {
    result.used = level.IsStep_() ? result.moves : static_cast<int>(std::floor(result.seconds));
  }
  result.score = level.CurScore_;
  result.stars = level.Stars_();
  return result;
}
