#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

// Heap allocations made so far by the benchmark binary (counted by its replaced operator new).
extern std::atomic<int64_t> gHeapAllocations;

// Reports the heap allocations per iteration made between construction and destruction as the
// counter "allocs". Setting other counters allocates: do it outside the counter's scope.
class AllocCounter {
 public:
  explicit AllocCounter(benchmark::State& state) : state_(state), start_(gHeapAllocations.load()) {}
  ~AllocCounter() {
    const double made = static_cast<double>(gHeapAllocations.load() - start_);
    state_.counters["allocs"] =
        benchmark::Counter(made / static_cast<double>(state_.iterations() ? state_.iterations() : 1));
  }

 private:
  benchmark::State& state_;
  int64_t start_;
};
