#include "platform/web_services.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/url_policy.h"
#include "platform/desktop_engine.h"
#include "platform/desktop_services.h"

namespace {

// navigator.language, as the desktop's locale names are written ("pt_BR").
std::string BrowserLocale() {
  char buffer[64] = {};
  EM_ASM(
      {
        const lang = String(navigator.language || "").replace("-", "_");
        stringToUTF8(lang, $0, $1);
      },
      buffer, static_cast<int>(sizeof buffer));
  return buffer;
}

}  // namespace

void WebPlugin::MeasureCutout() {
  engine::Engine::Inst().PostMessage("main", "GetFitHeight",
                                     std::to_string(w_) + "|" + std::to_string(h_) + "|0");
}

void WebPlugin::SetVibrator(int64_t milliseconds, int amplitude) {
  if (amplitude <= 0 || milliseconds <= 0) return;
  const int ms = static_cast<int>(std::min<int64_t>(milliseconds, 5000));
  EM_ASM(
      {
        if (navigator.vibrate) navigator.vibrate($0);
      },
      ms);
}

bool WebPlugin::OpenUrl(const std::string& url) {
  // The address is checked here as every opener checks it, and handed to the page as data, never
  // as code. The new tab's handle on the game's page is cut before it loads (a tab opened with
  // "noopener" cannot be told from a blocked one: both give null). False when the browser blocked
  // the tab.
  if (engine::UrlRefusal(url)) return false;
  return EM_ASM_INT(
             {
               const tab = window.open(UTF8ToString($0), "_blank");
               if (!tab) return 0;
               tab.opener = null;
               return 1;
             },
             url.c_str()) != 0;
}

void WebPlugin::SetClipboard(std::string_view text) {
  const std::string copy(text);
  EM_ASM(
      {
        if (navigator.clipboard && navigator.clipboard.writeText)
          navigator.clipboard.writeText(UTF8ToString($0)).catch(function(){});
      },
      copy.c_str());
}

void WebPlugin::SetBadge(int number, std::string_view, std::string_view) {
  display_.title = number > 0 ? "Pelmora (" + std::to_string(number) + ")" : "Pelmora";
  EM_ASM({ document.title = UTF8ToString($0); }, display_.title.c_str());
}

std::string WebPlugin::CountryCode() {
  return CountryFromLocale(BrowserLocale());
}

void WebPlugin::RequestOsVersion() {
  // A browser has no system version to give: the badge needs none (BadgeMinVersion is 0).
  engine::Engine::Inst().PostMessage("main", "ResultOsVersion", "0");
}

std::string WebPlugin::NewDeviceId() {
  unsigned char bytes[16];
  EM_ASM(
      {
        const b = new Uint8Array(16);
        crypto.getRandomValues(b);
        HEAPU8.set(b, $0);
      },
      bytes);
  return UuidFromBytes(bytes);
}

int64_t WebPlugin::FreeDiskMegabytes() {
  // The page's share of the disk is not known without waiting on a promise; the stores the game
  // writes are kilobytes, so it reports what browsers give a site at least.
  return 50;
}

bool WebPlugin::NetworkReachable() {
  return EM_ASM_INT({ return navigator.onLine == false ? 0 : 1; }) != 0;
}

std::string WebLanguageKey() {
  return LanguageKeyFromLocale(BrowserLocale());
}

void SyncWebStorage() {
  EM_ASM({
    if (Module.pelmoraSyncing) {
      Module.pelmoraSyncAgain = true;
      return;
    }
    Module.pelmoraSyncing = true;
    const done = function(error) {
      if (error) console.error("pelmora: the store could not be kept: " + error);
      Module.pelmoraSyncing = false;
      if (Module.pelmoraSyncAgain) {
        Module.pelmoraSyncAgain = false;
        _PelmoraSyncStorage();
      }
    };
    FS.syncfs(false, done);
  });
}

extern "C" EMSCRIPTEN_KEEPALIVE void PelmoraSyncStorage() {
  SyncWebStorage();
}
