// The browser game: the page's canvas, the browser's sound, the store kept in the page's storage
// (IndexedDB), the assets and fonts packed with the page.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/game.h"
#include "app/web_probe.h"
#include "engine/assets.h"
#include "engine/clock.h"
#include "engine/sqlite_store.h"
#include "engine/synced_store.h"
#include "platform/desktop_engine.h"
#include "platform/desktop_services.h"
#include "platform/sdl_image_decoder.h"
#include "platform/sdl_text_engine.h"
#include "platform/web_services.h"
#include "platform/web_window.h"

namespace {

constexpr const char* kAssets = "/assets";
constexpr const char* kData = "/data";  // the page's lasting storage

// The page's game, kept while the page lives.
DesktopDisplay gDisplay;
std::unique_ptr<Game> gGame;

std::vector<SdlFontFile> WebFontFiles() {
  const std::string f = "/fonts/";
  return {
      {f + "NotoSans-Regular.ttf", f + "NotoSans-Bold.ttf"},
      {f + "NotoSansArabic-Regular.ttf", f + "NotoSansArabic-Bold.ttf"},
      {f + "NotoSansCJK-Regular.ttc", f + "NotoSansCJK-Bold.ttc"},
      {f + "DejaVuSans.ttf", f + "DejaVuSans-Bold.ttf"},
  };
}

// How the page asks to draw: "?drawing=own" for our own drawing; the graphics driver (WebGL)
// otherwise, and our drawing when the browser has no WebGL.
WindowDrawing PageDrawing() {
  const int own =
      EM_ASM_INT({ return new URLSearchParams(location.search).get("drawing") == "own" ? 1 : 0; });
  return own ? WindowDrawing::Own : WindowDrawing::Driver;
}

// A parameter of the page's address ("" when absent).
std::string PageParameter(const char* name) {
  char buffer[64] = {};
  EM_ASM(
      {
        const value = new URLSearchParams(location.search).get(UTF8ToString($0)) || "";
        stringToUTF8(value, $1, $2);
      },
      name, buffer, static_cast<int>(sizeof buffer));
  return buffer;
}

// "?now=YYYY-MM-DDTHH:MM:SS" (with "&seed=N", 1 when absent) plays the page as the driver plays:
// the wall clock (in UTC) starts there and moves only with the game's frames, which run only when
// the page asks for them (`Module._PelmoraFrames`), with the engine's random numbers from the seed.
// The page's tests compare its screens with the driver's this way. Nothing when `now` is absent or
// malformed (the page then runs on the browser's clock).
std::unique_ptr<engine::ManualClock> SteppedClock(uint32_t& seed) {
  const auto now = engine::ParseDateTime(PageParameter("now"));
  if (!now) return nullptr;
  const std::string seedText = PageParameter("seed");
  char* end = nullptr;
  const unsigned long n = seedText.empty() ? 1 : std::strtoul(seedText.c_str(), &end, 10);
  seed = end && *end != 0 ? 1 : static_cast<uint32_t>(n);
  return std::make_unique<engine::ManualClock>(engine::MsFromCivil(*now), 0);
}

void Fail(const std::string& why) {
  std::fprintf(stderr, "pelmora: %s\n", why.c_str());
  EM_ASM(
      {
        if (Module.pelmoraFailed) Module.pelmoraFailed(UTF8ToString($0));
      },
      why.c_str());
}

}  // namespace

// Called by the page once the store's folder holds what the page's storage kept.
extern "C" EMSCRIPTEN_KEEPALIVE void PelmoraStart() {
  DesktopOptions options;
  options.assets = kAssets;
  options.dataDir = kData;
  DesktopWindowOptions screen;
  screen.display = &gDisplay;
  screen.drawing = PageDrawing();
  GameSetup setup;
  try {
    RequireGameAssets(engine::Assets(options.assets, options.overlay));
    setup.engine = DesktopEngineSetup(options);
  } catch (const engine::AssetsError& e) {
    Fail(e.what());
    return;
  } catch (const engine::StoreOpenError& e) {
    Fail(e.what());
    return;
  }
  uint32_t seed = 1;
  engine::ManualClock* stepped = nullptr;
  if (auto clock = SteppedClock(seed)) {
    stepped = clock.get();
    setup.engine.clock = std::move(clock);
    setup.engine.seed = seed;
  }
  setup.engine.store = std::make_unique<engine::SyncedStore>(std::move(setup.engine.store), SyncWebStorage);
  setup.engine.info.language = WebLanguageKey();
  setup.engine.audio = OpenSound(*setup.engine.log);
  setup.analytics = std::make_unique<JsonLinesAnalytics>(options.dataDir / "analytics.jsonl");
  setup.plugin = std::make_unique<WebPlugin>(screen.screenWidth, screen.screenHeight, gDisplay,
                                             options.dataDir.string());
  auto text = std::make_unique<SdlTextEngine>(WebFontFiles(), [](std::string_view line) {
    std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(line.size()), line.data());
  });
  SetProbeGlyphCounter([engine = text.get()](std::string_view s, std::string_view language) {
    return engine->CountMissingGlyphs(s, language);
  });
  setup.text = std::move(text);
  setup.images = std::make_unique<SdlImageDecoder>();
  setup.screenWidth = screen.screenWidth;
  setup.screenHeight = screen.screenHeight;
  gGame = std::make_unique<Game>(std::move(setup));
  if (!StartWebWindow(gGame->engine(), screen, stepped)) Fail("the browser gave no canvas to draw on");
}

int main() {
  // The store's folder lives in the page's IndexedDB: it is read back before the game starts.
  EM_ASM({
    FS.mkdir("/data");
    FS.mount(IDBFS, {}, "/data");
    FS.syncfs(
        true, function(error) {
          if (error) console.error("pelmora: the kept store could not be read: " + error);
          _PelmoraStart();
        });
  });
  return 0;
}
