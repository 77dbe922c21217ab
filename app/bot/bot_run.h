#pragma once

#include <ostream>

#include "app/bot/bot_options.h"

// Plays what the options ask, on `jobs` threads with a table each, and writes the reports to `out`
// in level order (a table, or JSON lines). Errors go to `err`, and with `progress` a progress bar.
// Answers the exit status: 0 every level played was won at least once, 1 one never was, 2 a level
// could not be read.
int RunBot(const BotOptions& options, std::ostream& out, std::ostream& err, bool progress);

// The seed of play `play` of level `level`: every strategy meets the same boards.
uint32_t PlaySeed(uint32_t seed, int level, int play);
