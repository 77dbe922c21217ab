/*
 * Keeps one AdsFlags for each run, created through engine::PerRun.
 */
#include "frame/ads_flags.h"

#include "engine/run_state.h"

AdsFlags& AdsFlags::Get() {
  return engine::PerRun<AdsFlags>();
}
