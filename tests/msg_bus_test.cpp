// The bus is a synchronous broadcast over handler sets in registration order; results live until the
// next manager tick.
#include "frame/msg_bus.h"

#include <gtest/gtest.h>

#include "driver_fixture.h"
#include "frame/mgr_root.h"
#include "frame/msg_sender.h"
#include "frame/pool.h"
#include "test_support.h"
#include "toolkit/ui_image.h"

namespace {

// A handler set that answers one identifier with a fixed integer and counts its calls.
class Answering : public MsgHandlerBase {
 public:
  Answering(MsgID id, int answer) {
    // The handler captures this, so the object must stay where it was built for as long as the bus
    // can call it.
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
  // No manager root ticks this bus, so kept results stay valid until a test calls OnUpdate itself.
  MsgBus bus;
};

TEST_F(MsgBusTest, EverySetIsCalledAndTheLastResultWins) {
  Answering first(MsgID::Pause, 10);
  Answering second(MsgID::Pause, 20);
  IMsgResult* r = MsgSender::SendNil(MsgID::Pause);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
  ASSERT_NE(r, nullptr);
  // Both sets ran, but the sender sees only the answer of the one registered last: 20, not 10.
  EXPECT_EQ(r->ToInt(), 20);
}

TEST_F(MsgBusTest, NobodyHandlingGivesNull) {
  // Senders must expect null. It does not prove that nobody listened, since a handler may return
  // null as well.
  EXPECT_EQ(MsgSender::SendInt(MsgID::ShowScoreTip, 3), nullptr);
}

TEST_F(MsgBusTest, ASetJoiningDuringDispatchIsVisitedBySameDispatch) {
  std::unique_ptr<Answering> late;
  class Spawner : public MsgHandlerBase {
   public:
    explicit Spawner(std::unique_ptr<Answering>& late) {
      Listen(MsgID::InitMgrCtrl, [&late](IMsg*) {
        // Building the set here adds it to the bus while the bus is walking its sets, so the walk
        // has to cope with growth in mid-dispatch.
        late = std::make_unique<Answering>(MsgID::InitMgrCtrl, 7);
        return MsgRstInt::One();
      });
    }
  } spawner(late);
  IMsgResult* r = MsgSender::SendNil(MsgID::InitMgrCtrl);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->calls, 1);
  // The new set comes after the spawner, so its 7 replaces the spawner's 1 as the last result.
  EXPECT_EQ(r->ToInt(), 7);
}

// Handlers are called in the order of their sets, whenever each was added; one that a handler adds
// during a dispatch is called by that dispatch when its set comes after the running one, and from
// the next dispatch on when it comes before.
TEST_F(MsgBusTest, HandlersAddedLaterAreCalledInTheOrderOfTheirSets) {
  std::vector<std::string> calls;
  class Open : public MsgHandlerBase {
   public:
    using MsgHandlerBase::Listen;
  } first, second, third;
  // Handlers are added in the order third, first, second, which differs from the order of
  // declaration; only the latter may decide the calls.
  third.Listen(MsgID::Pause, [&](IMsg*) {
    calls.push_back("third");
    return MsgRstInt::Create(3);
  });
  first.Listen(MsgID::Pause, [&](IMsg*) {
    calls.push_back("first");
    return MsgRstInt::Create(1);
  });
  second.Listen(MsgID::Pause, [&](IMsg*) {
    calls.push_back("second");
    // While it runs, the sets before and after it take up another identifier it is about to send
    // and this one.
    first.Listen(MsgID::Play, [&](IMsg*) {
      calls.push_back("first play");
      return nullptr;
    });
    third.Listen(MsgID::Play, [&](IMsg*) {
      calls.push_back("third play");
      return nullptr;
    });
    return MsgRstInt::Create(2);
  });
  // The third set's handler was added before the others, yet its 3 is the final result because its
  // set was declared last.
  EXPECT_EQ(MsgSender::SendNil(MsgID::Pause)->ToInt(), 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
  calls.clear();
  MsgSender::SendNil(MsgID::Play);
  EXPECT_EQ(calls, (std::vector<std::string>{"first play", "third play"}));

  // Added during the dispatch of its own identifier: a later set's handler runs at once.
  Open early;
  // A pointer, because the later set has to be constructed after the adder to follow it in the
  // order; it is filled in before the first send.
  Open* later = nullptr;
  class Adder : public MsgHandlerBase {
   public:
    Adder(Open& early, Open*& later, std::vector<std::string>& calls) {
      // The lambda reaches the test's own variables through the constructor's references, so it
      // sees the value that later receives afterwards.
      Listen(MsgID::OpenShop, [&](IMsg*) {
        calls.push_back("adder");
        // Each new handler keeps its own string copy of the name, because the loop's pair is gone
        // by the time the handler runs.
        for (auto [set, name] : {std::pair{&early, "early"}, std::pair{later, "later"}})
          set->Listen(MsgID::OpenShop, [&calls, name = std::string(name)](IMsg*) {
            calls.push_back(name);
            return nullptr;
          });
        return nullptr;
      });
    }
  } adder(early, later, calls);
  Open lateSet;
  later = &lateSet;
  calls.clear();
  MsgSender::SendNil(MsgID::OpenShop);
  // The early set had already been passed when its handler was added, so it misses this dispatch;
  // the later set was still ahead.
  EXPECT_EQ(calls, (std::vector<std::string>{"adder", "later"}));
  calls.clear();
  // The adder registers both names again during this send. A set keeps its first handler for an
  // identifier, so each name still appears once.
  MsgSender::SendNil(MsgID::OpenShop);
  EXPECT_EQ(calls, (std::vector<std::string>{"early", "adder", "later"}));
}

TEST_F(MsgBusTest, FirstRegistrationOfAnIdentifierWins) {
  class Twice : public MsgHandlerBase {
   public:
    Twice() {
      Listen(MsgID::Play, [](IMsg*) { return MsgRstInt::Create(1); });
      // The second registration is dropped without an error, and the answer stays 1.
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
        // This sends a second message while OpenShop is still being dispatched; the inner answer
        // 99 must not replace the outer result 1.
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
  // The false means that the result is not kept. The pointer is still not null, but it reads 0
  // instead of the handler's 5, so such a caller must not rely on the answer.
  IMsgResult* r = MsgBus::Send(MsgNil::Create(MsgID::GetCoin), false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ToInt(), 0);
}

TEST_F(MsgBusTest, ResultsAreReleasedAtTheNextTick) {
  Answering a(MsgID::GetCoin, 5);
  auto* r = static_cast<MsgRstInt*>(MsgSender::SendNil(MsgID::GetCoin));
  EXPECT_FALSE(r->Reseted_);
  // After this tick the object is back in its pool with its value cleared. A caller that held on
  // to the pointer would later read whatever answer reuses the object, so values have to be copied
  // out before the tick.
  bus.OnUpdate(16);
  EXPECT_TRUE(r->Reseted_);
  EXPECT_EQ(r->Result_, 0);
  // The next result of the kind reuses the released object.
  EXPECT_EQ(MsgRstInt::Create(3), r);
}

TEST_F(MsgBusTest, MessagesGoBackToTheirPoolAfterDispatch) {
  Answering a(MsgID::InCome, 1);
  MsgInt* m = MsgInt::Create(MsgID::InCome, 42);
  // Send takes the message over. The pointer is read afterwards only to inspect the reset;
  // ordinary callers must not touch a message once it is sent.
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
  // UseCoin goes out without the integer that the handler reads, so the send has to end in an
  // exception rather than in a made-up value.
  EXPECT_THROW(MsgSender::SendNil(MsgID::UseCoin), std::logic_error);
}

// A set that handles every identifier it is given, counting the calls and keeping the last flight's icon.
class Counting : public MsgHandlerBase {
 public:
  explicit Counting(std::initializer_list<MsgID> ids) {
    for (MsgID id : ids)
      Listen(id, [this](IMsg* m) -> IMsgResult* {
        ++calls;
        // The cast gives null for other kinds, so later messages without a flight leave the
        // remembered icon alone.
        if (auto* flight = dynamic_cast<MsgCbVec2Img*>(m)) icon = flight->Img_;
        return nullptr;
      });
  }
  int calls = 0;
  // Not owned; the test keeps the image alive.
  toolkit::UiObject* icon = nullptr;
};

TEST_F(MsgBusTest, ASendOfAKindItsIdentifierIsNotSentWithIsCaughtBeforeAnyHandler) {
  // A number that no enumerator has. The counting set listens for it too, so a send that slipped
  // past the check would show in the call count.
  const MsgID unnamed = static_cast<MsgID>(999);
  Counting handlers({MsgID::Pause, MsgID::ShowScoreTip, MsgID::SetVibrator, MsgID::TextTip, MsgID::UmengLog,
                     MsgID::OpenDadadHeart, MsgID::OpenSettingWnd, MsgID::PlayLoopBeizer, unnamed});
  // Declared before the cases because the flight carries only a raw pointer to it, which is
  // compared again at the end.
  auto icon = toolkit::UiImage::Create();
  struct Case {
    const char* name;
    // A factory rather than a finished message, because messages are pooled: each is created right
    // before its send and handed back by it.
    std::function<IMsg*()> make;
    const char* error;  // null for a right send
  };
  const Case cases[] = {
      {"no payload", [] { return MsgNil::Create(MsgID::Pause); }, nullptr},
      {"an integer", [] { return MsgInt::Create(MsgID::ShowScoreTip, 3); }, nullptr},
      {"two integers", [] { return MsgInt2::Create(MsgID::SetVibrator, 15, 170); }, nullptr},
      {"a tip", [] { return MsgString::Create(MsgID::TextTip, "tip"); }, nullptr},
      {"a tip with its parameter", [] { return MsgString2::Create(MsgID::TextTip, "{0}", "1"); }, nullptr},
      {"the lives window alone", [] { return MsgNil::Create(MsgID::OpenDadadHeart); }, nullptr},
      {"the lives window with a callback", [] { return MsgCallBackBool::Create(MsgID::OpenDadadHeart, {}); },
       nullptr},
      {"the settings closed by an integer", [] { return MsgInt::Create(MsgID::OpenSettingWnd, 1); }, nullptr},
      {"a flight with its counter icon",
       [&] { return MsgCbVec2Img::Create(MsgID::PlayLoopBeizer, {}, {}, {}, icon.get(), 1.6f, "", 8, 150); },
       nullptr},
      {"an integer for a plain message", [] { return MsgInt::Create(MsgID::Pause, 1); },
       "message Pause is sent as MsgInt but carries MsgNil"},
      {"a missing integer", [] { return MsgNil::Create(MsgID::ShowScoreTip); },
       "message ShowScoreTip is sent as MsgNil but carries MsgInt"},
      {"one string of two", [] { return MsgString::Create(MsgID::UmengLog, "event"); },
       "message UmengLog is sent as MsgString but carries MsgString2"},
      {"two integers for a tip", [] { return MsgInt2::Create(MsgID::TextTip, 1, 2); },
       "message TextTip is sent as MsgInt2 but carries MsgString or MsgString2"},
      {"a callback the settings do not take",
       [] { return MsgCallBackBool::Create(MsgID::OpenSettingWnd, {}); },
       "message OpenSettingWnd is sent as MsgCallBackBool but carries MsgNil or MsgInt"},
      {"a number without a name", [&] { return MsgNil::Create(unnamed); },
       "message number 999 is no identifier of the game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = handlers.calls;
    IMsg* msg = c.make();
    if (!c.error) {
      EXPECT_NO_THROW(MsgSender::Send(msg));
      // One set listens, so a right send adds exactly one call.
      EXPECT_EQ(handlers.calls, before + 1);
      continue;
    }
    // Caught by hand instead of with EXPECT_THROW, because the text is checked too: it names the
    // identifier, the kind sent and the kinds allowed.
    try {
      MsgSender::Send(msg);
      // Without this, a wrong send that went through would not fail here.
      ADD_FAILURE() << "sent";
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    EXPECT_EQ(handlers.calls, before);                    // no handler read the wrong payload
    EXPECT_TRUE(static_cast<IPoolable*>(msg)->Reseted_);  // and the message went back to its pool
  }
  // The flight's payload reached the handler unchanged. The wrong sends that follow it in the
  // table never got to a handler that could overwrite it.
  EXPECT_EQ(handlers.icon, icon.get());
}

TEST_F(MsgBusTest, AHandlerStillChecksTheKindItReads) {
  class PlainTips : public MsgHandlerBase {
   public:
    PlainTips() {
      Listen(MsgID::TextTip, [](IMsg* m) -> IMsgResult* {
        MsgAs<MsgString>(m);
        return nullptr;
      });
    }
  } plain;
  try {
    // TextTip may carry MsgString or MsgString2, so the bus lets this through; only the handler's
    // own cast can refuse it, with a message different from the bus's.
    MsgSender::SendStr2(MsgID::TextTip, "{0}", "1");  // a kind of the identifier, not of this handler
    ADD_FAILURE() << "read";
  } catch (const std::logic_error& e) {
    EXPECT_EQ(std::string(e.what()), "message TextTip is not a MsgString");
  }
}

// The game's own handlers read their payload through the checked cast: one handed a message of
// another kind, past the bus's check, throws instead of reading what is not there.
class GameHandlersTest : public DriverFixture {};

TEST_F(GameHandlersTest, AGameHandlerHandedTheWrongKindThrows) {
  Start();
  // The game has to be past its splash so that the managers of the second stage can be searched as
  // well.
  PastSplash();
  struct Case {
    MsgID id;
    std::function<IMsg*(MsgID)> wrong;
  };
  const auto nil = [](MsgID id) -> IMsg* { return MsgNil::Create(id); };
  const auto one = [](MsgID id) -> IMsg* { return MsgInt::Create(id, 1); };
  // Each identifier is paired with a kind that its handler does not read: an integer where
  // something else is expected, or no payload where one is needed.
  const Case cases[] = {{MsgID::SwitchMenu, one},  {MsgID::DadadAddLv, nil},     {MsgID::DadadAddStar, nil},
                        {MsgID::DadadAddPig, nil}, {MsgID::PlayLoopBeizer, one}, {MsgID::PlayBeizer, one}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(MsgIDName(c.id)));
    int handlers = 0;
    for (const auto* stage : {&MgrRoot::Inst()->CoreMgrs(), &MgrRoot::Inst()->GameMgrs()})
      for (const auto& mgr : *stage) {
        // Not every manager is a handler set, and not every set knows the identifier; both cases
        // give a null handler and are skipped.
        auto* set = dynamic_cast<IMsgHandler*>(mgr.get());
        const MsgHandler* handler = set ? set->TryGetHandler(static_cast<uint16_t>(c.id)) : nullptr;
        if (!handler) continue;
        ++handlers;
        IMsg* msg = c.wrong(c.id);
        EXPECT_THROW((*handler)(msg), std::logic_error);
        // The handler was called directly, so no dispatch returns the message to its pool and the
        // test has to do it, even though the call threw.
        PoolMgr::Return(msg);
      }
    // Guards the loop against passing because nothing was found, and shows that a single manager
    // handles each of these identifiers.
    EXPECT_EQ(handlers, 1);
  }
}

TEST_F(MsgBusTest, EverySetAnswersChangeThemeWithNullByDefault) {
  Answering a(MsgID::Pause, 1);
  // The sender gets the same null as for an identifier that nobody handles.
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
  // The views differ by kind. An int is true only at 1, while a long of 2 or 5 is true.
  // 0x100000005 is 4294967301, whose low 32 bits are 5. A float drops its fraction towards zero,
  // so -2.75 gives -2. A string is not parsed: "7" gives 0.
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
    // No bus ticks in this test, so each result is returned by hand.
    PoolMgr::Return(c.result);
  }
  auto* list = MsgRstListTaskData::Create({});
  // A list has no number or text to offer, so these views throw instead of returning a default
  // that could pass for an answer.
  EXPECT_THROW(list->ToInt(), std::logic_error);
  EXPECT_THROW(list->ToStr(), std::logic_error);
  PoolMgr::Shutdown();
}

TEST(MsgIDNames, RoundTripAndKnowTheirNumbers) {
  EXPECT_EQ(MsgIDFromName("OpenDadadWnd"), MsgID::OpenDadadWnd);
  // Pins the numeric values: a change to the enumeration that shifts these identifiers fails here
  // even though the names still match.
  EXPECT_EQ(static_cast<int>(MsgID::OpenDadadWnd), 307);
  EXPECT_EQ(static_cast<int>(MsgID::RefashMainMoreGame), 351);
  EXPECT_EQ(MsgIDName(MsgID::ChangeLge), "ChangeLge");
  // An unknown name yields a result that tests false, not some fallback identifier.
  EXPECT_FALSE(MsgIDFromName("NoSuchMessage"));
}

}  // namespace
