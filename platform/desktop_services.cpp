/*
 * Provides sound through SDL_mixer and the desktop's answers to the game's native calls. OpenSound
 * opens the device and logs what it said; the resulting SdlMixerAudio loads clips, plays effects
 * on shared channels and hands out sources that each own a reserved channel or the music stream.
 * DesktopPlugin answers some calls directly and others by posting a message to the engine, while
 * the badge goes into the display state it shares with the window. Without a device or a
 * controller the calls do nothing.
 */
#include "platform/desktop_services.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/engine.h"

namespace {

// Channels 0 and 1 are reserved, which leaves 2 to 15 for effects, so 14 can sound at once.
constexpr int kChannels = 16;
constexpr int kReserved = 2;  // channels kept for the looping sources

// Runs `open` with SDL's log lines and whatever is written to standard error (the process's file
// descriptor 2: C libraries below SDL print there directly) gathered instead of shown, and answers
// what was said. Only for the start, before any other thread writes to standard error.
template <class Open>
std::string Gathered(Open open) {
  std::string said;
  SDL_LogOutputFunction previous = nullptr;
  void* previousData = nullptr;
  SDL_LogGetOutputFunction(&previous, &previousData);
  SDL_LogSetOutputFunction(
      [](void* data, int, SDL_LogPriority, const char* message) {
        *static_cast<std::string*>(data) += std::string(message) + "\n";
      },
      &said);
  // Flushes what is already buffered to the real standard error before the descriptor is switched;
  // the flush after `open` likewise puts its last lines into the temporary file.
  std::fflush(stderr);
  FILE* sink = std::tmpfile();
  // Every step may fail: without a temporary file or a spare descriptor `open` still runs, and its
  // direct output simply stays on the terminal.
  const int saved = sink ? dup(STDERR_FILENO) : -1;
  const bool gathering = saved >= 0 && dup2(fileno(sink), STDERR_FILENO) >= 0;
  open();
  std::fflush(stderr);
  if (gathering) dup2(saved, STDERR_FILENO);
  if (saved >= 0) close(saved);
  if (sink) {
    // The writes through descriptor 2 left the shared file position at the end, so reading must
    // start over from the beginning.
    std::rewind(sink);
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, sink)) > 0;) said.append(buf, n);
    std::fclose(sink);
  }
  // The callback writes into the local string `said`, so it must be replaced before this function
  // returns.
  SDL_LogSetOutputFunction(previous, previousData);
  while (!said.empty() && said.back() == '\n') said.pop_back();
  return said;
}

// A sound file, decoded whole the first time it plays as an effect, or streamed from the file
// while it plays as music (never decoded whole).
class MixerClip final : public engine::AudioClip {
 public:
  using AudioClip::AudioClip;
  ~MixerClip() override {
    if (chunk_) Mix_FreeChunk(chunk_);
    if (music_) Mix_FreeMusic(music_);
  }
  // Null when the file cannot be decoded.
  Mix_Chunk* Chunk() {
    // Decodes at the first call and keeps the result. A failure is remembered too, so a broken
    // file is not read again at each play.
    if (!chunk_ && !chunkFailed_) chunkFailed_ = !(chunk_ = Mix_LoadWAV(file().c_str()));
    return chunk_;
  }
  Mix_Music* Music() {
    if (!music_ && !musicFailed_) musicFailed_ = !(music_ = Mix_LoadMUS(file().c_str()));
    return music_;
  }

 private:
  Mix_Chunk* chunk_ = nullptr;
  Mix_Music* music_ = nullptr;
  bool chunkFailed_ = false, musicFailed_ = false;
};

// Maps 0 to 1 onto the mixer's 0 to 128, cutting off the fraction: 0.5 gives 64, and 1.7 is held
// at 128.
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
  // Starts from the beginning, ending whatever the channel was playing. The volume is set before
  // the start so that the first samples already have it.
  void Play() override {
    BasicSource::Play();
    Mix_HaltChannel(channel_);
    auto* clip = dynamic_cast<MixerClip*>(clip_.get());
    if (!clip || !clip->Chunk()) return;  // no clip: silent
    Mix_Volume(channel_, ToMixVolume(volume_));
    // The last argument counts repeats after the first play: 0 plays once, -1 repeats without end.
    Mix_PlayChannel(channel_, clip->Chunk(), loop_ ? -1 : 0);
  }
  void Stop() override {
    BasicSource::Stop();
    Mix_HaltChannel(channel_);
  }

 private:
  int channel_;
};

// The music: streamed from its file through the mixer's one music stream.
class MusicSource final : public engine::BasicSource {
 public:
  ~MusicSource() override { Mix_HaltMusic(); }
  void SetVolume(float volume) override {
    BasicSource::SetVolume(volume);
    Mix_VolumeMusic(ToMixVolume(volume));
  }
  void Play() override {
    BasicSource::Play();
    Mix_HaltMusic();
    auto* clip = dynamic_cast<MixerClip*>(clip_.get());
    if (!clip || !clip->Music()) return;  // no clip: silent
    Mix_VolumeMusic(ToMixVolume(volume_));
    // For music the number counts whole plays, so once is 1 here where a channel takes 0.
    Mix_PlayMusic(clip->Music(), loop_ ? -1 : 1);
  }
  void Stop() override {
    BasicSource::Stop();
    Mix_HaltMusic();
  }
};

}  // namespace

SdlMixerAudio::SdlMixerAudio() {
  std::string error;
  const std::string said = Gathered([&] {
    // Either call failing leaves ok_ false, and SDL's error is copied before other SDL calls can
    // replace it.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
      error = SDL_GetError();
    else
      ok_ = true;
  });
  // The error comes first, followed by what the libraries printed; after a good start only their
  // lines remain, possibly none.
  notes_ = error.empty() ? said : said.empty() ? error : error + "\n" + said;
  if (!ok_) return;
  Mix_AllocateChannels(kChannels);
  // Keeps channels 0 and 1 out of the mixer's own choice, so an effect cannot take over a looping
  // source's channel.
  Mix_ReserveChannels(kReserved);
}

SdlMixerAudio::~SdlMixerAudio() {
  if (ok_) Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

engine::AudioClipPtr SdlMixerAudio::LoadClip(const std::filesystem::path& file, std::string_view name) {
  if (!ok_) return nullptr;
  // Opening the file as a stream reads its header only: a file that is no sound is refused here,
  // and nothing is decoded before it plays.
  Mix_Music* probe = Mix_LoadMUS(file.c_str());
  if (!probe) return nullptr;
  Mix_FreeMusic(probe);
  return std::make_shared<MixerClip>(std::string(name), file);
}

// A clip of another type, a volume of 0 or less and a file that cannot be decoded are passed over
// in silence.
void SdlMixerAudio::PlayOneShot(const engine::AudioClipPtr& clip, float volume) {
  auto* c = dynamic_cast<MixerClip*>(clip.get());
  if (!ok_ || !c || volume <= 0 || !c->Chunk()) return;
  // With -1 the mixer picks a free unreserved channel. The volume can be set only afterwards, when
  // the channel is known; if all are busy the effect is dropped.
  const int channel = Mix_PlayChannel(-1, c->Chunk(), 0);
  if (channel >= 0) Mix_Volume(channel, ToMixVolume(volume));
}

void SdlMixerAudio::StopOneShot() {
  if (!ok_) return;
  // Starts after the reserved channels, so looping sources play on; the music is no channel and is
  // not touched either.
  for (int ch = kReserved; ch < kChannels; ++ch) Mix_HaltChannel(ch);
}

// The first "music" source gets the stream, and later sources get channels 0 and 1 in order, a
// second "music" included. Beyond that, or without a device, the caller gets a plain BasicSource
// and never null.
std::unique_ptr<engine::AudioSource> SdlMixerAudio::CreateSource(std::string_view purpose) {
  if (ok_ && purpose == "music" && !musicTaken_) {
    musicTaken_ = true;
    return std::make_unique<MusicSource>();
  }
  if (!ok_ || nextReserved_ >= kReserved) return std::make_unique<engine::BasicSource>();
  return std::make_unique<MixerSource>(nextReserved_++);
}

std::unique_ptr<engine::AudioDevice> OpenSound(engine::Log& log) {
  auto audio = std::make_unique<SdlMixerAudio>();
  if (!audio->notes().empty()) log.Info("the sound device said: " + audio->notes());
  if (audio->ok()) return audio;
  log.Warning("no sound device: the game runs silent");
  return nullptr;
}

DesktopPlugin::~DesktopPlugin() {
  if (controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
}

// Posts the size and a last field of 0, for example "1280|720|0".
void DesktopPlugin::MeasureCutout() {
  engine::Engine::Inst().PostMessage("main", "GetFitHeight",
                                     std::to_string(w_) + "|" + std::to_string(h_) + "|0");
}

// Looks for a controller at the first vibration and again at each call until one opens; that one
// is then kept until the plugin is destroyed.
void DesktopPlugin::SetVibrator(int64_t milliseconds, int amplitude) {
  if (!controller_) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
      if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
  }
  if (!controller_) return;  // no rumble device connected
  // Spreads 0 to 255 over SDL's 16-bit range: 255 * 257 = 65535. A larger amplitude is held at
  // 255, and a negative duration becomes 0.
  const auto strength = static_cast<Uint16>(std::clamp(amplitude, 0, 255) * 257);
  SDL_GameControllerRumble(static_cast<SDL_GameController*>(controller_), strength, strength,
                           static_cast<Uint32>(std::max<int64_t>(0, milliseconds)));
}

void DesktopPlugin::SetClipboard(std::string_view text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;  // no window, no clipboard
  SDL_SetClipboardText(std::string(text).c_str());
}

// A number such as 3 is appended to the title as "(3)"; 0 or less restores the plain title.
void DesktopPlugin::SetBadge(int number, std::string_view, std::string_view) {
  display_.title = number > 0 ? "Pelmora (" + std::to_string(number) + ")" : "Pelmora";
}

// Reads letters after the underscore up to the first other character and raises them to capitals:
// "pt_br.UTF-8" gives "BR". Only two letters count, so "es_419" and "zh_Hant" give "".
std::string CountryFromLocale(std::string_view locale) {
  // language[_COUNTRY][.codeset][@modifier]
  const size_t bar = locale.find('_');
  if (bar == std::string_view::npos) return "";
  std::string country;
  for (size_t i = bar + 1; i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])); ++i)
    country += static_cast<char>(std::toupper(static_cast<unsigned char>(locale[i])));
  return country.size() == 2 ? country : "";
}

// The first variable with a value decides alone: LC_ALL set to "C" gives "" even when LANG names a
// country.
std::string DesktopPlugin::CountryCode() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return CountryFromLocale(value);
  return "";
}

void DesktopPlugin::RequestOsVersion() {
  // The kernel's release "6.1.0-18-amd64" answers its major number.
  utsname u{};
  std::string version;
  if (uname(&u) == 0)
    for (const char* c = u.release; *c && std::isdigit(static_cast<unsigned char>(*c)); ++c) version += *c;
  // The message is posted even when the release cannot be read, with an empty version, so that the
  // request still gets its answer.
  engine::Engine::Inst().PostMessage("main", "ResultOsVersion", version);
}

// The same bytes give the same text. Six bits are overwritten: with all bytes 0xFF, byte 6 becomes
// 0x4F and byte 8 becomes 0xBF.
std::string UuidFromBytes(const unsigned char (&bytes)[16]) {
  unsigned char b[16];
  std::copy(bytes, bytes + 16, b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4: random
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  // 32 hex digits, 4 hyphens and the closing zero make 37.
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return out;
}

std::string DesktopPlugin::NewDeviceId() {
  std::random_device device;
  unsigned char bytes[16];
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(device() & 0xFF);
  return UuidFromBytes(bytes);
}

// Counts the space open to ordinary users, in whole units of 1024 * 1024 bytes rounded down; 0
// also stands for a folder that cannot be asked.
int64_t DesktopPlugin::FreeDiskMegabytes() {
  std::error_code ec;
  const std::filesystem::space_info space = std::filesystem::space(dataDir_, ec);
  if (ec) return 0;
  return static_cast<int64_t>(space.available / (1024 * 1024));
}

bool IsAppPackage(std::string_view package) {
  if (package.empty() || package.size() > 200 || package.front() == '.' || package.back() == '.')
    return false;
  char previous = 0;
  for (char c : package) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    // A dot passes only after a character that is no dot, so "com..app" is refused, as is anything
    // with a slash.
    if (!word && !(c == '.' && previous != '.')) return false;
    previous = c;
  }
  return true;
}

bool DesktopEntryExists(std::string_view package, const std::string& dataHome, const std::string& dataDirs) {
  // The name becomes part of a file path below, so it is checked before any path is built.
  if (!IsAppPackage(package)) return false;
  const std::string entry = std::string(package) + ".desktop";
  std::vector<std::string> roots;
  if (!dataHome.empty()) roots.push_back(dataHome);
  // Splits at the colons and skips empty parts: "/a::/b" gives "/a" and "/b". An empty list runs
  // the loop once and adds nothing.
  for (size_t start = 0; start <= dataDirs.size();) {
    const size_t colon = dataDirs.find(':', start);
    const std::string dir =
        dataDirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty()) roots.push_back(dir);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  // With an error code, a missing or unreadable folder counts as a miss and the search goes on
  // instead of throwing.
  std::error_code ec;
  for (const std::string& root : roots)
    if (std::filesystem::is_regular_file(std::filesystem::path(root) / "applications" / entry, ec))
      return true;
  return false;
}

// Uses the XDG defaults for unset or empty variables. Without HOME and XDG_DATA_HOME the user's
// folder is left out, and only the system folders are searched.
bool DesktopPlugin::AppInstalled(std::string_view package) {
  const char* home = std::getenv("HOME");
  const char* xdgHome = std::getenv("XDG_DATA_HOME");
  const char* xdgDirs = std::getenv("XDG_DATA_DIRS");
  const std::string dataHome = xdgHome && *xdgHome ? xdgHome
                               : home && *home     ? std::string(home) + "/.local/share"
                                                   : "";
  const std::string dataDirs = xdgDirs && *xdgDirs ? xdgDirs : "/usr/local/share:/usr/share";
  return DesktopEntryExists(package, dataHome, dataDirs);
}
