#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/bot/bot_moves.h"
#include "engine/run_state.h"

class HeadlessBoard;
class MsgBus;
class MsgHandlerBase;
namespace engine {
class Engine;
}

// How one play of a level ended.
struct PlayResult {
  bool won = false;
  int moves = 0;       // paths drawn
  int tools = 0;       // tools used
  double seconds = 0;  // the clock of a timed level: what the moves took
  int used = 0;        // moves, or whole seconds on a timed level, used up to the win or the end
  int left = 0;        // moves or seconds left at the win (0 when lost)
  int score = 0;       // after the level-end bonus of a win
  int stars = 0;
  std::string lost;  // why a lost play ended: "moves", "time", "deadlock", "no move", "stalled"
};

// What a level text says about the level as a whole.
struct LevelFacts {
  int mode = 0;
  int x = 0, y = 0;
  bool timed = false;
  int limit = 0;  // moves, or seconds
};

// A table for the bot: a headless engine of its own (an in-memory store, the game's assets) with
// the bus, the clock and the store manager, and the headless board, the rules the game window
// plays. One table belongs to one thread; it plays one level after the other.
class BotTable {
 public:
  explicit BotTable(const std::filesystem::path& assets);
  ~BotTable();
  BotTable(const BotTable&) = delete;
  BotTable& operator=(const BotTable&) = delete;

  // Why level `lv` cannot be read (with the line), or nullopt when it can; `facts` then says what
  // it is.
  std::optional<std::string> Check(int lv, LevelFacts& facts);
  // One play of level `lv` with the board's random generator seeded with `seed`, by `player`.
  PlayResult Play(int lv, Strategy strategy, uint32_t seed, const PlayerModel& player = {});

  // The tools the tools strategy has for each play: a hammer, a bomb and a lightning each.
  static constexpr int kToolsPerPlay = 1;
  // A play never runs longer than this many moves, whatever the level allows.
  static constexpr int kMaxMoves = 500;

 private:
  engine::RunState Run_;
  std::unique_ptr<engine::Engine> Engine_;
  std::unique_ptr<MsgBus> Bus_;
  std::unique_ptr<MsgHandlerBase> Messages_;
  std::unique_ptr<HeadlessBoard> Board_;
  HeadlessBoard* BoardRef_ = nullptr;  // the board for the messages, null while it is made or goes
  bool Lost_ = false;                  // the board gave the level up (no colour can make a move any more)
};
