// The level-end bonus in the game window: a win with moves left turns them into blasters that fire
// one by one and then all together, every effect playing (bursts, blast lines, sparks, banner,
// fireworks). Time and heap allocations per frame from the winning path to the board at rest.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/driver/driver_session.h"
#include "bench/alloc_counter.h"
#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "frame/msg_handler.h"

namespace {

namespace fs = std::filesystem;

// A 6 x 6 level won by its first path (cells 0, 1, 2), with 19 moves left to convert.
constexpr const char* kLevel =
    "mode 0\nsize 6/6\nlimit 0/20\ncolor x 4\nstar 100/200/300\nother 3\n"
    "10,1 10,1 10,1 10,2 10,3 10,4\n"
    "10,0 10,0 10,0 10,0 10,0 10,0\n10,0 10,0 10,0 10,0 10,0 10,0\n10,0 10,0 10,0 10,0 10,0 10,0\n"
    "10,0 10,0 10,0 10,0 10,0 10,0\n10,0 10,0 10,0 10,0 10,0 10,0\n";

// Notes when the bonus has ended: the win window is asked for.
class BonusEnd : public MsgHandlerBase {
 public:
  BonusEnd() {
    Listen(MsgID::OpenDadadOverWnd, [this](IMsg*) -> IMsgResult* {
      ended = true;
      return nullptr;
    });
  }
  bool ended = false;
};

void BM_WinVolleyFrame(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("pelmora-bench-volley-" + std::to_string(getpid()));
  fs::create_directories(dir / "overlay" / "cfg" / "dadad_levels");
  std::ofstream(dir / "overlay" / "cfg" / "dadad_levels" / "1") << kLevel;
  std::string error;
  auto session = std::make_unique<DriverSession>(*ParseDriverOptions(
      {"--store", (dir / "store.db").string(), "--overlay", (dir / "overlay").string()}, error));
  session->Handle("frames 1");
  session->Handle("wait 2.5");
  // One win and its whole bonus: 12 s of 16 ms frames covers the conversion and the volley.
  constexpr int kFrames = 750;
  auto win = [&] {
    session->Handle("store set _DADAD_LEVEL int 1");  // the win before made level 2 current
    session->Handle("send DadadRestart");
    session->Handle("wait 3");  // the goal intro, then the level starts
    session->Handle("drag 0 1 2");
  };
  for (int round = 0; round < 8; ++round) {  // the pools grow to their peak
    win();
    session->RunFrames(kFrames, 16);
  }
  // Counted up to the frame that asks for the win window, whose opening is the next step of the
  // level's road and not part of the bonus.
  int64_t frames = 0, made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    win();
    state.ResumeTiming();
    BonusEnd end;
    for (int k = 0; k < kFrames; ++k) {
      const int64_t before = gHeapAllocations.load();
      session->RunFrames(1, 16);
      if (end.ended) break;
      made += gHeapAllocations.load() - before;
      ++frames;
    }
    session->RunFrames(60, 16);
  }
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(frames),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(made) / static_cast<double>(frames) : 0;
  session.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_WinVolleyFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
