/*
 * Counts the launches of each day per device and reports the count to the launch log. InitMgr
 * takes the app key, adds the LogUpdate component and counts the start itself. LogUpdate sends
 * QlLogLogin when the player returns after a long enough absence, and OnLogin counts that as one
 * more launch. The day's LogUnit is kept in the store as JSON and sent as text joined by bars.
 */
#include "services/log_mgr.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "frame/isdk_utils.h"
#include "frame/msg_bus.h"
#include "frame/msg_sender.h"
#include "frame/settings.h"
#include "frame/time_util.h"
#include "services/download_json.h"
#include "services/sdk_utils.h"

LogUnit LogUnit::Today(std::string deviceId, std::string appKey) {
  LogUnit u;
  u.device_id = std::move(deviceId);
  u.app_key = std::move(appKey);
  u.update_time = TimeUtil::GetDate();
  if (ISDKUtils* sdk = ISDKUtils::inst()) u.country = sdk->GetCountryCode();
  u.version = engine::Engine::Inst().info().appVersion;
  return u;
}

std::string LogUnit::ToString() const {
  // Text fields are encoded one by one, so a bar inside a value does not read as a separator.
  return PercentEncode(device_id) + "|" + std::to_string(launches) + "|" + PercentEncode(update_time) + "|" +
         PercentEncode(app_key) + "|" + std::to_string(channel) + "|" + PercentEncode(country) + "|" +
         PercentEncode(version);
}

std::string LogUnit::ToJson() const {
  const nlohmann::ordered_json j = {
      {"device_id", device_id}, {"launches", launches}, {"update_time", update_time}, {"app_key", app_key},
      {"channel", channel},     {"country", country},   {"version", version}};
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<LogUnit> LogUnit::FromJson(std::string_view json) {
  // With exceptions turned off, broken text gives a discarded value, which is not an object.
  const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  LogUnit u;
  try {
    // A missing key takes the default, but one of the wrong type, such as a text for launches,
    // throws and discards the whole record.
    u.device_id = j.value("device_id", "");
    u.launches = j.value("launches", 0);
    u.update_time = j.value("update_time", "");
    u.app_key = j.value("app_key", "");
    u.channel = j.value("channel", 0);
    u.country = j.value("country", "");
    u.version = j.value("version", "");
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  return u;
}

void LogMgr::InitMgr() {
  if (ISDKUtils* sdk = ISDKUtils::inst()) {
    const std::string sign = sdk->RequestSign();
    if (!sign.empty()) appKey_ = BarField(sign, 1);
  }
  engine::GameObject& main = engine::Engine::Inst().mainObject();
  if (!main.GetComponent<LogUpdate>()) main.AddComponent<LogUpdate>();
  Listen(MsgID::QlLogLogin, &LogMgr::OnLogin);
  // Has to come after appKey_ is read, because a new LogUnit copies it. The handler ignores its
  // message, so null will do.
  OnLogin(nullptr);
}

IMsgResult* LogMgr::OnLogin(IMsg*) {
  ISDKUtils* sdk = ISDKUtils::inst();
  const std::string deviceId = sdk ? PickDeviceId(sdk->GetDeviceID()) : std::string();
  // Without a device id the launch is neither counted nor stored.
  if (deviceId.empty()) return nullptr;
  engine::KeyValueStore& store = engine::Engine::Inst().store();
  std::optional<LogUnit> unit;
  if (auto stored = store.GetString(Key_); stored && !stored->empty()) unit = LogUnit::FromJson(*stored);
  if (!unit) unit = LogUnit::Today(deviceId, appKey_);
  // If yesterday's record holds 3 launches, those 3 are sent again, then a new unit is made and
  // today's launch is counted in it.
  if (unit->update_time != TimeUtil::GetDate()) {
    Send(*unit);  // the day's final count, once more
    unit = LogUnit::Today(deviceId, appKey_);
  }
  unit->launches += 1;
  Send(*unit);
  store.SetString(Key_, unit->ToJson());
  return nullptr;
}

void LogMgr::Send(const LogUnit& unit) const {
  const std::string& prefix = Settings::Get().launchLogUrl;
  if (prefix.empty()) return;  // no launch log in this build
  DownloadJson::DownJson(prefix + unit.ToString(), nullptr);
}

void LogUpdate::OnApplicationFocus(bool hasFocus) {
  const double now = engine::Engine::Inst().realtimeSinceStartup();
  if (!hasFocus) {
    t_ = now;
  } else if (now - t_ > Away_) {
    // Restarts the wait, so a second focus event straight after does not count another launch.
    t_ = now;
    if (MsgBus::Inst()) MsgSender::SendNil(MsgID::QlLogLogin);
  }
}
