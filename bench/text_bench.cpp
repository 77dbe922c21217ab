// Text layout: wrapping a word with no break points into lines is linear in the word's length.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/sdl_text_engine.h"

namespace {

void BM_WrapLongWord(benchmark::State& state) {
  static SdlTextEngine engine;  // opening the fonts is not what is measured
  toolkit::TextRequest request;
  request.runs.push_back({std::string(static_cast<size_t>(state.range(0)), 'w'), 24, {255, 255, 255, 255}});
  request.maxWidth = 400;
  std::string& word = request.runs[0].text;
  int round = 0;
  for (auto _ : state) {
    // A new text each time, so that no layout comes from the engine's cache of recent ones.
    word[word.size() - 1] = static_cast<char>('a' + round % 26);
    word[word.size() - 2] = static_cast<char>('a' + round / 26 % 26);
    ++round;
    benchmark::DoNotOptimize(engine.LineTexts(request));
  }
  state.SetComplexityN(state.range(0));
  state.counters["letters_per_s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WrapLongWord)
    ->RangeMultiplier(2)
    ->Range(5000, 40000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
