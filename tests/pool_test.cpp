// Pooled objects are reset and reused, never freed while the run lasts.
#include <gtest/gtest.h>

#include "engine/run_state.h"
#include "frame/msg.h"
#include "test_support.h"

namespace {

// Each test gets a new fixture and a newly started engine. The exact Created_ counts and the
// missing pool checked below rely on the pools being empty at the start.
class PoolTest : public EngineTest {
 protected:
  void SetUp() override { StartEngine(); }
};

TEST_F(PoolTest, GetReturnGetYieldsTheSameClearedObject) {
  MsgInt* a = MsgInt::Create(MsgID::InCome, 5);
  PoolMgr::Return(a);
  // Reading the object after its return is valid because the pool keeps it allocated.
  EXPECT_TRUE(a->Reseted_);
  MsgInt* b = PoolMgr::Get<MsgInt>();
  EXPECT_EQ(a, b);
  EXPECT_FALSE(b->Reseted_);
  EXPECT_EQ(b->Value_, 0);
  EXPECT_EQ(PoolMgr::Instance().Find(typeid(MsgInt))->Created_, 1);
}

// An object that is still out must not be handed to a second caller.
TEST_F(PoolTest, TwoGetsWithoutReturnCreateTwo) {
  MsgInt* a = PoolMgr::Get<MsgInt>();
  MsgInt* b = PoolMgr::Get<MsgInt>();
  EXPECT_NE(a, b);
  EXPECT_EQ(PoolMgr::Instance().Find(typeid(MsgInt))->Created_, 2);
}

TEST_F(PoolTest, ADoubleReturnKeepsOneEntry) {
  MsgString* s = MsgString::Create(MsgID::TextTip, "hello");
  PoolMgr::Return(s);
  PoolMgr::Return(s);
  EXPECT_EQ(PoolMgr::Instance().Find(typeid(MsgString))->freeCount(), 1u);
  // Had the second return queued the object again, these two calls would hand out the same pointer
  // to two owners.
  EXPECT_NE(PoolMgr::Get<MsgString>(), PoolMgr::Get<MsgString>());
}

TEST_F(PoolTest, TheFirstGetOfAKindCreatesItsPool) {
  // Looking a pool up does not create it.
  EXPECT_EQ(PoolMgr::Instance().Find(typeid(MsgInt4)), nullptr);
  PoolMgr::Get<MsgInt4>();
  EXPECT_NE(PoolMgr::Instance().Find(typeid(MsgInt4)), nullptr);
}

TEST_F(PoolTest, ReturningAnObjectNoPoolMadeWarnsAndDropsIt) {
  // This object lives on the stack, so a pool that kept it would later hand out a dangling
  // pointer.
  MsgVec outsider;
  PoolMgr::Return(&outsider);
  EXPECT_TRUE(Logged("pools not have type list MsgVec"));
  EXPECT_FALSE(outsider.Reseted_);
  PoolMgr::Return(nullptr);  // nothing happens
}

TEST_F(PoolTest, AFullFreeQueueDisposesTheSurplus) {
  std::vector<MsgNil*> taken;
  // All 30001 are held at the same time, which forces that many separate objects. The free queue
  // takes 30000, so the last return finds it full.
  for (int i = 0; i < 30001; ++i) taken.push_back(PoolMgr::Get<MsgNil>());
  for (MsgNil* m : taken) PoolMgr::Return(m);
  EXPECT_EQ(PoolMgr::Instance().Find(typeid(MsgNil))->freeCount(), 30000u);
}

TEST_F(PoolTest, CreateFillsEveryPayloadFieldAndResetClearsIt) {
  bool called = false;
  auto* m = MsgCbVec2Img::Create(
      MsgID::PlayLoopBeizer, {1, 2}, {3, 4}, [&] { called = true; }, nullptr, 1.5f, "ui://coin", 6, 1);
  EXPECT_EQ(m->Vec2End_, (Vec2{3, 4}));
  EXPECT_EQ(m->URL_, "ui://coin");
  EXPECT_EQ(m->Num_, 6);
  m->Cb_();
  EXPECT_TRUE(called);
  // The reset also empties the callback, so a waiting object does not hold on to what the callback
  // captured.
  PoolMgr::Return(m);
  EXPECT_FALSE(m->Cb_);
  EXPECT_TRUE(m->URL_.empty());
  EXPECT_EQ(m->Scale_, 0);
}

// Each run has pools of its own, and an object goes back to the pool that made it.
TEST(PoolsOfRuns, StayApart) {
  engine::RunState a, b;
  MsgInt* fromA;
  {
    engine::RunState::Scope bound(a);
    fromA = MsgInt::Create(MsgID::InCome, 1);
  }
  engine::RunState::Scope bound(b);
  MsgInt* fromB = MsgInt::Create(MsgID::InCome, 2);
  EXPECT_NE(fromA, fromB);
  // Had it gone to the bound run's pool, the count below would be 2 instead of 1.
  PoolMgr::Return(fromA);  // returned while the other run is bound
  PoolMgr::Return(fromB);
  EXPECT_EQ(PoolMgr::Instance().Find(typeid(MsgInt))->freeCount(), 1u);
  EXPECT_EQ(PoolMgr::Get<MsgInt>(), fromB);
  // The inner scope makes the first run current again, and its pool holds the object that was
  // returned while it was not bound.
  engine::RunState::Scope again(a);
  EXPECT_EQ(PoolMgr::Instance().Find(typeid(MsgInt))->freeCount(), 1u);
  EXPECT_EQ(PoolMgr::Get<MsgInt>(), fromA);
}

TEST(PoolsOfRuns, AGetAfterShutdownComesFromAFreshPool) {
  PoolMgr::Return(PoolMgr::Get<MsgInt>());
  PoolMgr::Shutdown();
  PoolMgr::Get<MsgInt>();
  const PoolBase* pool = PoolMgr::Instance().Find(typeid(MsgInt));
  ASSERT_NE(pool, nullptr);
  // One creation and an empty queue show that neither the count nor the returned object survived
  // the shutdown.
  EXPECT_EQ(pool->Created_, 1);
  EXPECT_EQ(pool->freeCount(), 0u);
}

}  // namespace
