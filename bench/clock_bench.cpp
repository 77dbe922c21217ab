// One clock frame with many timers: the manager tick plus the interval timers of board effects.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "bench/bench_engine.h"
#include "frame/time_mgr.h"

namespace {

void BM_ClockFrame(benchmark::State& state) {
  BenchEngine host;
  TimeMgr* clockMgr = host.eng().mainObject().AddComponent<TimeMgr>();
  int64_t ticks = 0, fired = 0;
  clockMgr->AddTimer(TimerFlags::Index, [&](int tick, float) { ticks += tick; });
  std::vector<std::shared_ptr<Timer>> timers;
  for (int i = 0; i < state.range(0); ++i)
    timers.push_back(TimeMgr::AddInterTimer([&](int, float) { ++fired; }, 16, -1));
  host.Frame(16);
  state.counters["timers"] = static_cast<double>(state.range(0));
  {
    AllocCounter allocs(state);
    for (auto _ : state) host.Frame(16);
  }
  benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_ClockFrame)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
