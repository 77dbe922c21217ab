#pragma once

#include <memory>

#include "engine/engine.h"
#include "engine/native_plugin.h"
#include "engine/run_state.h"
#include "engine/web.h"
#include "frame/mgr_root.h"
#include "services/analytics_sdk.h"
#include "toolkit/canvas.h"
#include "toolkit/text_engine.h"

// What a host gives the game: the engine's parts and the outside services. The screen goes in
// the engine's screen size (set by the host).
struct GameSetup {
  engine::EngineSetup engine;
  std::unique_ptr<AnalyticsSdk> analytics;
  std::unique_ptr<NativePlugin> plugin;
  std::unique_ptr<engine::WebClient> web;  // none: every web request fails as offline
  std::string server;                      // the game's own server; empty: the settings' endpoints
  std::unique_ptr<toolkit::TextEngine> text;
  std::unique_ptr<toolkit::ImageDecoder> images;
  int screenWidth = 720;
  int screenHeight = 1280;
};

// The managers of the game in creation order.
ManagerTable GameManagerTable();

// Throws engine::AssetsError unless `assets` holds the game's data (its settings, the first level
// and the game window's package). A host checks before it opens the store or a window, so that a
// wrong assets folder stops the start with a clear message; a folder that has these but lacks
// other files is bad data, logged while the game runs.
void RequireGameAssets(const engine::Assets& assets);

// One run of the game: its own state (pools, bus, managers, windows, the level, the loaded data),
// the engine with the main object awake, and the outside services. Destroying it is the process
// being killed: whatever the game had not written to the store is lost, and nothing of the run is
// left behind. Several games can live in one process; each binds its run on the thread while it
// works.
class Game {
 public:
  // The new game's run is current on this thread afterwards.
  explicit Game(GameSetup setup);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  engine::Engine& engine() { return *engine_; }
  engine::RunState& run() { return run_; }
  // Makes this game's run the current one of the thread: for a host that reaches into the game
  // between frames (frames and notifications bind it by themselves).
  void MakeCurrent() { engine::RunState::MakeCurrent(&run_); }

 private:
  // The services outlive the run, the run outlives its engine. The web goes last: requests still
  // in flight end without calling back into a game that is gone.
  std::unique_ptr<engine::WebClient> web_;
  std::unique_ptr<AnalyticsSdk> analytics_;
  std::unique_ptr<NativePlugin> plugin_;
  std::unique_ptr<toolkit::TextEngine> text_;
  std::unique_ptr<toolkit::ImageDecoder> images_;
  engine::RunState run_;
  std::unique_ptr<engine::Engine> engine_;
};
