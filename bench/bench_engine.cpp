/*
 * Builds a headless engine on a per-process temporary directory and tears it down again, with
 * frames stepped by a manual clock instead of real time.
 */
#include "bench/bench_engine.h"

#include <unistd.h>

#include "app/game.h"
#include "platform/headless_engine.h"

BenchEngine::BenchEngine(std::filesystem::path assets) {
  engine::RunState::MakeCurrent(&run_);
  dir_ = std::filesystem::temp_directory_path() / ("pelmora-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir_);
  HeadlessOptions options;
  options.assets = std::move(assets);
  options.storeFile = dir_ / "store.db";
  auto log = std::make_unique<engine::Log>();
  log->SetEcho(false);
  // Setup fills in `clock_`, null until here, which Frame dereferences.
  engine_ = std::make_unique<engine::Engine>(HeadlessEngineSetup(options, clock_, std::move(log)));
}

BenchEngine::~BenchEngine() {
  // The engine goes first, while its run is still current and its store directory still exists.
  engine_.reset();
  engine::RunState::MakeCurrent(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void BenchEngine::Frame(double ms) {
  RunHeadlessFrame(*engine_, *clock_, ms);
}

std::vector<std::string> PastLessonsOptions(const std::filesystem::path& store) {
  std::vector<std::string> options{"--store", store.string()};
  // Adds one pair per level, from `DADAD_GUIDE1=int:1` to `DADAD_GUIDE6=int:1`.
  for (int lv = 1; lv <= 6; ++lv)
    options.insert(options.end(), {"--pref", "DADAD_GUIDE" + std::to_string(lv) + "=int:1"});
  return options;
}
