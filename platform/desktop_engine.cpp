/*
 * Builds the engine's parts from the desktop environment and the given options. DesktopEngineSetup
 * makes the log first, because the store is given a pointer to it, and turns the session's locale
 * into a language key; DefaultDataDir offers a folder that a caller can put in the options.
 */
#include "platform/desktop_engine.h"

#include <cstdlib>

#include "engine/sqlite_store.h"

// An empty variable counts as unset. Without either variable the data goes into a folder under the
// working directory.
std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "pelmora";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "pelmora";
  return std::filesystem::current_path() / "pelmora-data";
}

// "pt_BR.UTF-8" is cut to "pt" and gives "Portuguese". The region matters for Chinese alone:
// "zh_TW" is Traditional, a bare "zh" Simplified. "C" and the empty string match nothing and give
// English.
std::string LanguageKeyFromLocale(std::string_view locale) {
  const std::string_view lang = locale.substr(0, locale.find_first_of("_.@"));
  const std::string_view region = locale.find('_') == std::string_view::npos
                                      ? std::string_view{}
                                      : locale.substr(locale.find('_') + 1, 2);
  if (lang == "zh")
    return region == "TW" || region == "HK" || region == "MO" ? "ChineseTraditional" : "ChineseSimplified";
  static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
      {"en", "English"},  {"ru", "Russian"},    {"fr", "French"},     {"es", "Spanish"},
      {"ja", "Japanese"}, {"ar", "Arabic"},     {"ko", "Korean"},     {"pt", "Portuguese"},
      {"de", "German"},   {"id", "Indonesian"}, {"vi", "Vietnamese"}, {"it", "Italian"},
      {"nl", "Dutch"},    {"pl", "Polish"},     {"tr", "Turkish"},    {"th", "Thai"},
  };
  for (auto [code, key] : kKeys)
    if (code == lang) return std::string(key);
  return "English";
}

engine::EngineSetup DesktopEngineSetup(const DesktopOptions& options) {
  engine::EngineSetup setup;
  setup.log = std::make_unique<engine::Log>();
  setup.log->SetVerbose(options.verbose);
  auto clock = std::make_unique<engine::SystemClock>();
  // Takes the low 32 bits of the time, before the clock is moved into the setup.
  setup.seed = static_cast<uint32_t>(clock->UtcNowMs());
  setup.clock = std::move(clock);
  setup.store = std::make_unique<engine::SqliteStore>(options.dataDir / "store.db", setup.log.get());
  setup.assets = std::make_unique<engine::Assets>(options.assets, options.overlay);
  // Follows the POSIX order: LC_ALL overrides LC_MESSAGES, which overrides LANG, and an empty
  // value is passed over.
  const char* locale = std::getenv("LC_ALL");
  if (!locale || !*locale) locale = std::getenv("LC_MESSAGES");
  if (!locale || !*locale) locale = std::getenv("LANG");
  setup.info.language = LanguageKeyFromLocale(locale ? locale : "");
  return setup;
}
