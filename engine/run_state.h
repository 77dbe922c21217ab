#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Engine;
class RunState;

// A pointer into one run, remembered by one thread for a look-up on the hot path (a slot, a pool).
// It answers only while the run it was taken from still shows the same epoch (RunState::Epoch), so
// it never reaches an object that has been destroyed, nor the state of another run.
template <class T>
struct RunMemo {
  uint64_t epoch = 0;  // 0 is no run's epoch
  T* value = nullptr;
};

namespace run_state_detail {
// The run bound on this thread. It sits in the header so that every per-run look-up reads it
// inline: the bus and the pools ask for it on every send.
inline thread_local RunState* current = nullptr;
// The last slot of each kind this thread looked up, in whichever run.
template <class T>
inline thread_local RunMemo<T> lastSlot{};
}  // namespace run_state_detail

// The state of one run of the game: everything that lives from the game's wake until it ends (the
// pools, the bus, the loaded tables and packages, the level being played, the screen parameters...)
// sits in one slot per kind of this object, instead of in statics. A run is current on a thread
// while it is bound; code reaches its run's state through PerRun<T>(). Destroying the run
// destroys every slot, newest first, so a game leaves nothing behind, and two runs (two games) can
// live in one process side by side, each bound while it works.
class RunState {
 public:
  RunState() = default;
  ~RunState();
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  // The slot of kind T, default-constructed on first use. The thread remembers the last slot of
  // each kind it was given, so asking again for the same run's slot is one number compare.
  template <class T>
  T& Get() {
    const RunMemo<T>& last = run_state_detail::lastSlot<T>;
    if (last.epoch == epoch_) [[likely]]
      return *last.value;
    return Slot<T>();
  }

  // The slot of kind T when it was ever used, otherwise null.
  template <class T>
  T* Find() const {
    const RunMemo<T>& last = run_state_detail::lastSlot<T>;
    if (last.epoch == epoch_) [[likely]]
      return last.value;
    const size_t id = SlotId<T>();
    if (id >= slots_.size() || !slots_[id]) return nullptr;
    T* value = &static_cast<Holder<T>*>(slots_[id].get())->value;
    run_state_detail::lastSlot<T> = {epoch_, value};
    return value;
  }

  // A number no other run and no earlier state of this run has had. It changes whenever per-run
  // objects are destroyed while the run lives on, which makes every RunMemo of the run miss.
  uint64_t Epoch() const { return epoch_; }
  // Starts a new epoch: to be called before destroying per-run objects that a RunMemo may hold.
  void NewEpoch() { epoch_ = NextEpoch(); }

  // The engine of this run, set while it exists.
  Engine* engine = nullptr;

  // The run bound on this thread, or null.
  static RunState* Current() { return run_state_detail::current; }
  // Makes `run` (or none) the current run of this thread until another is made current.
  static void MakeCurrent(RunState* run) { run_state_detail::current = run; }

  // Binds a run for a scope and restores the previous one after.
  class Scope {
   public:
    explicit Scope(RunState& run) : previous_(Current()) { MakeCurrent(&run); }
    ~Scope() { MakeCurrent(previous_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    RunState* previous_;
  };

 private:
  struct SlotBase {
    virtual ~SlotBase() = default;
  };
  template <class T>
  struct Holder final : SlotBase {
    T value;
  };

  // Finds or creates the slot of kind T and remembers it, out of the look-up's way.
  template <class T>
  [[gnu::noinline]] T& Slot() {
    const size_t id = SlotId<T>();
    if (id >= slots_.size()) slots_.resize(id + 1);
    if (!slots_[id]) {
      slots_[id] = std::make_unique<Holder<T>>();
      created_.push_back(id);
    }
    T& value = static_cast<Holder<T>*>(slots_[id].get())->value;
    run_state_detail::lastSlot<T> = {epoch_, &value};
    return value;
  }

  static uint64_t NextEpoch();

  // One number per kind for the whole process: a property of the program, not of a run.
  static size_t NextSlotId();
  template <class T>
  static size_t SlotId() {
    static const size_t id = NextSlotId();
    return id;
  }

  uint64_t epoch_ = NextEpoch();
  std::vector<std::unique_ptr<SlotBase>> slots_;
  std::vector<size_t> created_;  // slot ids in order of creation
};

// The current run's state of kind T. Using per-run state with no run bound is a programming error.
template <class T>
T& PerRun() {
  RunState* run = RunState::Current();
  assert(run && "no game run is bound on this thread");
  return run->Get<T>();
}

// The one object of kind T of the bound run (the bus, the clock, a manager with a single
// instance), or null: the object sets it while it lives. Not owned.
template <class T>
struct RunInstance {
  T* object = nullptr;
};

template <class T>
T*& InstanceOf() {
  return PerRun<RunInstance<T>>().object;
}

// As InstanceOf, but null without asking for a slot when no run is bound or the kind never had one.
template <class T>
T* FindInstanceOf() {
  RunState* run = RunState::Current();
  RunInstance<T>* slot = run ? run->Find<RunInstance<T>>() : nullptr;
  return slot ? slot->object : nullptr;
}

}  // namespace engine
