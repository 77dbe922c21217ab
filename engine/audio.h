#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A loaded sound. `name` is what the game calls it (the sound table's name).
class AudioClip {
 public:
  AudioClip(std::string name, std::filesystem::path file) : name_(std::move(name)), file_(std::move(file)) {}
  virtual ~AudioClip() = default;
  const std::string& name() const { return name_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::string name_;
  std::filesystem::path file_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

// A player of one clip at a time, looping or not.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void SetClip(AudioClipPtr clip) = 0;
  virtual const AudioClipPtr& clip() const = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual void SetVolume(float volume) = 0;
  virtual float volume() const = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
};

// The sound output of the device.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Null when the file cannot be read as audio.
  virtual AudioClipPtr LoadClip(const std::filesystem::path& file, std::string_view name) = 0;
  // Plays a clip once over whatever else plays; a null clip plays nothing.
  virtual void PlayOneShot(const AudioClipPtr& clip, float volume) = 0;
  virtual void StopOneShot() = 0;
  // `purpose` names the source for the device's own bookkeeping ("music", "loop").
  virtual std::unique_ptr<AudioSource> CreateSource(std::string_view purpose) = 0;
};

// Plays nothing: the device of a machine without sound.
std::unique_ptr<AudioDevice> MakeSilentAudio();

// A source that only remembers what it was told; devices build on it.
class BasicSource : public AudioSource {
 public:
  void SetClip(AudioClipPtr clip) override { clip_ = std::move(clip); }
  const AudioClipPtr& clip() const override { return clip_; }
  void SetLoop(bool loop) override { loop_ = loop; }
  void SetVolume(float volume) override { volume_ = volume; }
  float volume() const override { return volume_; }
  void Play() override { playing_ = true; }
  void Stop() override { playing_ = false; }
  bool playing() const { return playing_; }
  bool loop() const { return loop_; }

 protected:
  AudioClipPtr clip_;
  bool loop_ = false;
  float volume_ = 1;
  bool playing_ = false;
};

}  // namespace engine
