// Cached store reads and writes: after the first read of a key, everything stays in memory.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "bench/bench_engine.h"
#include "frame/player_prefs_mgr.h"

namespace {

void BM_CachedIntRead(benchmark::State& state) {
  BenchEngine host;
  host.eng().mainObject().AddComponent<PlayerPrefsMgr>();
  PlayerPrefsMgr::GetInt("DADAD_CUR_LEVEL_KEY_LONG_NAME", 1);
  AllocCounter allocs(state);
  for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefsMgr::GetInt("DADAD_CUR_LEVEL_KEY_LONG_NAME", 1));
}
BENCHMARK(BM_CachedIntRead);

void BM_CachedIntWrite(benchmark::State& state) {
  BenchEngine host;
  host.eng().mainObject().AddComponent<PlayerPrefsMgr>();
  PlayerPrefsMgr::SetInt("coins", 0);
  AllocCounter allocs(state);
  int v = 0;
  for (auto _ : state) PlayerPrefsMgr::SetInt("coins", ++v);
}
BENCHMARK(BM_CachedIntWrite);

void BM_CachedStringWrite(benchmark::State& state) {
  BenchEngine host;
  host.eng().mainObject().AddComponent<PlayerPrefsMgr>();
  const std::string value(200, 'x');  // a stored JSON list of typical size
  PlayerPrefsMgr::SetString("TaskDataMgr", value);
  AllocCounter allocs(state);
  for (auto _ : state) PlayerPrefsMgr::SetString("TaskDataMgr", value);
}
BENCHMARK(BM_CachedStringWrite);

// The once-a-second flush of twenty changed keys: one transaction.
void BM_FlushTwentyKeys(benchmark::State& state) {
  BenchEngine host;
  host.eng().mainObject().AddComponent<PlayerPrefsMgr>();
  int v = 0;
  for (auto _ : state) {
    for (int k = 0; k < 20; ++k) PlayerPrefsMgr::SetInt("key" + std::to_string(k), ++v);
    PlayerPrefsMgr::Flush();
  }
}
BENCHMARK(BM_FlushTwentyKeys)->Unit(benchmark::kMicrosecond);

}  // namespace
