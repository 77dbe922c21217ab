// The desktop game: a real window, real sound, the store in the user's data folder.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/game.h"
#include "engine/assets.h"
#include "engine/sqlite_store.h"
#include "platform/desktop_engine.h"
#include "platform/desktop_services.h"
#include "platform/desktop_window.h"
#include "platform/sdl_image_decoder.h"
#include "platform/sdl_text_engine.h"

namespace {

std::atomic<bool> gStop{false};

void OnSignal(int) {
  gStop = true;
}

void Usage() {
  std::fprintf(stderr,
               "usage: pelmora [--assets DIR] [--overlay DIR] [--data DIR] [--drawing auto|driver|own] "
               "[--report-startup]\n");
}

}  // namespace

int main(int argc, char** argv) {
  const auto startedAt = std::chrono::steady_clock::now();
#ifdef __GLIBC__
  // Pixel buffers (a screen's is megabytes, and a window's canvas lets them go once uploaded) go
  // back to the system when freed: past its first such free, glibc would keep them in its heap.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  DesktopOptions options;
  bool reportStartup = false;
  WindowDrawing drawing = WindowDrawing::Automatic;
  options.assets = PELMORA_ASSETS_DIR;
  options.dataDir = DefaultDataDir();
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--assets") && hasValue)
      options.assets = argv[++i];
    else if (!std::strcmp(argv[i], "--overlay") && hasValue)
      options.overlay = argv[++i];
    else if (!std::strcmp(argv[i], "--data") && hasValue)
      options.dataDir = argv[++i];
    else if (!std::strcmp(argv[i], "--report-startup"))
      reportStartup = true;
    else if (!std::strcmp(argv[i], "--drawing") && hasValue && !std::strcmp(argv[i + 1], "auto"))
      drawing = WindowDrawing::Automatic, ++i;
    else if (!std::strcmp(argv[i], "--drawing") && hasValue && !std::strcmp(argv[i + 1], "driver"))
      drawing = WindowDrawing::Driver, ++i;
    else if (!std::strcmp(argv[i], "--drawing") && hasValue && !std::strcmp(argv[i + 1], "own"))
      drawing = WindowDrawing::Own, ++i;
    else {
      Usage();
      return 2;
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  DesktopDisplay display;
  DesktopWindowOptions screen;
  screen.display = &display;
  screen.startedAt = startedAt;
  screen.reportStartup = reportStartup;
  screen.drawing = drawing;
  GameSetup setup;
  try {
    RequireGameAssets(engine::Assets(options.assets, options.overlay));
    setup.engine = DesktopEngineSetup(options);
  } catch (const engine::AssetsError& e) {
    std::fprintf(stderr, "pelmora: %s; give --assets the game's assets folder\n", e.what());
    return 1;
  } catch (const engine::StoreOpenError& e) {
    std::fprintf(stderr, "pelmora: %s; give --data a folder that can be written\n", e.what());
    return 1;
  }
  setup.engine.audio = OpenSound();
  setup.analytics = std::make_unique<JsonLinesAnalytics>(options.dataDir / "analytics.jsonl");
  setup.plugin =
      std::make_unique<DesktopPlugin>(screen.screenWidth, screen.screenHeight, display, options.dataDir);
  setup.text = std::make_unique<SdlTextEngine>(SdlTextEngine::DefaultFontFiles(), [](std::string_view line) {
    std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(line.size()), line.data());
  });
  setup.images = std::make_unique<SdlImageDecoder>();
  setup.screenWidth = screen.screenWidth;
  setup.screenHeight = screen.screenHeight;
  Game game(std::move(setup));
  const int code = RunDesktopWindow(game.engine(), screen,
                                    [&game] { return gStop.load() || game.engine().quitRequested; });
  game.engine().Quit();  // a normal end: everything reaches the store
  return code;
}
