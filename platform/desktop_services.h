#pragma once

#include "engine/audio.h"
#include "engine/native_plugin.h"

// Sound through SDL_mixer: one-shot effects on their own channels, and one music-like source a
// purpose (the music, the looping effect) on reserved channels.
class SdlMixerAudio final : public engine::AudioDevice {
 public:
  SdlMixerAudio();
  ~SdlMixerAudio() override;
  bool ok() const { return ok_; }

  engine::AudioClipPtr LoadClip(const std::filesystem::path& file, std::string_view name) override;
  void PlayOneShot(const engine::AudioClipPtr& clip, float volume) override;
  void StopOneShot() override;
  std::unique_ptr<engine::AudioSource> CreateSource(std::string_view purpose) override;

 private:
  bool ok_ = false;
  int nextReserved_ = 0;
};

// The desktop's native side: no cut-out; vibrations go to the first game controller that rumbles.
class DesktopPlugin final : public NativePlugin {
 public:
  DesktopPlugin(int screenWidth, int screenHeight) : w_(screenWidth), h_(screenHeight) {}
  ~DesktopPlugin() override;
  void MeasureCutout() override;
  void SetVibrator(int64_t milliseconds, int amplitude) override;
  void SetAdOpen(bool) override {}

 private:
  int w_, h_;
  void* controller_ = nullptr;  // SDL_GameController*
};
