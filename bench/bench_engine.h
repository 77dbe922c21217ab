#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

// A headless engine in a game run of its own (current while it lives) on a temporary store for
// one benchmark; assets from the build.
class BenchEngine {
 public:
  explicit BenchEngine(std::filesystem::path assets = PELMORA_ASSETS_DIR);
  ~BenchEngine();
  engine::Engine& eng() { return *engine_; }
  void Frame(double ms);

 private:
  std::filesystem::path dir_;
  engine::RunState run_;
  std::unique_ptr<engine::Engine> engine_;
  engine::ManualClock* clock_ = nullptr;
};

// The driver options of a game on `store` whose player has passed the lessons of the first six
// levels (their demonstrations would stand over the board).
std::vector<std::string> PastLessonsOptions(const std::filesystem::path& store);
