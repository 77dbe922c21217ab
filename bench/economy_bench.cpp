// A game frame with lives waiting: every frame the lives manager regenerates what is due and every
// open window's lives button redraws its count and the wait for the next life.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/driver/driver_session.h"
#include "bench/alloc_counter.h"

namespace {

namespace fs = std::filesystem;

// The game window with the lives window and the tool offer on top, three lives and a wait running.
void BM_LivesFrameWithThreeWindows(benchmark::State& state) {
  const fs::path store =
      fs::temp_directory_path() / ("pelmora-bench-lives-" + std::to_string(getpid()) + ".db");
  std::string error;
  auto options = ParseDriverOptions(
      {"--store", store.string(), "--pref", "_HeartCount=int:3", "--pref", "_TimeHeart=int:1767269000"},
      error);
  {
    DriverSession session(std::move(*options));
    session.Handle("frames 1");
    session.Handle("wait 2.5");
    session.Handle("send OpenDadadHeart");
    session.Handle("send OpenDadadPropsWnd 5");
    session.Handle("wait 2");
    {
      AllocCounter allocs(state);
      // A whole frame of the game, run as the driver's `frames 1` runs it but without reading a
      // command or writing an answer: the wall clock moves, so the lives manager redraws every
      // button.
      for (auto _ : state) session.RunFrames(1, 16);
    }
  }
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(store.string() + suffix, ec);
}
BENCHMARK(BM_LivesFrameWithThreeWindows)->Unit(benchmark::kMicrosecond);

}  // namespace
