#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/engine.h"

// The desktop engine: the host's clock and time zone, a seed from the clock, the store in the
// user's data folder and the language of the desktop session.
struct DesktopOptions {
  std::filesystem::path assets;
  std::optional<std::filesystem::path> overlay;
  std::filesystem::path dataDir;  // where the store and the analytics file live
  bool verbose = false;           // routine log lines reach standard error too
};

// $XDG_DATA_HOME/pelmora, or ~/.local/share/pelmora.
std::filesystem::path DefaultDataDir();

// The language key of a locale name such as "de_DE.UTF-8" or "zh_TW"; "English" when unknown.
std::string LanguageKeyFromLocale(std::string_view locale);

engine::EngineSetup DesktopEngineSetup(const DesktopOptions& options);
