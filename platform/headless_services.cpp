#include "platform/headless_services.h"

#include "engine/engine.h"

engine::AudioClipPtr RecordingAudio::LoadClip(const std::filesystem::path& file, std::string_view name) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  return std::make_shared<engine::AudioClip>(std::string(name), file);
}

void RecordingAudio::PlayOneShot(const engine::AudioClipPtr& clip, float volume) {
  if (clip && volume > 0) sounds_.push_back(clip);
}

std::unique_ptr<engine::AudioSource> RecordingAudio::CreateSource(std::string_view purpose) {
  auto source = std::make_unique<engine::BasicSource>();
  if (purpose == "music") music_ = source.get();
  return source;
}

std::vector<std::string> RecordingAudio::TakeSounds() {
  std::vector<std::string> names;
  for (const auto& clip : sounds_) names.push_back(clip->name());
  sounds_.clear();
  return names;
}

std::pair<std::string, float> RecordingAudio::Music() const {
  if (!music_ || !music_->clip() || !music_->playing()) return {"", music_ ? music_->volume() : 0.0f};
  return {music_->clip()->name(), music_->volume()};
}

void HeadlessPlugin::MeasureCutout() {
  engine::Engine::Inst().PostMessage(
      "main", "GetFitHeight", std::to_string(w_) + "|" + std::to_string(h_) + "|" + std::to_string(inset_));
}
