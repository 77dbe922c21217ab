#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/game_object.h"
#include "frame/mgr.h"
#include "frame/msg_handler.h"

// One day's launch record, as the launch log receives it.
struct LogUnit {
  std::string device_id;
  int launches = 0;
  std::string update_time;  // "yyyy-MM-dd" in UTC+8
  std::string app_key;
  int channel = 0;
  std::string country;
  std::string version;

  // A record for today: no launches yet, the device's country and the app's version.
  static LogUnit Today(std::string deviceId, std::string appKey);
  // The seven fields joined by "|", each percent-encoded so that no field can end the query it
  // travels in or add one of its own.
  std::string ToString() const;
  std::string ToJson() const;
  // Nullopt when `json` is no record.
  static std::optional<LogUnit> FromJson(std::string_view json);
};

// The launch log: one record per calendar day, sent at every launch and at every return to the app
// after more than 20 s away (QlLogLogin). A launch without a device id sends and stores nothing.
class LogMgr final : public MsgHandlerBase, public IMgr {
 public:
  static constexpr const char* Key_ = "LogMgr.Key";
  void InitMgr() override;

 private:
  IMsgResult* OnLogin(IMsg* msg);
  void Send(const LogUnit& unit) const;

  std::string appKey_;
};

// Sends QlLogLogin when the app gets the focus back after more than 20 s of real time away.
class LogUpdate final : public engine::Component {
 public:
  static constexpr double Away_ = 20;
  void OnApplicationFocus(bool hasFocus) override;

 private:
  double t_ = 0;
};
