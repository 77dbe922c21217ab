#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/kv_store.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/run_state.h"

namespace engine {

// What the device says about itself.
struct SystemInfo {
  std::string language = "English";  // a language key: "English", "German", "ChineseSimplified", ...
  std::string appVersion = "1.0.0";
  std::string productName = "Pelmora";
  std::string deviceModel = "desktop";
  std::string deviceName = "desktop";
  std::string operatingSystem = "Linux";
  std::string graphicsDevice = "software";
  int screenRefreshRate = 60;
};

enum class Orientation { Portrait, LandscapeLeft };

// What a host hands the engine when it starts it: the log (made first, so that the store can report
// into it), the clock, the store, the resources, the seed and the device description. The engine
// owns them for its lifetime; a missing log is created.
struct EngineSetup {
  std::unique_ptr<Log> log;
  std::unique_ptr<WallClock> clock;
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<Assets> assets;
  std::unique_ptr<AudioDevice> audio;  // silent when missing
  uint32_t seed = 1;
  SystemInfo info;
};

// The game-engine layer: time, the wall clock, the random generator, the persistent store,
// resources, the log and the scene's game objects. A host (desktop or headless) owns one engine
// and drives it frame by frame; game code reaches it through Engine::Inst(). An engine belongs to
// the game run that is bound when it is made; its frames and notifications run with that run bound.
class Engine {
 public:
  explicit Engine(EngineSetup setup);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of the bound run. Exactly one exists while a game runs.
  static Engine& Inst();
  static bool Exists();
  RunState& run() { return *run_; }

  // Game time in seconds (advances only in running frames), the same without time scale, real
  // time since start (advances while paused too), and the duration of the current frame.
  // Time is kept in whole microseconds so that sums of frames stay exact.
  double time() const { return static_cast<double>(timeUs_) / 1e6; }
  double timeMs() const { return static_cast<double>(timeUs_) / 1e3; }
  double unscaledTime() const { return static_cast<double>(unscaledUs_) / 1e6; }
  double realtimeSinceStartup() const { return static_cast<double>(realUs_) / 1e6; }
  double deltaTime() const { return static_cast<double>(deltaUs_) / 1e6; }
  int64_t frameCount() const { return frameCount_; }

  WallClock& clock() { return *clock_; }
  Random& random() { return random_; }
  // The seed the host started the engine with (the generator may have been reseeded since).
  uint32_t seed() const { return seed_; }
  KeyValueStore& store() { return *store_; }
  Assets& assets() { return *assets_; }
  Log& log() { return *log_; }
  Input& input() { return input_; }
  AudioDevice& audio() { return *audio_; }
  const SystemInfo& info() const { return info_; }

  // The scene. The main object "main" exists from construction.
  GameObject& mainObject() { return *objects_.front(); }
  GameObject& CreateObject(std::string name);
  GameObject* FindObject(std::string_view name);

  // A named message for a scene object, delivered on the main thread at the start of the next
  // frame (or at the next DeliverMessages). Safe to call from any thread.
  void PostMessage(std::string object, std::string method, std::string arg);
  void DeliverMessages();

  // Requests the game makes of the device; the host reads them.
  int targetFrameRate = -1;
  bool multiTouchEnabled = true;
  bool neverSleep = false;
  Orientation orientation = Orientation::Portrait;
  // The game asks to end the app (the player confirmed in the exit window): the host stops
  // running frames and ends it the orderly way, as when its window closes.
  bool quitRequested = false;

  // The screen in pixels, as the host reports it.
  int screenWidth = 720;
  int screenHeight = 1280;

  // Driven by the host. A longer frame counts as this long.
  static constexpr double kMaxFrameSeconds = 3600;
  void Frame(double dtSeconds);
  void SetFocus(bool hasFocus);
  void SetPaused(bool paused);
  void Quit();
  bool paused() const { return paused_; }
  // Whether the app has the focus: true from the start until the host reports it lost.
  bool hasFocus() const { return hasFocus_; }

 private:
  struct Posted {
    std::string object, method, arg;
  };

  RunState* run_ = RunState::Current();  // not owned: the game owns its run
  std::unique_ptr<Log> log_;
  std::unique_ptr<WallClock> clock_;
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<AudioDevice> audio_;
  uint32_t seed_;
  Random random_;
  Input input_;
  SystemInfo info_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::mutex postedMutex_;
  std::vector<Posted> posted_;
  std::vector<Posted> delivering_;
  int64_t timeUs_ = 0, unscaledUs_ = 0, realUs_ = 0, deltaUs_ = 0;
  int64_t frameCount_ = 0;
  bool paused_ = false;
  bool hasFocus_ = true;
};

}  // namespace engine
