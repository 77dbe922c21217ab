/*
 * Stands in for sound and the device's native side without playing or opening anything. Played
 * clips and accepted links are recorded for the caller to collect, while device questions are
 * answered at once by messages posted to the engine or by values worked out from the options.
 */
#include "platform/headless_services.h"

#include <cstdio>

#include "engine/engine.h"
#include "engine/url_policy.h"

engine::AudioClipPtr RecordingAudio::LoadClip(const std::filesystem::path& file, std::string_view name) {
  std::error_code ec;
  // With the error code, a failed file lookup gives null instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  return std::make_shared<engine::AudioClip>(std::string(name), file);
}

void RecordingAudio::PlayOneShot(const engine::AudioClipPtr& clip, float volume) {
  if (clip && volume > 0) sounds_.Add(clip);
}

std::unique_ptr<engine::AudioSource> RecordingAudio::CreateSource(std::string_view purpose) {
  auto source = std::make_unique<engine::BasicSource>();
  // The caller owns the source and must keep it alive while Music() may read it; a later music
  // source replaces this one.
  if (purpose == "music") music_ = source.get();
  return source;
}

Recording<std::string>::Taken RecordingAudio::TakeSounds() {
  Recording<engine::AudioClipPtr>::Taken clips = sounds_.Take();
  Recording<std::string>::Taken names;
  names.entries.reserve(clips.entries.size());
  for (const auto& clip : clips.entries) names.entries.push_back(clip->name());
  names.dropped = clips.dropped;
  return names;
}

std::pair<std::string, float> RecordingAudio::Music() const {
  // With no clip playing the name is empty, but an existing source still reports its volume.
  if (!music_ || !music_->clip() || !music_->playing()) return {"", music_ ? music_->volume() : 0.0f};
  return {music_->clip()->name(), music_->volume()};
}

void HeadlessPlugin::MeasureCutout() {
  // The numbers travel as one string: 720, 1280 and 40 become 720|1280|40.
  engine::Engine::Inst().PostMessage(
      "main", "GetFitHeight", std::to_string(w_) + "|" + std::to_string(h_) + "|" + std::to_string(inset_));
}

bool HeadlessPlugin::OpenUrl(const std::string& url) {
  // A refused link is not recorded.
  if (engine::UrlRefusal(url)) return false;
  urls_.Add(url);
  return true;
}

void HeadlessPlugin::RequestOsVersion() {
  engine::Engine::Inst().PostMessage("main", "ResultOsVersion", "14");
}

std::string HeadlessPlugin::NewDeviceId() {
  // splitmix64 over the seed and the number of ids made: a fixed id for fixed options.
  uint64_t z = (uint64_t{seed_} << 32) + static_cast<uint64_t>(++idsMade_) * 0x9E3779B97F4A7C15ull;
  char out[40];
  uint64_t words[2];
  for (uint64_t& w : words) {
    z += 0x9E3779B97F4A7C15ull;
    uint64_t x = z;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    w = x ^ (x >> 31);
  }
  // Zero padding keeps the id at 32 hex digits even when a word is small.
  std::snprintf(out, sizeof out, "%016llx%016llx", static_cast<unsigned long long>(words[0]),
                static_cast<unsigned long long>(words[1]));
  return out;
}

bool HeadlessPlugin::AppInstalled(std::string_view package) {
  if (!installed) return false;
  for (const std::string& p : *installed)
    if (p == package) return true;
  return false;
}
