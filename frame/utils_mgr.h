#pragma once

#include <cstdint>

#include "frame/mgr.h"

// Adds the shared UI package "UI/UtilsPkg" and seeds the engine's random generator from the local clock at
// the start of the second stage.
class UtilsMgr final : public IMgr {
 public:
  void InitMgr() override;
  // The seed: local time in 100-ns ticks since 0001-01-01, truncated to 32 bits.
  static uint32_t SeedFromLocalMs(int64_t localMs);
};
