#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/driver/command_line.h"
#include "app/game.h"
#include "engine/clock.h"

class RecordingAudio;
class HeadlessPlugin;
namespace toolkit {
class UiObject;
}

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
};

// Parses the driver's command-line options; nullopt with `error` set when one is malformed.
std::optional<DriverOptions> ParseDriverOptions(const std::vector<std::string>& args, std::string& error);

using Json = nlohmann::ordered_json;

// The whole game under remote control: one command in, one JSON answer out.
class DriverSession {
 public:
  // Throws engine::AssetsError for an assets folder without the game's data and
  // engine::StoreOpenError for a store file that can be neither opened nor created.
  explicit DriverSession(DriverOptions options);
  ~DriverSession();

  Json Handle(const std::string& line);
  bool quitRequested() const { return quit_; }

  // For tools in this process (benchmarks, players): the running engine, and frames as `frames`.
  engine::Engine& engine() { return game_->engine(); }
  void RunFrames(int64_t count, double ms) { Frames(count, ms); }

 private:
  void Launch();
  void Frames(int64_t count, double ms);
  Json Run(const std::vector<Token>& args);

  Json CmdFrames(const std::vector<Token>& args);
  Json CmdWait(const std::vector<Token>& args);
  Json CmdClock(const std::vector<Token>& args);
  Json CmdLifecycle(const std::vector<Token>& args);
  Json CmdRelaunch(const std::vector<Token>& args);
  Json CmdSend(const std::vector<Token>& args);
  Json CmdStore(const std::vector<Token>& args);
  Json CmdApp(const std::vector<Token>& args);
  Json CmdPlayed(const std::vector<Token>& args);
  Json CmdWindows(const std::vector<Token>& args);
  Json CmdUi(const std::vector<Token>& args);
  Json CmdTap(const std::vector<Token>& args);
  Json CmdTouch(const std::vector<Token>& args);
  Json CmdKey(const std::vector<Token>& args);
  Json CmdScreenshot(const std::vector<Token>& args);
  Json CmdDrag(const std::vector<Token>& args);
  Json CmdLevel(const std::vector<Token>& args);

  // The object a path names ("/", "/Window/child/[3]//name"), or null with `error` set.
  toolkit::UiObject* Resolve(const std::string& path, std::string& error);
  void Touch(int phase, float x, float y);

  Json TimeAnswer();

  DriverOptions options_;
  int64_t utcMs_;  // the wall clock carried across relaunches
  std::unique_ptr<Game> game_;
  engine::ManualClock* clock_ = nullptr;
  RecordingAudio* audio_ = nullptr;   // owned by the game's engine
  HeadlessPlugin* plugin_ = nullptr;  // owned by the game
  Json logs_ = Json::array();
  Json events_ = Json::array();
  bool quit_ = false;
};

Json Refused(std::string_view error);
