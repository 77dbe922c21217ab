// The bus is a synchronous broadcast over handler sets in registration order; results live until the
// next manager tick.
#include "frame/msg_bus.h"

#include <gtest/gtest.h>

#include "frame/msg_sender.h"
#include "test_support.h"

namespace {

// A handler set that answers one identifier with a fixed integer and counts its calls.
class Answering : public MsgHandlerBase {
 public:
  Answering(MsgID id, int answer) {
    Listen(id, [this, answer](IMsg*) {
      ++calls;
      return MsgRstInt::Create(answer);
    });
  }
  int calls = 0;
};

class MsgBusTest : public EngineTest {
 protected:
  void SetUp() override { StartEngine(); }
  MsgBus bus;
};

TEST_F(MsgBusTest, EverySetIsCalledAndTheLastResultWins) {
  Answering first(MsgID::Pause, 10);
  Answering second(MsgID::Pause, 20);
  IMsgResult* r = MsgSender::SendNil(MsgID::Pause);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ToInt(), 20);
}

TEST_F(MsgBusTest, NobodyHandlingGivesNull) {
  EXPECT_EQ(MsgSender::SendNil(MsgID::ShowScoreTip), nullptr);
}

TEST_F(MsgBusTest, ASetJoiningDuringDispatchIsVisitedBySameDispatch) {
  std::unique_ptr<Answering> late;
  class Spawner : public MsgHandlerBase {
   public:
    explicit Spawner(std::unique_ptr<Answering>& late) {
      Listen(MsgID::InitMgrCtrl, [&late](IMsg*) {
        late = std::make_unique<Answering>(MsgID::InitMgrCtrl, 7);
        return MsgRstInt::One();
      });
    }
  } spawner(late);
  IMsgResult* r = MsgSender::SendNil(MsgID::InitMgrCtrl);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->calls, 1);
  EXPECT_EQ(r->ToInt(), 7);
}

TEST_F(MsgBusTest, FirstRegistrationOfAnIdentifierWins) {
  class Twice : public MsgHandlerBase {
   public:
    Twice() {
      Listen(MsgID::Play, [](IMsg*) { return MsgRstInt::Create(1); });
      Listen(MsgID::Play, [](IMsg*) { return MsgRstInt::Create(2); });
    }
  } twice;
  EXPECT_EQ(MsgSender::SendNil(MsgID::Play)->ToInt(), 1);
}

TEST_F(MsgBusTest, DispatchIsReentrant) {
  Answering inner(MsgID::GetCoin, 99);
  int seen = 0;
  class Outer : public MsgHandlerBase {
   public:
    explicit Outer(int& seen) {
      Listen(MsgID::OpenShop, [&seen](IMsg*) {
        seen = MsgSender::GetCoin();
        return MsgRstInt::One();
      });
    }
  } outer(seen);
  EXPECT_EQ(MsgSender::SendNil(MsgID::OpenShop)->ToInt(), 1);
  EXPECT_EQ(seen, 99);
}

TEST_F(MsgBusTest, WithoutKeepResultTheCallerGetsZero) {
  Answering a(MsgID::GetCoin, 5);
  IMsgResult* r = MsgBus::Send(MsgNil::Create(MsgID::GetCoin), false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ToInt(), 0);
}

TEST_F(MsgBusTest, ResultsAreReleasedAtTheNextTick) {
  Answering a(MsgID::GetCoin, 5);
  auto* r = static_cast<MsgRstInt*>(MsgSender::SendNil(MsgID::GetCoin));
  EXPECT_FALSE(r->Reseted_);
  bus.OnUpdate(16);
  EXPECT_TRUE(r->Reseted_);
  EXPECT_EQ(r->Result_, 0);
  // The next result of the kind reuses the released object.
  EXPECT_EQ(MsgRstInt::Create(3), r);
}

TEST_F(MsgBusTest, MessagesGoBackToTheirPoolAfterDispatch) {
  Answering a(MsgID::InCome, 1);
  MsgInt* m = MsgInt::Create(MsgID::InCome, 42);
  MsgSender::Send(m);
  EXPECT_TRUE(m->Reseted_);
  EXPECT_EQ(m->Value_, 0);
  EXPECT_EQ(m->GetID(), MsgID{0});
}

TEST_F(MsgBusTest, AHandlerGivenTheWrongKindThrows) {
  class WantsInt : public MsgHandlerBase {
   public:
    WantsInt() {
      Listen(MsgID::UseCoin, [](IMsg* m) { return MsgRstInt::Create(MsgAs<MsgInt>(m).Value_); });
    }
  } wants;
  EXPECT_THROW(MsgSender::SendNil(MsgID::UseCoin), std::logic_error);
}

TEST_F(MsgBusTest, EverySetAnswersChangeThemeWithNullByDefault) {
  Answering a(MsgID::Pause, 1);
  EXPECT_EQ(MsgSender::SendNil(MsgID::ChangeTheme), nullptr);
}

TEST(MsgResultViews, FollowTheirKindsRules) {
  struct Case {
    const char* name;
    IMsgResult* result;
    int i;
    bool b;
    std::string s;
    int64_t l;
  };
  const Case cases[] = {
      {"int 2 is not true", MsgRstInt::Create(2), 2, false, "2", 2},
      {"int 1 is true", MsgRstInt::One(), 1, true, "1", 1},
      {"int -1 sign-extends", MsgRstInt::Create(-1), -1, false, "-1", -1},
      {"long 2 is true", MsgRstLong::Create(2), 2, true, "2", 2},
      {"long keeps low 32 bits", MsgRstLong::Create(0x100000005LL), 5, true, "4294967301", 0x100000005LL},
      {"float truncates", MsgRstFloat::Create(-2.75f), -2, false, "-2.75", -2},
      {"float 1 is true", MsgRstFloat::One(), 1, true, "1", 1},
      {"bool true", MsgRstBool::Create(true), 1, true, "True", 1},
      {"bool false", MsgRstBool::Create(false), 0, false, "False", 0},
      {"string", MsgRstStr::Create("7"), 0, false, "7", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result->ToInt(), c.i);
    EXPECT_EQ(c.result->ToBool(), c.b);
    EXPECT_EQ(c.result->ToStr(), c.s);
    EXPECT_EQ(c.result->ToLong(), c.l);
    PoolMgr::Return(c.result);
  }
  auto* list = MsgRstListTaskData::Create({});
  EXPECT_THROW(list->ToInt(), std::logic_error);
  EXPECT_THROW(list->ToStr(), std::logic_error);
  PoolMgr::Shutdown();
}

TEST(MsgIDNames, RoundTripAndKnowTheirNumbers) {
  EXPECT_EQ(MsgIDFromName("OpenDadadWnd"), MsgID::OpenDadadWnd);
  EXPECT_EQ(static_cast<int>(MsgID::OpenDadadWnd), 307);
  EXPECT_EQ(static_cast<int>(MsgID::RefashMainMoreGame), 351);
  EXPECT_EQ(MsgIDName(MsgID::ChangeLge), "ChangeLge");
  EXPECT_FALSE(MsgIDFromName("NoSuchMessage"));
}

}  // namespace
