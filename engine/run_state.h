#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Engine;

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

  // The slot of kind T, default-constructed on first use.
  template <class T>
  T& Get() {
    const size_t id = SlotId<T>();
    if (id >= slots_.size()) slots_.resize(id + 1);
    if (!slots_[id]) {
      slots_[id] = std::make_unique<Holder<T>>();
      created_.push_back(id);
    }
    return static_cast<Holder<T>*>(slots_[id].get())->value;
  }

  // The slot of kind T when it was ever used, otherwise null.
  template <class T>
  T* Find() const {
    const size_t id = SlotId<T>();
    return id < slots_.size() && slots_[id] ? &static_cast<Holder<T>*>(slots_[id].get())->value : nullptr;
  }

  // The engine of this run, set while it exists.
  Engine* engine = nullptr;

  // The run bound on this thread, or null.
  static RunState* Current();
  // Makes `run` (or none) the current run of this thread until another is made current.
  static void MakeCurrent(RunState* run);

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
  struct Slot {
    virtual ~Slot() = default;
  };
  template <class T>
  struct Holder final : Slot {
    T value;
  };

  // One number per kind for the whole process: a property of the program, not of a run.
  static size_t NextSlotId();
  template <class T>
  static size_t SlotId() {
    static const size_t id = NextSlotId();
    return id;
  }

  std::vector<std::unique_ptr<Slot>> slots_;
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
