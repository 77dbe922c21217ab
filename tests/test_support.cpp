#include "test_support.h"

#include <fstream>
#include <random>

#include "app/game.h"
#include "platform/headless_engine.h"

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("pelmora-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relative, std::string_view content) const {
  const auto file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << content;
}

EngineTest::EngineTest() {
  ResetGameState();
}

EngineTest::~EngineTest() {
  StopEngine();
  ResetGameState();
}

void EngineTest::StartEngine(int64_t utcMs, int utcOffsetSeconds, std::string language) {
  HeadlessOptions options;
  options.assets = assetsRoot.empty() ? assets.path() : assetsRoot;
  options.storeFile = storeFile();
  options.utcMs = utcMs;
  options.utcOffsetSeconds = utcOffsetSeconds;
  options.language = std::move(language);
  auto log = std::make_unique<engine::Log>();
  log->SetEcho(false);
  log->Subscribe([this](engine::LogType type, std::string_view message, std::string_view) {
    logs.emplace_back(type, std::string(message));
  });
  engine::EngineSetup setup = HeadlessEngineSetup(options, clock_, std::move(log));
  if (wrapStore) setup.store = wrapStore(std::move(setup.store));
  engine_ = std::make_unique<engine::Engine>(std::move(setup));
}

void EngineTest::StopEngine() {
  engine_.reset();
  clock_ = nullptr;
}

void EngineTest::Frame(double ms) {
  RunHeadlessFrame(*engine_, *clock_, ms);
}

bool EngineTest::Logged(std::string_view fragment) const {
  for (const auto& [type, text] : logs)
    if (text.find(fragment) != std::string::npos) return true;
  return false;
}
