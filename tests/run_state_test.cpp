// A run's slots belong to that run alone: a look-up the thread remembers never hands out another
// run's slot, nor one the run has destroyed.
#include "engine/run_state.h"

#include <gtest/gtest.h>

#include <new>

namespace {

struct Counter {
  int value = 0;
};

TEST(RunStateSlots, TwoRunsSideBySideKeepTheirOwn) {
  engine::RunState a, b;
  for (int round = 0; round < 2; ++round) {  // the second round asks with both runs remembered once
    {
      engine::RunState::Scope bound(a);
      engine::PerRun<Counter>().value += 1;
    }
    {
      engine::RunState::Scope bound(b);
      engine::PerRun<Counter>().value += 10;
    }
  }
  EXPECT_EQ(a.Get<Counter>().value, 2);
  EXPECT_EQ(b.Get<Counter>().value, 20);
  EXPECT_NE(&a.Get<Counter>(), &b.Get<Counter>());
}

TEST(RunStateSlots, ARunBuiltWhereAnEndedOneLayStartsFromNothing) {
  // The second run lies at the very address of the first: only the epoch tells them apart.
  alignas(engine::RunState) unsigned char storage[sizeof(engine::RunState)];
  auto* first = new (storage) engine::RunState;
  first->Get<Counter>().value = 5;
  EXPECT_EQ(first->Find<Counter>()->value, 5);
  first->~RunState();

  auto* second = new (storage) engine::RunState;
  EXPECT_EQ(second->Find<Counter>(), nullptr);
  EXPECT_EQ(second->Get<Counter>().value, 0);
  second->~RunState();
}

// Destroyed after Later (slots die newest first), it reads Later once more.
int gLaterSeenAtTheEnd = -1;
struct Later {
  int value = 0;
};
struct Earlier {
  ~Earlier() { gLaterSeenAtTheEnd = engine::PerRun<Later>().value; }
};

TEST(RunStateSlots, ASlotAskedForAfterItsDestructionIsMadeAnew) {
  {
    engine::RunState run;
    engine::RunState::Scope bound(run);
    engine::PerRun<Earlier>();
    engine::PerRun<Later>().value = 7;  // remembered by this thread
  }
  EXPECT_EQ(gLaterSeenAtTheEnd, 0);
}

}  // namespace
