/*
 * Gives the tests their surroundings: temporary folders, a fresh RunState around each test, and an
 * engine without a display whose clock moves only as the test asks. The run is set up by a
 * GoogleTest listener that registers itself before main. In an EngineTest, StartEngine must come
 * before Frame, and log messages collect in logs, where Logged searches them.
 */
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
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// Missing parent folders are made, so the path may be nested; an existing file is overwritten.
// Binary mode keeps the bytes as given.
void TempDir::Write(const std::string& relative, std::string_view content) const {
  const auto file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << content;
}

namespace {

// Every test runs in a game run of its own, current from its start to its end, so that nothing a
// test leaves in the run's state reaches the next one.
engine::RunState* gTestRun = nullptr;

class RunPerTest final : public ::testing::EmptyTestEventListener {
 public:
  // GoogleTest calls this before it constructs the fixture and calls OnTestEnd after destroying
  // it, so the run also covers fixture constructors and destructors.
  void OnTestStart(const ::testing::TestInfo&) override {
    run_ = std::make_unique<engine::RunState>();
    gTestRun = run_.get();
    engine::RunState::MakeCurrent(run_.get());
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    run_.reset();
    gTestRun = nullptr;
    engine::RunState::MakeCurrent(nullptr);
  }

 private:
  std::unique_ptr<engine::RunState> run_;
};

// Initializing this constant is what installs the listener. GoogleTest takes ownership of it, so
// nothing here deletes it.
const bool kRunPerTestInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new RunPerTest);
  return true;
}();

}  // namespace

// Valid only while a test runs: outside one, gTestRun is null.
engine::RunState& TestRun() {
  return *gTestRun;
}

EngineTest::EngineTest() = default;

EngineTest::~EngineTest() {
  // Done in the destructor's body, while the members are still alive, because the log's subscriber
  // writes to logs.
  StopEngine();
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
  // Subscribed before the engine is built, so messages from its construction are caught too. The
  // text is copied because a string_view does not own it.
  log->Subscribe([this](engine::LogType type, std::string_view message, std::string_view) {
    logs.emplace_back(type, std::string(message));
  });
  engine::EngineSetup setup = HeadlessEngineSetup(options, clock_, std::move(log));
  // A test can put its own store around the real one here; it has to happen before the setup is
  // moved into the engine.
  if (wrapStore) setup.store = wrapStore(std::move(setup.store));
  engine_ = std::make_unique<engine::Engine>(std::move(setup));
}

void EngineTest::StopEngine() {
  engine_.reset();
  // The clock is not used past its engine, so the pointer is cleared along with it.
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
