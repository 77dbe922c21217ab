#pragma once

#include <filesystem>
#include <memory>

#include "engine/engine.h"

// A headless engine on a temporary store for one benchmark; assets from the build.
class BenchEngine {
 public:
  explicit BenchEngine(std::filesystem::path assets = PELMORA_ASSETS_DIR);
  ~BenchEngine();
  engine::Engine& eng() { return *engine_; }
  void Frame(double ms);

 private:
  std::filesystem::path dir_;
  std::unique_ptr<engine::Engine> engine_;
  engine::ManualClock* clock_ = nullptr;
};
