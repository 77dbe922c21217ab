/*
 * Gives access to the bound run's one shared counts record.
 */
#include "frame/more_game_counts.h"

#include "engine/run_state.h"

MoreGameCounts& MoreGameCounts::Get() {
  return engine::PerRun<MoreGameCounts>();
}
