// The driver's own costs (its `level` answer on the largest board the level format allows), and
// frames of boards at rest from the smallest to the largest.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/driver/driver_session.h"
#include "platform/offscreen.h"
#include "toolkit/ui_root.h"

namespace {

namespace fs = std::filesystem;

// The game under the driver, first started on a level 1 of side x side dots in four colours laid
// so that no two touching dots share one; its folder goes with it.
class BoardGame {
 public:
  explicit BoardGame(int side)
      : dir_(fs::temp_directory_path() / ("pelmora-bench-board-" + std::to_string(getpid()))) {
    fs::create_directories(dir_ / "overlay" / "cfg" / "dadad_levels");
    {
      std::ofstream level(dir_ / "overlay" / "cfg" / "dadad_levels" / "1");
      level << "mode 0\nsize " << side << "/" << side
            << "\nlimit 0/30\ncolor x 6\nstar 0/0/2000000000\nother 3\n";
      for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col)
          level << "10," << 1 + (row % 2) * 2 + col % 2 << (col + 1 == side ? "\n" : " ");
    }
    auto options =
        ParseDriverOptions({"--store", (dir_ / "store.db").string(), "--overlay", (dir_ / "overlay").string(),
                            "--pref", "_ONCE_LOAD=int:0", "--pref", "DADAD_GUIDE1=int:1"},
                           error);
    if (options) session = std::make_unique<DriverSession>(std::move(*options));
  }
  ~BoardGame() {
    session.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  BoardGame(const BoardGame&) = delete;
  BoardGame& operator=(const BoardGame&) = delete;

  std::unique_ptr<DriverSession> session;  // null when the options were refused (`error` says why)
  std::string error;

 private:
  fs::path dir_;
};

// The `level` answer (the record, every cell's type and colour) on a 316 x 316 board.
void BM_DriverLevelAnswerLargestBoard(benchmark::State& state) {
  constexpr int kSide = 316;
  BoardGame game(kSide);
  if (!game.session) return state.SkipWithError(game.error.c_str());
  game.session->Handle("frames 1");
  game.session->Handle("wait 2.5");  // the splash ends and the first level opens
  size_t bytes = 0;
  for (auto _ : state) bytes = game.session->Handle("level").dump().size();
  state.counters["cells"] = kSide * kSide;
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DriverLevelAnswerLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(5);

// The resident memory of the process, in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// A frame of the game on a board of side x side dots at rest (the level started, nothing
// moving): the game's frame and the screen drawn offscreen as the desktop window draws (a frame
// like the one before is recorded, and not drawn again). `bytes_per_cell` is the resident
// memory beyond the process's own before the first run, by cell, once the board is open (with the
// whole game: run one size at a time); `open_ms` the longest frame from the start through the
// board's opening and goal intro.
void BM_BoardRestFrame(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  // Google Benchmark runs the function more than once, and memory freed by a run stays resident:
  // the memory by cell is counted from what the process held when the first run began.
  static const double before = ResidentBytes();
  BoardGame game(side);
  if (!game.session) return state.SkipWithError(game.error.c_str());
  double longest = 0;
  for (int frame = 0; frame < 400; ++frame) {
    const auto start = std::chrono::steady_clock::now();
    game.session->RunFrames(1, 16);
    longest = std::max(
        longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  const double opened = ResidentBytes();
  Offscreen screen(720, 1280);
  screen.SkipUnchangedFrames(true);
  toolkit::UiRoot& root = *toolkit::UiRoot::Inst();
  for (auto _ : state) {
    game.session->RunFrames(1, 16);
    screen.Render(root, 1);
  }
  state.counters["bytes_per_cell"] = (opened - before) / (side * side);
  state.counters["resident_mb"] = opened / 1048576;
  state.counters["open_ms"] = longest;
}
BENCHMARK(BM_BoardRestFrame)->Arg(9)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

}  // namespace
