/*
 * Builds an isolated engine for one fuzz input and keeps the scratch folder that feeds it. A
 * target puts its input there with Write, then makes a FuzzRun, whose engine reads the assets
 * through that folder and whose error lines gather in errors_. The folder is shared by all runs of
 * the process, so a file stays until it is overwritten or removed.
 */
#include "tests/fuzz/fuzz_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/memory_store.h"

namespace {

// The overlay folder, removed when the process ends normally. It is in memory where the machine
// has /dev/shm: a file rewritten on disk for every input would make the disk the bottleneck.
struct ScratchFolder {
  ScratchFolder() {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
    path = base / ("pelmora-fuzz-" + std::to_string(::getpid()));
    // A process that was killed leaves its folder behind, and a later one may get the same id, so
    // old files are cleared first.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

}  // namespace

FuzzRun::FuzzRun() {
  engine::EngineSetup setup;
  setup.log = std::make_unique<engine::Log>();
  setup.log->SetEcho(false);
  // Subscribed before the engine is made, so errors during its construction are kept too. errors_
  // is declared before engine_ and therefore outlives it.
  setup.log->Subscribe([this](engine::LogType type, std::string_view message, std::string_view) {
    if (type == engine::LogType::Error) errors_.emplace_back(message);
  });
  setup.clock = std::make_unique<engine::ManualClock>(1767268800000 /* 2026-01-01T12:00:00Z */, 0);
  setup.store = std::make_unique<engine::MemoryStore>();
  setup.assets = std::make_unique<engine::Assets>(PELMORA_ASSETS_DIR, Overlay());
  engine_ = std::make_unique<engine::Engine>(std::move(setup));
}

FuzzRun::~FuzzRun() = default;

const std::filesystem::path& FuzzRun::Overlay() {
  static const ScratchFolder folder;
  return folder.path;
}

void FuzzRun::Write(const std::filesystem::path& relative, std::string_view content) {
  const std::filesystem::path file = Overlay() / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  FuzzCheck(static_cast<bool>(out), "the scratch folder takes a file");
}

void FuzzRun::Remove(const std::filesystem::path& relative) {
  std::error_code ec;
  std::filesystem::remove_all(Overlay() / relative, ec);
}

bool FuzzRun::Logged(std::string_view fragment) const {
  for (const std::string& line : errors_)
    if (line.find(fragment) != std::string::npos) return true;
  return false;
}

void FuzzCheck(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  // Aborting skips static destructors, so the scratch folder remains after a failed check.
  std::abort();
}
