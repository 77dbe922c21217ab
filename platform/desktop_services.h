#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/native_plugin.h"
#include "platform/desktop_window.h"
#include "platform/url_opener.h"

// Sound through SDL_mixer: one-shot effects on their own channels, decoded when they first play;
// the music streamed from its file; other looping sources (the looping effect) on reserved
// channels.
class SdlMixerAudio final : public engine::AudioDevice {
 public:
  // Opens the sound device. What the sound libraries say meanwhile (SDL's log and error, and the
  // lines ALSA or PulseAudio write straight to standard error, as they do on a machine without a
  // sound device) is kept in notes() instead of reaching the terminal.
  SdlMixerAudio();
  ~SdlMixerAudio() override;
  bool ok() const { return ok_; }
  const std::string& notes() const { return notes_; }

  engine::AudioClipPtr LoadClip(const std::filesystem::path& file, std::string_view name) override;
  void PlayOneShot(const engine::AudioClipPtr& clip, float volume) override;
  void StopOneShot() override;
  std::unique_ptr<engine::AudioSource> CreateSource(std::string_view purpose) override;

 private:
  bool ok_ = false;
  std::string notes_;
  bool musicTaken_ = false;  // the mixer streams one music at a time
  int nextReserved_ = 0;
};

// SDL_mixer's sound, or null (said once in the log, as a warning) where there is no sound device: the
// game then runs silent.
std::unique_ptr<engine::AudioDevice> OpenSound(engine::Log& log);

// The desktop's native side: no cut-out; vibrations go to the first game controller that rumbles;
// addresses go to the desktop's opener; the clipboard is SDL's; the brightness dims the window
// with an overlay and the badge number stands in its title (both through `display`); the country
// comes from the locale, the OS version from the kernel's release; free space is the data
// folder's.
class DesktopPlugin final : public NativePlugin {
 public:
  DesktopPlugin(int screenWidth, int screenHeight, DesktopDisplay& display, std::filesystem::path dataDir)
      : w_(screenWidth), h_(screenHeight), display_(display), dataDir_(std::move(dataDir)) {}
  ~DesktopPlugin() override;
  void MeasureCutout() override;
  void SetVibrator(int64_t milliseconds, int amplitude) override;
  void SetAdOpen(bool) override {}
  bool OpenUrl(const std::string& url) override { return opener_.Open(url); }
  void SetClipboard(std::string_view text) override;
  void SetBrightness(float value) override { display_.brightness = value; }
  void SetBadge(int number, std::string_view, std::string_view) override;
  std::string CountryCode() override;
  void RequestOsVersion() override;
  int BadgeMinVersion() const override { return 0; }  // the window title always shows it
  std::string NewDeviceId() override;
  int64_t FreeDiskMegabytes() override;
  bool NetworkReachable() override { return true; }
  // An app counts as installed when a desktop entry named after its package ("<package>.desktop")
  // is in one of the XDG applications folders ($XDG_DATA_HOME and $XDG_DATA_DIRS).
  bool AppInstalled(std::string_view package) override;
  std::string DataFolder() override { return dataDir_.string(); }

 private:
  int w_, h_;
  DesktopDisplay& display_;
  std::filesystem::path dataDir_;
  UrlOpener opener_;
  void* controller_ = nullptr;  // SDL_GameController*
};

// Whether `package` names an app as a reverse domain name ("com.example.app"): letters, digits,
// "_" and dots between them; nothing that could step out of a folder.
bool IsAppPackage(std::string_view package);
// Whether "<package>.desktop" is in the applications folder of one of the XDG data folders
// (`dataHome`, then each of the colon-separated `dataDirs`).
bool DesktopEntryExists(std::string_view package, const std::string& dataHome, const std::string& dataDirs);

// The country of a locale name such as "de_DE.UTF-8" ("DE"), or "" when it names none.
std::string CountryFromLocale(std::string_view locale);
// A random version-4 UUID from `bytes` (16 random bytes).
std::string UuidFromBytes(const unsigned char (&bytes)[16]);
