#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "board/board_view.h"

// The waits of one of the board's collaborators: steps it asks the view to run later, and
// callbacks it hands to animations. Once the collaborator forgets them (the board is cleared), or
// while the board is not live, they do nothing.
//
// The steps are kept in slots of their own, each storing its callable in place, and what is handed
// out is a small handle (the steps' number, slot and ticket) that a `std::function` stores without
// the heap: once the slots have grown to a level's peak, the waits of the level-end bonus and of
// the tools allocate nothing. A handle runs its step at most once, however often it is copied or
// called.
//
// A handle holds its steps weakly, by number: an animation may land after the board that asked
// for it went away (the how-to-play window closed while a spark flew), and the handle then finds
// no steps of that number and does nothing.
class BoardSteps {
 public:
  // `on` is the board's live flag: while it is down, the steps and callbacks do nothing.
  BoardSteps(BoardView& view, const bool& on);
  ~BoardSteps();
  BoardSteps(const BoardSteps&) = delete;
  BoardSteps& operator=(const BoardSteps&) = delete;

  // What `Guard` hands out: runs its step once, if the step is still wanted.
  class Handle {
   public:
    void operator()() const;

   private:
    friend class BoardSteps;
    Handle(uint32_t steps, uint32_t slot, uint32_t ticket) : steps_(steps), slot_(slot), ticket_(ticket) {}
    uint32_t steps_;  // the number of the steps that made it
    uint32_t slot_;
    uint32_t ticket_;
  };

  // `step`, kept so that it runs only for the board it was made for.
  template <class Step>
  Handle Guard(Step step) {
    const uint32_t index = TakeSlot();
    Slot& slot = *slots_[index];
    slot.step.Set(std::move(step));
    return Handle(Id_, index, slot.ticket);
  }
  // Runs `step` `seconds` later.
  template <class Step>
  void After(float seconds, Step step) {
    View_.Later(this, seconds, Guard(std::move(step)));
  }
  // Every step and callback handed out so far does nothing any more.
  void Forget();

  // Steps waiting to run (for tests).
  size_t Waiting() const { return slots_.size() - free_.size(); }

 private:
  // A callable of at most `kBytes`, stored in place.
  class InlineStep {
   public:
    static constexpr size_t kBytes = 48;
    InlineStep() = default;
    InlineStep(const InlineStep&) = delete;
    InlineStep& operator=(const InlineStep&) = delete;
    ~InlineStep() { Reset(); }

    template <class F>
    void Set(F f) {
      static_assert(sizeof(F) <= kBytes && alignof(F) <= alignof(std::max_align_t),
                    "a board step captures more than a slot holds: capture less or raise kBytes");
      Reset();
      ::new (static_cast<void*>(buffer_)) F(std::move(f));
      run_ = [](void* p) { (*static_cast<F*>(p))(); };
      destroy_ = [](void* p) { static_cast<F*>(p)->~F(); };
    }
    void Run() { run_(buffer_); }
    void Reset() {
      if (destroy_) destroy_(buffer_);
      run_ = nullptr;
      destroy_ = nullptr;
    }

   private:
    alignas(std::max_align_t) unsigned char buffer_[kBytes];
    void (*run_)(void*) = nullptr;
    void (*destroy_)(void*) = nullptr;
  };

  struct Slot {
    uint32_t ticket = 0;  // 0 while the slot is free
    bool running = false;
    InlineStep step;
  };

  uint32_t TakeSlot();
  void Release(uint32_t index);
  void Run(uint32_t index, uint32_t ticket);

  BoardView& View_;
  const bool& On_;     // the board is live
  const uint32_t Id_;  // its number among the run's live steps
  // Each slot has an address of its own, so a running step stays put while new slots are added.
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<uint32_t> free_;  // its capacity keeps up with `slots_`
  uint32_t tickets_ = 0;
};

// What a std::function keeps in place rather than on the heap: three words in libc++, two in
// libstdc++ (a handle of a pointer and two 32-bit numbers fits both on 64-bit hosts and libc++'s
// on wasm32).
#if defined(_LIBCPP_VERSION)
inline constexpr size_t kFunctionInPlaceBytes = 3 * sizeof(void*);
#else
inline constexpr size_t kFunctionInPlaceBytes = 2 * sizeof(void*);
#endif
static_assert(std::is_trivially_copyable_v<BoardSteps::Handle> &&
                  sizeof(BoardSteps::Handle) <= kFunctionInPlaceBytes,
              "a std::function stores a handle in place only when it fits its buffer, trivially copied");
