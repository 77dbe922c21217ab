#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/game_object.h"

// The bridge to the phone: one component on "main" that the game reaches through ISDKUtils::inst().
// The windows call it; the services provide it over the platform's NativePlugin (services/sdk_utils.h).
// Some operations answer at once; the others answer later by a named message to "main"
// ("GetFitHeight", "LoadPkgName", "ResultOsVersion"), which OnMessage turns into the calls below.
class ISDKUtils : public engine::Component {
 public:
  static ISDKUtils*& inst();  // the bridge of the bound run, or null
  ~ISDKUtils() override;

  bool isInitScreen = false;
  int VersionNum_ = -1;  // the OS version the plugin answered; -1 until known
  std::string PackageName_;

  // The cut-out answer "a|b|inset": the screen set-up runs with the inset.
  void GetFitHeight(std::string_view answer);
  // Sends "GameMain" with the screen's width, height and `fit` once per run.
  void InitScreen(int fit);
  // The plugin's answers to GetPackageName and GetOSVersion. A version that is not a number
  // leaves VersionNum_ as it was.
  void LoadPkgName(std::string_view key) { PackageName_ = std::string(key); }
  void ResultOsVersion(std::string_view version);

  virtual void Init() {}
  virtual void Fit() = 0;
  // Asks for the package name; the answer comes as LoadPkgName.
  virtual void GetPackageName() = 0;
  virtual std::string GetPkgName() = 0;
  // Asks for the OS version; the answer comes as ResultOsVersion.
  virtual void GetOSVersion() = 0;
  virtual std::string GetCountryCode() = 0;
  // Up to three candidate ids separated by "|": the first non-empty one of the first two is the
  // device's, else the third.
  virtual std::string GetDeviceID() = 0;
  // Three fields joined by "|": the second the analytics app key, the third the channel.
  virtual std::string RequestSign() = 0;
  // Free storage in megabytes.
  virtual int64_t GetFreeDiskSpace() = 0;
  virtual bool CheckAppInstalled(std::string_view package) = 0;
  // The folder where the app keeps files of its own (the cross-promotion icons).
  virtual std::string PersistentDataPath() = 0;
  // This app's store page, another app's store page, the maker's video channel.
  virtual void JumpAppStore() = 0;
  virtual void JumpAppStoreUrl(std::string_view url) = 0;
  virtual void JumpYoutubeURL(std::string_view id) = 0;
  // Opens an e-mail to `address`; `error` is shown when there is no way to write one.
  virtual void SendEmail(std::string_view address, std::string_view title, std::string_view content,
                         std::string_view error) = 0;
  virtual void Clipboard(std::string_view title, std::string_view text) = 0;
  virtual void SetVibrator(int64_t milliseconds, int amplitude) = 0;
  // 0 to 1; -1 returns to the system's brightness.
  virtual void SetApplicationBrightnessTo(float value) = 0;
  virtual void SetBadger(int num) = 0;
  // Counts a launch (when `opened`) and tells the plugin whether app-open adverts may show.
  virtual void SetAbOpen(bool opened) = 0;
  virtual void ShowOpenAd() = 0;
  virtual void ReLoadOpenAds() = 0;
  virtual bool IsOpenAdAvailable() = 0;
  // Opens a web page, an e-mail or a store page through the system; an address of another scheme,
  // with a control character or a leading dash is refused and logged.
  virtual void OpenURL(std::string_view url) = 0;
  // Whether the device reports a network it can reach.
  virtual bool NetworkReachable() = 0;
  virtual void ShareSuccess(std::string_view) {}
  virtual void ShareCancel(std::string_view) {}

  void OnMessage(std::string_view method, std::string_view arg) override;
};

// Field `index` (from 0) of one of the bridge's answers "a|b|c"; empty when it has fewer fields.
std::string BarField(std::string_view text, int index);
// The device id from the bridge's "a|b|c": the first field when not empty, else the second, else
// the third.
std::string PickDeviceId(std::string_view answer);
