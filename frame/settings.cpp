/*
 * Loads the run's settings on the first Get and returns the same object from then on. Get reads
 * the text asset, hands it to Parse, and then lets an address left by SetServer replace the server
 * endpoints through UseServer. The address and the parsed settings sit in one per-run record, so
 * SetServer only has an effect before the first Get. Problems are logged and leave defaults in
 * force, so callers need no error handling.
 */
#include "frame/settings.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/engine.h"

namespace {

// The settings of the bound run, read on first use.
struct LoadedSettings {
  // Null until the first Get; after that the object stays in place, because the parsed values are
  // assigned into it.
  std::unique_ptr<Settings> settings;
  std::string server;
};

std::unique_ptr<Settings>& Current() {
  return engine::PerRun<LoadedSettings>().settings;
}

}  // namespace

// Parsing is all or nothing: the first bad value throws, and the catch returns fresh defaults
// rather than a half-filled result. The error text is written only on failure, and the pointer may
// be null.
Settings Settings::Parse(const std::string& text, std::string* error) {
  Settings s;
  try {
    const nlohmann::json j = nlohmann::json::parse(text);
    // Any other JSON value would read as settings that are all empty, with nothing to say why.
    if (!j.is_object()) throw std::invalid_argument("the settings are not a JSON object");
    // A missing key keeps the field's default, but a value that is not a string, null included,
    // throws and so rejects the whole text.
    auto str = [&](const char* key, std::string& out) {
      if (j.contains(key)) out = j.at(key).get<std::string>();
    };
    str("data_marker", s.dataMarker);
    str("support_email", s.supportEmail);
    str("privacy_url", s.privacyUrl);
    str("launch_log_url", s.launchLogUrl);
    str("error_log_url", s.errorLogUrl);
    str("store_page_host", s.storePageHost);
    str("analytics_app_key", s.analyticsAppKey);
    str("analytics_channel", s.analyticsChannel);
    str("more_game_host", s.moreGameHost);
    str("install_report_url", s.installReportUrl);
    str("analytics_url", s.analyticsUrl);
    str("video_channel", s.videoChannel);
    str("package_name", s.packageName);
    str("app_store_url", s.appStoreUrl);
    str("video_channel_url", s.videoChannelUrl);
    str("ads_publisher_id", s.adsPublisherId);
    str("ads_mediation_app_key", s.adsMediationAppKey);
    str("game_services_url", s.gameServicesUrl);
    str("leaderboard_id", s.leaderboardId);
    if (j.contains("ad_unit_ids"))
      s.adUnitIds = j.at("ad_unit_ids").get<std::map<std::string, std::vector<std::string>>>();
    if (j.contains("ad_networks")) {
      const nlohmann::json& networks = j.at("ad_networks");
      // Each network may give just some of its values: a primary entry with only a latency of 2
      // keeps a fill rate of 1 and the failure "none", and leaves the secondary network at its
      // defaults.
      for (auto [key, out] : {std::pair{"primary", &s.primaryAds}, std::pair{"secondary", &s.secondaryAds}}) {
        if (!networks.contains(key)) continue;
        const nlohmann::json& n = networks.at(key);
        if (n.contains("fill_rate")) out->fillRate = n.at("fill_rate").get<double>();
        if (n.contains("latency")) out->latency = n.at("latency").get<double>();
        if (n.contains("failure")) out->failure = n.at("failure").get<std::string>();
      }
    }
    if (j.contains("achievement_ids"))
      s.achievementIds = j.at("achievement_ids").get<std::map<std::string, std::string>>();
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return Settings{};
  }
  return s;
}

const Settings& Settings::Get() {
  auto& current = Current();
  if (current) return *current;
  // The defaults are stored before the load, so when the asset is missing the error is logged once
  // and later calls return at the top without trying again.
  current = std::make_unique<Settings>();
  auto& log = engine::Engine::Inst().log();
  auto text = engine::Engine::Inst().assets().LoadText("settings");
  if (!text) {
    log.Error("设置文件缺失：settings");
    return *current;
  }
  std::string error;
  *current = Parse(*text, &error);
  if (!error.empty()) log.Error("设置文件有问题：" + error);
  // The override has to follow the parse, whose assignment replaces every field.
  const std::string& server = engine::PerRun<LoadedSettings>().server;
  if (!server.empty()) current->UseServer(server);
  return *current;
}

void Settings::SetServer(std::string base) {
  engine::PerRun<LoadedSettings>().server = std::move(base);
}

void Settings::UseServer(std::string_view base) {
  // Trailing slashes go because the paths below bring their own; moreGameHost gets exactly one
  // back, while storePageHost and gameServicesUrl stay bare.
  std::string root(base);
  while (!root.empty() && root.back() == '/') root.pop_back();
  launchLogUrl = root + "/index.php/api/index/index2?log=";
  errorLogUrl = root + "/index.php/index/Logs?log=";
  storePageHost = root;
  moreGameHost = root + "/";
  installReportUrl = root + "/index.php/api/matrix_game/index?log=";
  analyticsUrl = root + "/analytics/events";
  gameServicesUrl = root;
}
