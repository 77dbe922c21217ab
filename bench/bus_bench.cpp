// A message send and dispatch over a bus holding the game's number of handler sets.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "bench/bench_engine.h"
#include "frame/msg_bus.h"
#include "frame/msg_sender.h"

namespace {

// The game's handler sets: four first-stage sets, the registry and 24 second-stage sets.
constexpr int kHandlerSets = 29;

class BusySet : public MsgHandlerBase {
 public:
  explicit BusySet(int index) {
    // Ten identifiers a set, spread like a manager's handlers; the last set also answers GetCoin.
    for (int i = 0; i < 10; ++i)
      Listen(static_cast<MsgID>(300 + index * 10 + i), [](IMsg*) { return MsgRstInt::One(); });
    if (index == kHandlerSets - 1)
      Listen(MsgID::GetCoin, [this](IMsg*) { return MsgRstInt::Create(++coins); });
    Listen(MsgID::Pause, [](IMsg*) { return MsgRstInt::One(); });
  }
  int coins = 0;
};

void BM_SendAndDispatch(benchmark::State& state) {
  BenchEngine host;
  MsgBus bus;
  std::vector<std::unique_ptr<BusySet>> sets;
  for (int i = 0; i < kHandlerSets; ++i) sets.push_back(std::make_unique<BusySet>(i));
  // Warm the pools to the peak of one frame: 32 results wait for the tick that releases them.
  for (int i = 0; i < 32; ++i) MsgSender::GetCoin();
  bus.OnUpdate(16);
  int64_t n = 0;
  {
    AllocCounter allocs(state);
    for (auto _ : state) {
      benchmark::DoNotOptimize(MsgSender::GetCoin());
      if (++n % 32 == 0) bus.OnUpdate(16);  // a manager tick releases the frame's results
    }
  }
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_SendAndDispatch);

// One Pause reaches every set: the broadcast case.
void BM_BroadcastToEverySet(benchmark::State& state) {
  BenchEngine host;
  MsgBus bus;
  std::vector<std::unique_ptr<BusySet>> sets;
  for (int i = 0; i < kHandlerSets; ++i) sets.push_back(std::make_unique<BusySet>(i));
  MsgSender::SendNil(MsgID::Pause);
  bus.OnUpdate(16);
  AllocCounter allocs(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(MsgSender::SendNil(MsgID::Pause));
    bus.OnUpdate(16);
  }
}
BENCHMARK(BM_BroadcastToEverySet);

}  // namespace
