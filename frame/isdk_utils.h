#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/game_object.h"

// The bridge to the phone: one component on "main" that the game reaches through ISDKUtils::inst().
// The windows call it; the services provide it over the platform's NativePlugin (services/sdk_utils.h).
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
