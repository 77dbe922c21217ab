// The bot: one seeded play of a shipped level by each player, on the headless board. The full
// validation of `make levels` plays 5000 levels 20 times with two players; these say how long a
// play takes.
#include <benchmark/benchmark.h>

#include "app/bot/bot_run.h"
#include "app/bot/bot_table.h"

namespace {

void BM_BotPlay(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const auto strategy = static_cast<Strategy>(state.range(1));
  BotTable table(PELMORA_ASSETS_DIR);
  int play = 0, moves = 0;
  for (auto _ : state) {
    const PlayResult r = table.Play(level, strategy, PlaySeed(1, level, play++));
    moves += r.moves + r.tools;
  }
  state.counters["moves"] = benchmark::Counter(moves, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BotPlay)
    ->ArgsProduct({{10, 1000, 4990},
                   {static_cast<int>(Strategy::RANDOM), static_cast<int>(Strategy::GREEDY)}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
