#include "board/board_steps.h"

#include <unordered_map>

#include "engine/run_state.h"

namespace {

// The run's live steps by number. Numbers are never reused within a run, so a handle of steps
// that are gone cannot reach others made later.
struct LiveSteps {
  std::unordered_map<uint32_t, BoardSteps*> byId;
  uint32_t last = 0;
};

LiveSteps& Live() {
  return engine::PerRun<LiveSteps>();
}

}  // namespace

BoardSteps::BoardSteps(BoardView& view, const bool& on) : View_(view), On_(on), Id_(++Live().last) {
  Live().byId.emplace(Id_, this);
}

BoardSteps::~BoardSteps() {
  Live().byId.erase(Id_);
  View_.Cancel(this);
}

void BoardSteps::Handle::operator()() const {
  const LiveSteps& live = Live();
  auto it = live.byId.find(steps_);
  if (it != live.byId.end()) it->second->Run(slot_, ticket_);
}

uint32_t BoardSteps::TakeSlot() {
  if (++tickets_ == 0) tickets_ = 1;  // 0 marks a free slot
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(std::make_unique<Slot>());
    free_.reserve(slots_.size());
  }
  slots_[index]->ticket = tickets_;
  return index;
}

void BoardSteps::Release(uint32_t index) {
  Slot& slot = *slots_[index];
  slot.step.Reset();
  slot.ticket = 0;
  free_.push_back(index);
}

void BoardSteps::Run(uint32_t index, uint32_t ticket) {
  if (index >= slots_.size()) return;
  Slot& slot = *slots_[index];
  if (slot.ticket != ticket || slot.running) return;  // forgotten, already run, or running now
  if (!On_) {
    Release(index);
    return;
  }
  slot.running = true;
  slot.step.Run();
  slot.running = false;
  Release(index);
}

void BoardSteps::Forget() {
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = *slots_[i];
    // A running step is released by its `Run` when it returns.
    if (slot.ticket != 0 && !slot.running) Release(i);
  }
  View_.Cancel(this);
}
