#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/native_plugin.h"
#include "platform/recording.h"

// Sound output that plays nothing and records what was played: the driver reports it.
class RecordingAudio final : public engine::AudioDevice {
 public:
  engine::AudioClipPtr LoadClip(const std::filesystem::path& file, std::string_view name) override;
  void PlayOneShot(const engine::AudioClipPtr& clip, float volume) override;
  void StopOneShot() override {}
  std::unique_ptr<engine::AudioSource> CreateSource(std::string_view purpose) override;

  // The audible one-shot sounds since the last take, by name (the newest ones, when more were
  // played than the recording keeps).
  Recording<std::string>::Taken TakeSounds();
  // The music source's clip name ("" before any) and volume.
  std::pair<std::string, float> Music() const;

 private:
  Recording<engine::AudioClipPtr> sounds_;  // kept as clips: recording a sound copies no name
  engine::BasicSource* music_ = nullptr;    // owned by the sound manager, which lives for the run
};

// The native side of the headless game: a fixed cut-out inset; vibrations, opened addresses, the
// clipboard, the brightness and the badge are recorded. The addresses it opens are checked as the
// desktop's opener checks them. The device id comes from the driver's seed, the OS version and the
// country are fixed, so that a session replays byte for byte.
class HeadlessPlugin final : public NativePlugin {
 public:
  HeadlessPlugin(int screenWidth, int screenHeight, int inset, uint32_t seed = 1)
      : w_(screenWidth), h_(screenHeight), inset_(inset), seed_(seed) {}
  void MeasureCutout() override;
  void SetVibrator(int64_t milliseconds, int amplitude) override {
    vibrations_.Add({milliseconds, amplitude});
  }
  void SetAdOpen(bool enabled) override { adOpen_ = enabled; }
  bool OpenUrl(const std::string& url) override;
  void SetClipboard(std::string_view text) override { clipboard_ = std::string(text); }
  void SetBrightness(float value) override { brightness_ = value; }
  void SetBadge(int number, std::string_view, std::string_view) override {
    badge_ = number;
    ++badgeCalls_;
  }
  std::string CountryCode() override { return "US"; }
  void RequestOsVersion() override;
  int BadgeMinVersion() const override { return 0; }
  std::string NewDeviceId() override;
  int64_t FreeDiskMegabytes() override { return freeDiskMegabytes; }
  bool NetworkReachable() override { return reachable; }
  bool AppInstalled(std::string_view package) override;
  std::string DataFolder() override { return dataFolder; }

  // What was asked of the device since the last take (the newest, when more than it keeps).
  Recording<std::pair<int64_t, int>>::Taken TakeVibrations() { return vibrations_.Take(); }
  Recording<std::string>::Taken TakeUrls() { return urls_.Take(); }
  bool adOpen() const { return adOpen_; }
  const std::string& clipboard() const { return clipboard_; }
  float brightness() const { return brightness_; }
  int badge() const { return badge_; }
  int badgeCalls() const { return badgeCalls_; }

  int64_t freeDiskMegabytes = 4096;
  bool reachable = true;
  std::string dataFolder;
  const std::vector<std::string>* installed = nullptr;  // the packages installed; not owned

 private:
  int w_, h_, inset_;
  uint32_t seed_;
  int idsMade_ = 0;
  Recording<std::pair<int64_t, int>> vibrations_;
  Recording<std::string> urls_;
  std::string clipboard_;
  float brightness_ = -1;
  int badge_ = 0, badgeCalls_ = 0;
  bool adOpen_ = false;
};
