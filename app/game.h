#pragma once

#include <memory>

#include "engine/engine.h"
#include "frame/mgr_root.h"
#include "services/analytics_sdk.h"
#include "services/native_plugin.h"
#include "toolkit/canvas.h"
#include "toolkit/text_engine.h"

// What a host gives the game: the engine's parts and the outside services. The screen goes in
// the engine's screen size (set by the host).
struct GameSetup {
  engine::EngineSetup engine;
  std::unique_ptr<AnalyticsSdk> analytics;
  std::unique_ptr<NativePlugin> plugin;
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

// Clears the state that lives in statics beside the scene's objects (pools, loaded tables, the
// current language, settings, screen parameters, UI packages): the end of a run, or the start of a
// test.
void ResetGameState();

// One run of the game: the engine with the main object awake. Destroying it is the process being
// killed: whatever the game had not written to the store is lost.
class Game {
 public:
  explicit Game(GameSetup setup);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  engine::Engine& engine() { return *engine_; }

 private:
  std::unique_ptr<AnalyticsSdk> analytics_;
  std::unique_ptr<NativePlugin> plugin_;
  std::unique_ptr<toolkit::TextEngine> text_;
  std::unique_ptr<toolkit::ImageDecoder> images_;
  std::unique_ptr<engine::Engine> engine_;
};
