#pragma once

#include <string>
#include <string_view>

#include "engine/game_object.h"
#include "engine/log.h"

// Turns the engine's errors and exceptions into error reports for the error log, while the running
// build is not older than the latest version the app store shows. Placed on "main".
class LogCollect final : public engine::Component {
 public:
  static constexpr const char* Key_ = "_LastVersion";

  void Awake() override;
  ~LogCollect() override;

  // The version the store page shows: the first "[[["x.y"]]," inside an AF_initDataCallback(...)
  // that mentions ads, as a number; negative when the page shows none.
  static double StoreVersion(std::string_view page);
  // "1.4.2" -> 1.4: the leading "major.minor" of a version as a number, 0 when it starts with none.
  static double VersionNumber(std::string_view version);

  // What the next report would need to differ from; for the tests.
  double lastVersion() const { return lastVersion_; }

 private:
  void OnLog(engine::LogType type, std::string_view message, std::string_view stackTrace);
  void LookUpStoreVersion();

  bool collecting_ = false;
  bool showStackTrace_ = false;
  std::string lastMessage_, lastStackTrace_;
  engine::LogType lastType_ = engine::LogType::Log;
  bool haveLast_ = false;
  double lastVersion_ = 0, currentVersion_ = 0;
  int subscription_ = 0;
};
