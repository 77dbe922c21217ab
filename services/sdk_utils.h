#pragma once

#include <cstdint>
#include <string>

#include "engine/game_object.h"
#include "engine/native_plugin.h"
#include "engine/web.h"
#include "frame/isdk_utils.h"

// The bridge over a NativePlugin the host provides: what the phone's plugin does, on this machine.
// Store pages, the video channel, e-mail and web pages go to the system's opener as one checked
// address; the package name and the analytics key come from the settings; the device id is made
// once at random and kept in the store; app-open adverts come from the advertising SDKs
// (services/ad_sdk.h).
class PluginUtils final : public ISDKUtils {
 public:
  explicit PluginUtils(NativePlugin& plugin) : plugin_(plugin) {}
  static constexpr int FreeOpenMax_ = 3;
  static constexpr const char* DeviceIdKey_ = "DeviceID";

  void Fit() override { plugin_.MeasureCutout(); }
  void GetPackageName() override;
  std::string GetPkgName() override;
  void GetOSVersion() override { plugin_.RequestOsVersion(); }
  std::string GetCountryCode() override { return plugin_.CountryCode(); }
  std::string GetDeviceID() override;
  std::string RequestSign() override;
  int64_t GetFreeDiskSpace() override { return plugin_.FreeDiskMegabytes(); }
  bool CheckAppInstalled(std::string_view package) override { return plugin_.AppInstalled(package); }
  std::string PersistentDataPath() override { return plugin_.DataFolder(); }
  void JumpAppStore() override;
  void JumpAppStoreUrl(std::string_view url) override { OpenURL(url); }
  void JumpYoutubeURL(std::string_view id) override;
  void SendEmail(std::string_view address, std::string_view title, std::string_view content,
                 std::string_view error) override;
  void Clipboard(std::string_view title, std::string_view text) override;
  void SetVibrator(int64_t milliseconds, int amplitude) override {
    plugin_.SetVibrator(milliseconds, amplitude);
  }
  void SetApplicationBrightnessTo(float value) override { plugin_.SetBrightness(value); }
  void SetBadger(int num) override;
  void SetAbOpen(bool opened) override;
  void ShowOpenAd() override;
  void ReLoadOpenAds() override;
  bool IsOpenAdAvailable() override;
  void OpenURL(std::string_view url) override;
  bool NetworkReachable() override { return plugin_.NetworkReachable(); }

  int FreeOpenNum_ = 0;  // launches counted
  int RedNum_ = 0;       // the last badge number sent

 private:
  bool Open(std::string_view url);
  NativePlugin& plugin_;
};

// Placed on "main" by the scene: adds the bridge, publishes it, measures the screen and, should the
// measure not answer within 0.1 s, sets the screen up without an inset. It asks for the package
// name and the OS version at start.
class SDKUtils final : public engine::Component {
 public:
  explicit SDKUtils(NativePlugin& plugin) : plugin_(plugin) {}
  void Awake() override;
  void Update() override;

 private:
  NativePlugin& plugin_;
  double fallbackAt_ = 0;
  bool started_ = false;
};

using engine::PercentEncode;
// `pattern` with its first "{0}" replaced by `value`.
std::string WithPlaceholder(std::string pattern, std::string_view value);
