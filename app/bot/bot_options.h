#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/bot/bot_moves.h"

// What the bot is asked to do.
struct BotOptions {
  std::vector<int> levels{1};  // the levels, in the order asked
  int plays = 20;              // seeded plays of each level and strategy
  std::vector<Strategy> strategies{Strategy::GREEDY};
  PlayerModel player;
  int jobs = 1;  // worker threads
  uint32_t seed = 1;
  bool json = false;  // JSON lines instead of a table
  std::filesystem::path assets;
};

// The options of the command line (argv without the program name); nullopt with `error` set on a
// bad option. "--help" answers nullopt with an empty error.
std::optional<BotOptions> ParseBotOptions(const std::vector<std::string>& args, std::string& error);

// The usage text.
const char* BotUsage();
