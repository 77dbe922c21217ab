#pragma once

#include <cstdint>

#include "engine/game_object.h"
#include "engine/native_plugin.h"
#include "frame/isdk_utils.h"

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
