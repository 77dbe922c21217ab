#pragma once

#include <cstdint>
#include <string>

#include "app/driver/driver_commands.h"
#include "app/driver/driver_context.h"
#include "app/driver/driver_options.h"

// The whole game under remote control: one command in, one JSON answer out.
class DriverSession {
 public:
  // Throws engine::AssetsError for an assets folder without the game's data and
  // engine::StoreOpenError for a store file that can be neither opened nor created.
  explicit DriverSession(DriverOptions options);

  Json Handle(const std::string& line);
  bool quitRequested() const { return game_.quitRequested(); }
  // The orderly end of the session, as at `quit`: what the game holds is stored.
  void End() { game_.End(); }

  // For tools in this process (benchmarks, players): the running engine, and frames as `frames`.
  engine::Engine& engine() { return game_.engine(); }
  void RunFrames(int64_t count, double ms) { game_.Frames(count, ms); }

 private:
  DriverContext game_;
  const DriverCommandTable commands_ = DriverCommands();
};
