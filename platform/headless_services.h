#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/native_plugin.h"

// Sound output that plays nothing and records what was played: the driver reports it.
class RecordingAudio final : public engine::AudioDevice {
 public:
  engine::AudioClipPtr LoadClip(const std::filesystem::path& file, std::string_view name) override;
  void PlayOneShot(const engine::AudioClipPtr& clip, float volume) override;
  void StopOneShot() override {}
  std::unique_ptr<engine::AudioSource> CreateSource(std::string_view purpose) override;

  // The audible one-shot sounds since the last take, by name.
  std::vector<std::string> TakeSounds();
  // The music source's clip name ("" before any) and volume.
  std::pair<std::string, float> Music() const;

 private:
  std::vector<engine::AudioClipPtr> sounds_;  // kept as clips: recording a sound copies no name
  engine::BasicSource* music_ = nullptr;      // owned by the sound manager, which lives for the run
};

// The native side of the headless game: a fixed cut-out inset, and vibrations recorded.
class HeadlessPlugin final : public NativePlugin {
 public:
  HeadlessPlugin(int screenWidth, int screenHeight, int inset)
      : w_(screenWidth), h_(screenHeight), inset_(inset) {}
  void MeasureCutout() override;
  void SetVibrator(int64_t milliseconds, int amplitude) override {
    vibrations_.emplace_back(milliseconds, amplitude);
  }
  void SetAdOpen(bool enabled) override { adOpen_ = enabled; }

  std::vector<std::pair<int64_t, int>> TakeVibrations() { return std::exchange(vibrations_, {}); }
  bool adOpen() const { return adOpen_; }

 private:
  int w_, h_, inset_;
  std::vector<std::pair<int64_t, int>> vibrations_;
  bool adOpen_ = false;
};
