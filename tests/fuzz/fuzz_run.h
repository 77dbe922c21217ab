#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

// A game run for one fuzz input: a run of its own, bound while it lives, with a headless engine on
// a store in memory that reads the shipped assets with a scratch folder laid over them, and a record
// of every error line. Each input gets a fresh one, so that nothing one input leaves behind changes
// how the next reads.
class FuzzRun {
 public:
  FuzzRun();
  ~FuzzRun();
  FuzzRun(const FuzzRun&) = delete;
  FuzzRun& operator=(const FuzzRun&) = delete;

  // The scratch folder of this process laid over the shipped assets: a file here replaces the
  // asset of the same resource path. It lives until the process ends.
  static const std::filesystem::path& Overlay();
  // Writes a file below the overlay, creating its folders.
  static void Write(const std::filesystem::path& relative, std::string_view content);
  // Removes a folder (or file) below the overlay.
  static void Remove(const std::filesystem::path& relative);

  const std::vector<std::string>& errors() const { return errors_; }
  // Whether an error line holds `fragment`.
  bool Logged(std::string_view fragment) const;

 private:
  engine::RunState run_;
  engine::RunState::Scope bind_{run_};
  std::vector<std::string> errors_;
  std::unique_ptr<engine::Engine> engine_;
};

// Ends the process with a message when `holds` is false: a fuzz finding.
void FuzzCheck(bool holds, std::string_view what);
