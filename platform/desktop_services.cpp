#include "platform/desktop_services.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/engine.h"

namespace {

constexpr int kChannels = 16;
constexpr int kReserved = 2;  // channels kept for the looping sources

class MixerClip final : public engine::AudioClip {
 public:
  MixerClip(std::string name, std::filesystem::path file, Mix_Chunk* chunk)
      : AudioClip(std::move(name), std::move(file)), chunk(chunk) {}
  ~MixerClip() override { Mix_FreeChunk(chunk); }
  Mix_Chunk* chunk;
};

int ToMixVolume(float v) {
  return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME);
}

// A looping or single source on a reserved channel.
class MixerSource final : public engine::BasicSource {
 public:
  explicit MixerSource(int channel) : channel_(channel) {}
  ~MixerSource() override { Mix_HaltChannel(channel_); }
  void SetVolume(float volume) override {
    BasicSource::SetVolume(volume);
    Mix_Volume(channel_, ToMixVolume(volume));
  }
  void Play() override {
    BasicSource::Play();
    Mix_HaltChannel(channel_);
    auto* clip = dynamic_cast<MixerClip*>(clip_.get());
    if (!clip) return;  // no clip: silent
    Mix_Volume(channel_, ToMixVolume(volume_));
    Mix_PlayChannel(channel_, clip->chunk, loop_ ? -1 : 0);
  }
  void Stop() override {
    BasicSource::Stop();
    Mix_HaltChannel(channel_);
  }

 private:
  int channel_;
};

}  // namespace

SdlMixerAudio::SdlMixerAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return;
  Mix_AllocateChannels(kChannels);
  Mix_ReserveChannels(kReserved);
  ok_ = true;
}

SdlMixerAudio::~SdlMixerAudio() {
  if (ok_) Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

engine::AudioClipPtr SdlMixerAudio::LoadClip(const std::filesystem::path& file, std::string_view name) {
  if (!ok_) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
  if (!chunk) return nullptr;
  return std::make_shared<MixerClip>(std::string(name), file, chunk);
}

void SdlMixerAudio::PlayOneShot(const engine::AudioClipPtr& clip, float volume) {
  auto* c = dynamic_cast<MixerClip*>(clip.get());
  if (!ok_ || !c || volume <= 0) return;
  const int channel = Mix_PlayChannel(-1, c->chunk, 0);
  if (channel >= 0) Mix_Volume(channel, ToMixVolume(volume));
}

void SdlMixerAudio::StopOneShot() {
  if (!ok_) return;
  for (int ch = kReserved; ch < kChannels; ++ch) Mix_HaltChannel(ch);
}

std::unique_ptr<engine::AudioSource> SdlMixerAudio::CreateSource(std::string_view) {
  if (!ok_ || nextReserved_ >= kReserved) return std::make_unique<engine::BasicSource>();
  return std::make_unique<MixerSource>(nextReserved_++);
}

DesktopPlugin::~DesktopPlugin() {
  if (controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
}

void DesktopPlugin::MeasureCutout() {
  engine::Engine::Inst().PostMessage("main", "GetFitHeight",
                                     std::to_string(w_) + "|" + std::to_string(h_) + "|0");
}

void DesktopPlugin::SetVibrator(int64_t milliseconds, int amplitude) {
  if (!controller_) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
      if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
  }
  if (!controller_) return;  // no rumble device connected
  const auto strength = static_cast<Uint16>(std::clamp(amplitude, 0, 255) * 257);
  SDL_GameControllerRumble(static_cast<SDL_GameController*>(controller_), strength, strength,
                           static_cast<Uint32>(std::max<int64_t>(0, milliseconds)));
}
