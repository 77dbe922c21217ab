// The driver's own costs: its `level` answer on the largest board the level format allows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/driver/driver_session.h"

namespace {

namespace fs = std::filesystem;

// The `level` answer (the record, every cell's type and colour) on a 316 x 316 board.
void BM_DriverLevelAnswerLargestBoard(benchmark::State& state) {
  constexpr int kSide = 316;
  const fs::path dir = fs::temp_directory_path() / ("pelmora-bench-driver-" + std::to_string(getpid()));
  fs::create_directories(dir / "overlay" / "cfg" / "dadad_levels");
  {
    std::ofstream level(dir / "overlay" / "cfg" / "dadad_levels" / "1");
    level << "mode 0\nsize " << kSide << "/" << kSide
          << "\nlimit 0/30\ncolor x 6\nstar 0/0/2000000000\nother 3\n";
    for (int row = 0; row < kSide; ++row)
      for (int col = 0; col < kSide; ++col)
        level << "10," << 1 + (row % 2) * 2 + col % 2 << (col + 1 == kSide ? "\n" : " ");
  }
  std::string error;
  {
    auto options =
        ParseDriverOptions({"--store", (dir / "store.db").string(), "--overlay", (dir / "overlay").string(),
                            "--pref", "_ONCE_LOAD=int:0", "--pref", "DADAD_GUIDE1=int:1"},
                           error);
    if (!options) {
      state.SkipWithError(error.c_str());
      return;
    }
    DriverSession session(std::move(*options));
    session.Handle("frames 1");
    session.Handle("wait 2.5");  // the splash ends and the first level opens
    size_t bytes = 0;
    for (auto _ : state) bytes = session.Handle("level").dump().size();
    state.counters["cells"] = kSide * kSide;
    state.counters["answer_bytes"] = static_cast<double>(bytes);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_DriverLevelAnswerLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
