#include "engine/run_state.h"

#include <atomic>

namespace engine {

RunState::~RunState() {
  // The slots are destroyed with their run bound, since they may still reach its other state.
  RunState* const before = Current();
  MakeCurrent(this);
  // Newest first: a later slot may hold objects of an earlier one. A slot that is used again while
  // the others are destroyed is made anew and destroyed in turn.
  while (!created_.empty()) {
    const size_t id = created_.back();
    created_.pop_back();
    std::unique_ptr<SlotBase> slot = std::move(slots_[id]);
    NewEpoch();  // no remembered look-up reaches the slot from here on
    slot.reset();
  }
  MakeCurrent(before == this ? nullptr : before);
}

uint64_t RunState::NextEpoch() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

size_t RunState::NextSlotId() {
  static std::atomic<size_t> next{0};
  return next++;
}

}  // namespace engine
