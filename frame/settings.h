#pragma once

#include <map>
#include <string>
#include <vector>

// The build's settings: account ids, keys and server addresses, read from the text asset
// "settings" (assets/settings.json). An empty address switches its feature off.
struct Settings {
  // A simulated advertising network: the share of loads that get an advert, how long a load takes
  // (seconds of game time) and how it fails: "none", "silent" (never answers), "load_errors"
  // (every load fails) or "show_fails" (every show fails in the middle).
  struct AdNetwork {
    double fillRate = 1;
    double latency = 0.5;
    std::string failure = "none";
  };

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
  std::string packageName;       // this app's package name
  std::string appStoreUrl;       // a store page; "{0}" stands for the package name
  std::string videoChannelUrl;   // the video channel's page; "{0}" stands for the channel handle
  std::string adsPublisherId;
  std::string adsMediationAppKey;
  std::map<std::string, std::vector<std::string>> adUnitIds;  // role -> ids
  AdNetwork primaryAds, secondaryAds;
  std::string leaderboardId;
  std::map<std::string, std::string> achievementIds;  // achievement name -> game-services id

  // The settings of the bound run, read on first use; bad or missing settings are logged and
  // leave every value empty.
  static const Settings& Get();
  static Settings Parse(const std::string& json, std::string* error);
};
