#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"

// The game run this test runs in: current from the test's start, until a game of the test's own
// makes its run current (and leaves none current when it ends).
engine::RunState& TestRun();

// A folder of its own for one test, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  // Writes a file below the folder, creating its parent folders.
  void Write(const std::string& relative, std::string_view content) const;

 private:
  std::filesystem::path path_;
};

// A headless engine on a fresh store, with an assets folder of the test's own (empty until the test
// writes assets into it) and a record of every log line.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  // Starts the engine; call after writing the assets the test needs.
  void StartEngine(int64_t utcMs = 1767268800000 /* 2026-01-01T12:00:00Z */, int utcOffsetSeconds = 0,
                   std::string language = "English");
  void StopEngine();
  // One frame of `ms` milliseconds: game time and the wall clock advance together.
  void Frame(double ms = 16);

  void WriteAsset(const std::string& resourceFile, std::string_view content) {
    assets.Write(resourceFile, content);
  }
  bool Logged(std::string_view fragment) const;

  engine::Engine& eng() { return *engine_; }
  engine::ManualClock& clock() { return *clock_; }
  std::filesystem::path storeFile() const { return dir.path() / "store.db"; }

  // When set before StartEngine, wraps the engine's store (to watch what reaches it).
  std::function<std::unique_ptr<engine::KeyValueStore>(std::unique_ptr<engine::KeyValueStore>)> wrapStore;

  TempDir dir;
  TempDir assets;
  std::filesystem::path assetsRoot;  // when set, the engine reads these assets instead
  std::vector<std::pair<engine::LogType, std::string>> logs;

 private:
  std::unique_ptr<engine::Engine> engine_;
  engine::ManualClock* clock_ = nullptr;
};
