/*
 * Provides an audio device that makes no sound but still hands out clips and sources, so callers
 * need no special case.
 */
#include "engine/audio.h"

#include <system_error>

namespace engine {
namespace {

class SilentAudio final : public AudioDevice {
 public:
  AudioClipPtr LoadClip(const std::filesystem::path& file, std::string_view name) override {
    std::error_code ec;
    // With the error_code overload a failed lookup gives a null clip instead of an exception.
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    return std::make_shared<AudioClip>(std::string(name), file);
  }
  void PlayOneShot(const AudioClipPtr&, float) override {}
  void StopOneShot() override {}
  std::unique_ptr<AudioSource> CreateSource(std::string_view) override {
    return std::make_unique<BasicSource>();
  }
};

}  // namespace

std::unique_ptr<AudioDevice> MakeSilentAudio() {
  return std::make_unique<SilentAudio>();
}

}  // namespace engine
