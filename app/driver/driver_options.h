#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct DriverPref {
  std::string key;
  bool isInt = true;
  int intValue = 0;
  std::string strValue;
};

struct DriverOptions {
  std::filesystem::path assets;
  std::optional<std::filesystem::path> overlay;
  std::filesystem::path store;
  std::vector<DriverPref> prefs;
  uint32_t seed = 1;
  int64_t localNowMs = 0;  // the device's local wall clock at wake
  int utcOffsetSeconds = 0;
  std::string language = "English";
  int screenW = 720, screenH = 1280, screenTop = 0;
  // The advert consent question: "ask" shows the game's dialog; "personalized" and
  // "non-personalized" answer it at once.
  std::string consent = "non-personalized";
  std::string web = "sim";  // "sim": the web command's table answers; "live": the real network
  std::string server;       // the game's own server; empty: the endpoints of the settings
  bool verbose = false;     // routine log lines reach standard error too, not only warnings and errors
  // Every frame is recorded for drawing as a window records it. What a screenshot shows can depend
  // on the frames drawn before it: a picture that scales is drawn from the sizes of it kept while
  // it was drawn, and a window draws every frame where the driver otherwise draws only its
  // screenshots.
  bool drawFrames = false;
};

// The driver's usage: its first line, then every option on a line of its own.
const char* DriverUsage();

// Parses the driver's command-line options; nullopt with `error` set when one is malformed or
// unknown, nullopt with `error` empty when the usage was asked for (--help, -h).
std::optional<DriverOptions> ParseDriverOptions(const std::vector<std::string>& args, std::string& error);
