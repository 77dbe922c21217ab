// A seed plays the same game on every build: the generator's draws, its shuffle and the bot's
// plays of shipped levels are pinned to the figures a build gave, so a build whose standard
// library orders or draws differently (libc++ and wasm32 against libstdc++ on x86-64) fails here.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "app/bot/bot_table.h"
#include "engine/random.h"

namespace {

TEST(ReplayTest, ASeedDrawsTheSameNumbersAndShufflesOnEveryBuild) {
  struct Case {
    uint32_t seed;
    std::array<int, 6> draws;  // Range(0, 1000) six times
    std::array<int, 8> order;  // then 0..7 shuffled
  };
  const Case cases[] = {
      {1, {874, 618, 266, 962, 570, 506}, {7, 3, 4, 1, 0, 2, 5, 6}},
      {42, {683, 962, 395, 347, 394, 932}, {1, 0, 3, 5, 6, 2, 4, 7}},
      {4294967295u, {304, 272, 131, 328, 646, 941}, {4, 2, 7, 5, 6, 3, 1, 0}},
  };
  for (const Case& c : cases) {
    engine::Random random(c.seed);
    std::array<int, 6> draws{};
    for (int& d : draws) d = random.Range(0, 1000);
    std::array<int, 8> order{};
    std::iota(order.begin(), order.end(), 0);
    random.Shuffle(order.begin(), order.end());
    EXPECT_EQ(draws, c.draws) << "seed " << c.seed;
    EXPECT_EQ(order, c.order) << "seed " << c.seed;
  }
}

// Shipped levels of each mode, timed ones among them, each played by the three players.
TEST(ReplayTest, TheBotPlaysTheSameGamesFromTheSameSeedsOnEveryBuild) {
  struct Case {
    int level;
    Strategy strategy;
    uint32_t seed;
    std::string expected;  // won, moves, tools, score, why it was lost
  };
  const Case cases[] = {
      {7, Strategy::RANDOM, 11, "lost 10 0 3500 moves"},    {7, Strategy::GREEDY, 11, "won 5 0 6500 "},
      {13, Strategy::RANDOM, 5, "lost 16 0 6500 moves"},    {13, Strategy::TOOLS, 5, "won 7 2 8500 "},
      {33, Strategy::GREEDY, 3, "won 6 0 7200 "},           {250, Strategy::TOOLS, 8, "won 4 2 7100 "},
      {1999, Strategy::RANDOM, 2, "lost 15 0 5000 moves"},  {1999, Strategy::TOOLS, 2, "won 13 1 15700 "},
      {4321, Strategy::GREEDY, 9, "lost 23 0 14700 moves"},
  };
  BotTable table(PELMORA_ASSETS_DIR);
  for (const Case& c : cases) {
    const PlayResult r = table.Play(c.level, c.strategy, c.seed);
    const std::string got = std::string(r.won ? "won" : "lost") + " " + std::to_string(r.moves) + " " +
                            std::to_string(r.tools) + " " + std::to_string(r.score) + " " + r.lost;
    EXPECT_EQ(got, c.expected) << "level " << c.level << " strategy " << static_cast<int>(c.strategy)
                               << " seed " << c.seed;
  }
}

}  // namespace
