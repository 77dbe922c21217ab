// The browser game: the page's canvas, the browser's sound, the store kept in the page's storage
// (IndexedDB), the assets and fonts packed with the page.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/game.h"
#include "app/web_probe.h"
#include "engine/assets.h"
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
  if (!StartWebWindow(gGame->engine(), screen)) Fail("the browser gave no canvas to draw on");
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
