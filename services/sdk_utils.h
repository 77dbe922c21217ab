#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/game_object.h"
#include "services/native_plugin.h"

// The bridge to the phone: one component on "main" that the game reaches through ISDKUtils::inst().
class ISDKUtils : public engine::Component {
 public:
  static ISDKUtils*& inst();  // the bridge of the bound run, or null
  ~ISDKUtils() override;

  bool isInitScreen = false;
  int VersionNum_ = -1;
  std::string PackageName_;

  // The cut-out answer "a|b|inset": the screen set-up runs with the inset.
  void GetFitHeight(std::string_view answer);
  // Sends "GameMain" with the screen's width, height and `fit` once per run.
  void InitScreen(int fit);

  virtual void Init() {}
  virtual void Fit() = 0;
  virtual void SetVibrator(int64_t milliseconds, int amplitude) = 0;
  // Counts a launch (when `opened`) and tells the plugin whether app-open adverts may show.
  virtual void SetAbOpen(bool opened) = 0;

  void OnMessage(std::string_view method, std::string_view arg) override;
};

// The bridge over a NativePlugin the host provides.
class PluginUtils final : public ISDKUtils {
 public:
  explicit PluginUtils(NativePlugin& plugin) : plugin_(plugin) {}
  static constexpr int FreeOpenMax_ = 3;

  void Fit() override { plugin_.MeasureCutout(); }
  void SetVibrator(int64_t milliseconds, int amplitude) override {
    plugin_.SetVibrator(milliseconds, amplitude);
  }
  void SetAbOpen(bool opened) override;

 private:
  NativePlugin& plugin_;
  int FreeOpenNum_ = 0;
};

// Placed on "main" by the scene: adds the bridge, publishes it, measures the screen and, should the
// measure not answer within 0.1 s, sets the screen up without an inset.
class SDKUtils final : public engine::Component {
 public:
  explicit SDKUtils(NativePlugin& plugin) : plugin_(plugin) {}
  void Awake() override;
  void Update() override;

 private:
  NativePlugin& plugin_;
  double fallbackAt_ = 0;
};
