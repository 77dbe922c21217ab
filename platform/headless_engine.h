#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/engine.h"

// The deterministic engine: a manual wall clock that moves with game time, a fixed seed, and no
// window. The driver and the tests run the game on it.
struct HeadlessOptions {
  std::filesystem::path assets;
  std::optional<std::filesystem::path> overlay;
  std::filesystem::path storeFile;
  uint32_t seed = 1;
  int64_t utcMs = 0;  // the wall clock when the game wakes
  int utcOffsetSeconds = 0;
  std::string language = "English";
};

// `clock` receives the manual clock that the engine will own.
engine::EngineSetup HeadlessEngineSetup(const HeadlessOptions& options, engine::ManualClock*& clock,
                                        std::unique_ptr<engine::Log> log = nullptr);

// One engine frame of `ms` milliseconds: the wall clock and game time advance together.
void RunHeadlessFrame(engine::Engine& engine, engine::ManualClock& clock, double ms);
