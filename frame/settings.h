#pragma once

#include <map>
#include <string>
#include <vector>

// The build's settings: account ids, keys and server addresses, read from the text asset
// "settings" (assets/settings.json). An empty address switches its feature off.
struct Settings {
  std::string dataMarker;  // seven lower-case letters that mark encoded tables and levels
  std::string supportEmail;
  std::string privacyUrl;
  std::string launchLogUrl;   // the launch record is appended directly after it
  std::string errorLogUrl;    // the error report is appended directly after it
  std::string storePageHost;  // the public app-store web host of the version check
  std::string analyticsAppKey;
  std::string analyticsChannel;
  std::string moreGameHost;      // static file host of the cross-promotion lists and icons
  std::string installReportUrl;  // install reports are appended directly after it
  std::string videoChannel;      // the maker's video channel handle
  std::string adsPublisherId;
  std::string adsMediationAppKey;
  std::map<std::string, std::vector<std::string>> adUnitIds;  // role -> ids
  std::string leaderboardId;
  std::map<std::string, std::string> achievementIds;  // achievement name -> game-services id

  // The settings of the bound run, read on first use; bad or missing settings are logged and
  // leave every value empty.
  static const Settings& Get();
  static Settings Parse(const std::string& json, std::string* error);
};
