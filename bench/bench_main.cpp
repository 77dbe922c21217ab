// The benchmarks' entry point: every benchmark as Google Benchmark prints it, then a short table of
// the figures that have a phone budget, each beside its budget.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A figure with a budget: the benchmark that measures it, the most time it may take a run and
// the most heap allocations (negative: not budgeted).
struct Budget {
  const char* figure;
  const char* benchmark;
  double seconds;
  double allocs;
};

const Budget kBudgets[] = {
    {"board screen frame, 720 x 1280 offscreen", "BM_BoardScreenFrame", 4e-3, -1},
    {"frame with three windows and a text tip", "BM_UiFrameWithWindows", 8e-3, -1},
    {"frame of a scrolling virtual list", "BM_VirtualListScroll", 1.5e-3, -1},
    {"message send through the full bus", "BM_SendAndDispatch", 50e-9, 0},
    {"five line bursts at once, offscreen", "BM_FiveLineBurstsAtOnce/1", 4e-3, 0},
    {"2000 particles updated and drawn offscreen", "BM_Particles2000/1", 3e-3, 0},
    {"resting frame of a 100 x 100 board", "BM_BoardRestFrame/100", 1e-3, -1},
    {"resting frame of a 316 x 316 board", "BM_BoardRestFrame/316", 4e-3, -1},
    {"driver's level answer, 316 x 316 board", "BM_DriverLevelAnswerLargestBoard", 50e-3, -1},
    {"web answers delivered, ten requests in flight", "BM_WebFrameTenInFlight", 1e-6, 0},
};

struct Measured {
  double seconds = 0;
  double allocs = -1;
};

// Prints as the console reporter does and keeps each run's time and allocations.
class SummaryReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      Measured m;
      m.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (auto it = run.counters.find("allocs"); it != run.counters.end()) m.allocs = it->second.value;
      measured[run.benchmark_name()] = m;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, Measured> measured;
};

std::string Time(double seconds) {
  char text[32];
  if (seconds >= 1e-3)
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  else if (seconds >= 1e-6)
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  else
    std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
  return text;
}

void PrintSummary(const SummaryReporter& reporter) {
  std::printf("\n%-44s %12s %12s %8s  %s\n", "figure", "budget", "measured", "allocs", "");
  for (const Budget& b : kBudgets) {
    auto it = reporter.measured.find(b.benchmark);
    if (it == reporter.measured.end()) continue;  // filtered out
    const Measured& m = it->second;
    const bool met = m.seconds <= b.seconds && (b.allocs < 0 || (m.allocs >= 0 && m.allocs <= b.allocs));
    char allocs[16] = "-";
    if (m.allocs >= 0) std::snprintf(allocs, sizeof allocs, "%.1f", m.allocs);
    std::printf("%-44s %12s %12s %8s  %s\n", b.figure, ("<= " + Time(b.seconds)).c_str(),
                Time(m.seconds).c_str(), allocs, met ? "met" : "MISSED");
  }
  std::printf("(the desktop figures, start-up, memory and idle load: tools/measure_desktop.py)\n");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
