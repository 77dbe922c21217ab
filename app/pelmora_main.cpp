// The desktop game.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/game.h"
#include "platform/desktop_engine.h"

namespace {

std::atomic<bool> gQuit{false};

void OnSignal(int) { gQuit = true; }

void Usage() {
  std::fprintf(stderr, "usage: pelmora [--assets DIR] [--overlay DIR] [--data DIR]\n");
}

}  // namespace

int main(int argc, char** argv) {
  DesktopOptions options;
  options.assets = PELMORA_ASSETS_DIR;
  options.dataDir = DefaultDataDir();
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--assets") && hasValue) options.assets = argv[++i];
    else if (!std::strcmp(argv[i], "--overlay") && hasValue) options.overlay = argv[++i];
    else if (!std::strcmp(argv[i], "--data") && hasValue) options.dataDir = argv[++i];
    else {
      Usage();
      return 2;
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  GameSetup setup;
  setup.engine = DesktopEngineSetup(options);
  setup.analytics = std::make_unique<JsonLinesAnalytics>(options.dataDir / "analytics.jsonl");
  Game game(std::move(setup));

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (!gQuit) {
    const auto now = Clock::now();
    game.engine().Frame(std::chrono::duration<double>(now - last).count());
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  game.engine().Quit();
  return 0;
}
