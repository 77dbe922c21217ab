/*
 * Registers the shared UI package, then seeds the engine's random generator from the local clock.
 */
#include "frame/utils_mgr.h"

#include <cstdint>

#include "engine/engine.h"
#include "toolkit/ui_package.h"

uint32_t UtilsMgr::SeedFromLocalMs(int64_t localMs) {
  constexpr int64_t kMsFromYearOneTo1970 = 62135596800000;
  // One millisecond is 10000 ticks; keeping the low 32 bits makes the seed wrap about every 429
  // seconds.
  const uint64_t ticks = static_cast<uint64_t>(localMs + kMsFromYearOneTo1970) * 10000u;
  return static_cast<uint32_t>(ticks);
}

void UtilsMgr::InitMgr() {
  toolkit::UiPackage::AddPackage("UI/UtilsPkg");  // shared widgets: the occluder, the tip, flying icons
  engine::Engine& e = engine::Engine::Inst();
  e.random().InitState(SeedFromLocalMs(e.clock().LocalNowMs()));
}
