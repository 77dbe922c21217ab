#pragma once

#include <map>
#include <string>
#include <string_view>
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
  std::string analyticsUrl;      // analytics events are posted here in batches
  std::string videoChannel;      // the maker's video channel handle
  std::string packageName;       // this app's package name
  std::string appStoreUrl;       // a store page; "{0}" stands for the package name
  std::string videoChannelUrl;   // the video channel's page; "{0}" stands for the channel handle
  std::string adsPublisherId;
  std::string adsMediationAppKey;
  std::map<std::string, std::vector<std::string>> adUnitIds;  // role -> ids
  AdNetwork primaryAds, secondaryAds;
  std::string gameServicesUrl;  // base address of the game-services API ("/gs/..."); empty: none
  std::string leaderboardId;
  std::map<std::string, std::string> achievementIds;  // achievement name -> game-services id

  // The settings of the bound run, read on first use; bad or missing settings are logged and
  // leave every value empty.
  static const Settings& Get();
  static Settings Parse(const std::string& json, std::string* error);

  // Points every endpoint of the game's own server at `base` ("http://127.0.0.1:8765"): the
  // launch log, the error log, the store page, the cross-promotion files, the install report, the
  // analytics events and the game services.
  void UseServer(std::string_view base);
  // The base address the bound run's settings take their endpoints from, applied when they are
  // read; a host sets it before the game wakes. Empty keeps the settings file's endpoints.
  static void SetServer(std::string base);
};
