#pragma once

#include <memory>

#include "engine/engine.h"
#include "frame/mgr_root.h"
#include "services/analytics_sdk.h"

// What a host gives the game: the engine's parts, the outside services and the screen that the
// platform reports once the game is awake.
struct GameSetup {
  engine::EngineSetup engine;
  std::unique_ptr<AnalyticsSdk> analytics;
  int screenWidth = 720;
  int screenHeight = 1280;
  int screenTop = 0;  // the top inset (notch) in pixels
};

// The managers of the game in creation order.
ManagerTable GameManagerTable();

// Clears the state that lives in statics beside the scene's objects (pools, loaded tables, the
// current language, settings, screen parameters): the end of a run, or the start of a test.
void ResetGameState();

// One run of the game: the engine with the main object awake. Destroying it is the process being
// killed: whatever the game had not written to the store is lost, and every piece of state that
// lives beside the objects is cleared for the next run.
class Game {
 public:
  explicit Game(GameSetup setup);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  engine::Engine& engine() { return *engine_; }

 private:
  std::unique_ptr<AnalyticsSdk> analytics_;
  std::unique_ptr<engine::Engine> engine_;
};
