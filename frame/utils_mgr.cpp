#include "frame/utils_mgr.h"

#include <cstdint>

#include "engine/engine.h"

uint32_t UtilsMgr::SeedFromLocalMs(int64_t localMs) {
  constexpr int64_t kMsFromYearOneTo1970 = 62135596800000;
  const uint64_t ticks = static_cast<uint64_t>(localMs + kMsFromYearOneTo1970) * 10000u;
  return static_cast<uint32_t>(ticks);
}

void UtilsMgr::InitMgr() {
  engine::Engine& e = engine::Engine::Inst();
  e.random().InitState(SeedFromLocalMs(e.clock().LocalNowMs()));
}
