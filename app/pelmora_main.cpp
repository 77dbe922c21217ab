// The desktop game: a real window, real sound, the store in the user's data folder.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/game.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/sqlite_store.h"
#include "platform/curl_web.h"
#include "platform/desktop_engine.h"
#include "platform/desktop_services.h"
#include "platform/desktop_window.h"
#include "platform/sdl_image_decoder.h"
#include "platform/sdl_text_engine.h"

namespace {

// Set by the signal handler and polled by the window's stop test in main; atomic because the
// handler can interrupt the program at any point.
std::atomic<bool> gStop{false};

// Only raises the flag. Storing the game from here could interrupt a write halfway, so the orderly
// end is left to main.
void OnSignal(int) {
  gStop = true;
}

// A bad option prints only the text up to the first line break, so the first line must make sense
// alone and the break after it must stay.
const char kUsage[] =
    "usage: pelmora [OPTION]...\n"
    "Plays the game in a desktop window.\n"
    "  --assets DIR            the game's assets folder (default: the build's)\n"
    "  --overlay DIR           a file here replaces the asset of the same path (DIR/cfg/dadad_levels/12)\n"
    "  --data DIR              the folder of the store and the analytics file (default: "
    "$XDG_DATA_HOME/pelmora)\n"
    "  --drawing auto|driver|own  drawn by the graphics driver or by the game's own drawing; auto takes the "
    "driver where there is a graphics device (default auto)\n"
    "  --server URL            the game's own server (http or https): the launch and error logs, analytics\n"
    "                          and cross-promotion go there (default: the endpoints of settings.json)\n"
    "  --report-startup        writes the time to the first frame shown to standard error, once\n"
    "  --verbose               routine log lines on standard error too (warnings and errors always show)\n"
    "  -h, --help              this text\n";

// main fills in the default folders before parsing, so an option on the command line replaces them
// and an absent one leaves them as they are.
struct GameOptions {
  DesktopOptions desktop;
  bool reportStartup = false;
  WindowDrawing drawing = WindowDrawing::Automatic;
  bool help = false;
  std::string server;
};

// Reads the command line into `o`; answers what is wrong with it, or nothing.
std::string ParseOptions(int argc, char** argv, GameOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    // Help ends the parsing at once: a bad option after it goes unnoticed, while one before it has
    // already been reported.
    if (name == "--help" || name == "-h") {
      o.help = true;
      return {};
    }
    if (name == "--report-startup") {
      o.reportStartup = true;
      continue;
    }
    if (name == "--verbose") {
      o.desktop.verbose = true;
      continue;
    }
    // Names are checked before values, so a misspelt option at the end is called unknown, not
    // short of a value. It also leaves --drawing as the only name that can reach the last branches
    // below.
    if (name != "--assets" && name != "--overlay" && name != "--data" && name != "--drawing" &&
        name != "--server")
      return "unknown option " + std::string(name);
    // With `pelmora --data`, argc is 2 and i is 1, so there is no argument left to take.
    if (i + 1 >= argc) return std::string(name) + " needs a value";
    const std::string_view value = argv[++i];
    if (name == "--assets") {
      o.desktop.assets = value;
    } else if (name == "--overlay") {
      o.desktop.overlay = value;
    } else if (name == "--data") {
      o.desktop.dataDir = value;
    } else if (name == "--server") {
      // Only the beginning is tested, in lower case. An empty value is refused too, so an empty
      // `server` means the option was not given.
      if (!value.starts_with("http://") && !value.starts_with("https://"))
        return "--server wants an http or https address";
      o.server = value;
    } else if (value == "auto" || value == "driver" || value == "own") {
      o.drawing = value == "auto"     ? WindowDrawing::Automatic
                  : value == "driver" ? WindowDrawing::Driver
                                      : WindowDrawing::Own;
    } else {
      return "--drawing wants auto, driver or own";
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before anything else, so that the time reported to the first frame includes reading the
  // options and the whole set-up.
  const auto startedAt = std::chrono::steady_clock::now();
#ifdef __GLIBC__
  // Pixel buffers (a screen's is megabytes, and a window's canvas lets them go once uploaded) go
  // back to the system when freed: past its first such free, glibc would keep them in its heap.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  GameOptions parsed;
  parsed.desktop.assets = PELMORA_ASSETS_DIR;
  parsed.desktop.dataDir = DefaultDataDir();
  // A wrong command line ends with 2, a start that fails on the assets or the store with 1;
  // scripts can tell them apart.
  if (const std::string error = ParseOptions(argc, argv, parsed); !error.empty()) {
    const std::string_view usage = kUsage;
    std::fprintf(stderr, "%.*s\npelmora: %s (--help lists the options)\n", static_cast<int>(usage.find('\n')),
                 usage.data(), error.c_str());
    return 2;
  }
  if (parsed.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const DesktopOptions& options = parsed.desktop;
  // Installed before the slow set-up: a Ctrl+C while the game loads is remembered in the flag and
  // seen once the window asks its stop test.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  // Declared before `game`, and so destroyed after it; the window options keep a pointer to it and
  // the plugin is built with it.
  DesktopDisplay display;
  DesktopWindowOptions screen;
  screen.display = &display;
  screen.startedAt = startedAt;
  screen.reportStartup = parsed.reportStartup;
  screen.drawing = parsed.drawing;
  GameSetup setup;
  try {
    // The assets are checked first, so a wrong folder is reported before the engine's set-up is
    // attempted. Both failures leave before the sound is opened.
    RequireGameAssets(engine::Assets(options.assets, options.overlay));
    setup.engine = DesktopEngineSetup(options);
  } catch (const engine::AssetsError& e) {
    std::fprintf(stderr, "pelmora: %s; give --assets the game's assets folder\n", e.what());
    return 1;
  } catch (const engine::StoreOpenError& e) {
    std::fprintf(stderr, "pelmora: %s; give --data a folder that can be written\n", e.what());
    return 1;
  }
  // Needs the log that the engine's set-up has just made, so it cannot move above the try block.
  setup.engine.audio = OpenSound(*setup.engine.log);
  setup.analytics = std::make_unique<JsonLinesAnalytics>(options.dataDir / "analytics.jsonl");
  setup.plugin =
      std::make_unique<DesktopPlugin>(screen.screenWidth, screen.screenHeight, display, options.dataDir);
  // The line is a view that need not end in a zero byte, hence the explicit length in the format.
  setup.text = std::make_unique<SdlTextEngine>(SdlTextEngine::DefaultFontFiles(), [](std::string_view line) {
    std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(line.size()), line.data());
  });
  setup.images = std::make_unique<SdlImageDecoder>();
  setup.web = std::make_unique<CurlWeb>();
  setup.server = parsed.server;
  // The same size the plugin was given above, so the game and the plugin agree on the screen.
  setup.screenWidth = screen.screenWidth;
  setup.screenHeight = screen.screenHeight;
  // Takes over everything in `setup`, which is spent afterwards; each service must be in place by
  // now.
  Game game(std::move(setup));
  // Two things end the window's run: a signal, or the game asking to quit by itself. Both go on to
  // the same orderly end below.
  const int code = RunDesktopWindow(game.engine(), screen,
                                    [&game] { return gStop.load() || game.engine().quitRequested; });
  // Must come before `game` is destroyed: the destructor alone counts as the process being killed
  // and loses what was not yet written. The window's exit code is kept across it.
  game.engine().Quit();  // a normal end: everything reaches the store
  return code;
}
