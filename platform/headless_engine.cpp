/*
 * Builds an engine setup around a hand-driven clock and steps that clock together with the engine,
 * so time in a run comes from the caller.
 */
#include "platform/headless_engine.h"

#include "engine/sqlite_store.h"

engine::EngineSetup HeadlessEngineSetup(const HeadlessOptions& options, engine::ManualClock*& clock,
                                        std::unique_ptr<engine::Log> log) {
  engine::EngineSetup setup;
  setup.log = log ? std::move(log) : std::make_unique<engine::Log>();
  auto manual = std::make_unique<engine::ManualClock>(options.utcMs, options.utcOffsetSeconds);
  // Taken before the move below, which leaves manual null.
  clock = manual.get();
  setup.clock = std::move(manual);
  // The log must be set by now, since the store is handed its raw pointer.
  setup.store = std::make_unique<engine::SqliteStore>(options.storeFile, setup.log.get());
  setup.assets = std::make_unique<engine::Assets>(options.assets, options.overlay);
  setup.seed = options.seed;
  setup.info.language = options.language;
  setup.info.deviceModel = "headless";
  setup.info.deviceName = "headless";
  return setup;
}

void RunHeadlessFrame(engine::Engine& engine, engine::ManualClock& clock, double ms) {
  clock.AdvanceMs(ms);
  engine.Frame(ms / 1000.0);
}
