// The window manager's idle count: the hint after 30 s without a touch repeats every 2.2 s, and
// frames of any length keep the count in range.
#include "ui/wnd_mgr.h"

#include <gtest/gtest.h>

#include "frame/msg_bus.h"
#include "frame/msg_handler.h"
#include "test_support.h"

namespace {

class WndMgrIdleTest : public EngineTest {
 protected:
  void SetUp() override { StartEngine(); }
};

TEST_F(WndMgrIdleTest, TheIdleHintRepeatsHoweverLongTheFrames) {
  MsgBus bus;
  WndMgr windows;
  int hints = 0;
  class Listener : public MsgHandlerBase {
   public:
    explicit Listener(int& hints) {
      Listen(MsgID::NoClicksForLongTime, [&hints](IMsg*) {
        ++hints;
        return MsgRstInt::One();
      });
    }
  } listener(hints);

  for (int ms = 0; ms < 30000; ms += 16) windows.OnUpdate(16);
  EXPECT_EQ(hints, 0);
  windows.OnUpdate(16);
  EXPECT_EQ(hints, 1);
  for (int ms = 0; ms < 2176; ms += 16) windows.OnUpdate(16);  // 27816 + 2176 < 30001
  EXPECT_EQ(hints, 1);
  windows.OnUpdate(16);
  EXPECT_EQ(hints, 2);

  // A thousand frames of an hour each add up past any int: each still gives one hint.
  hints = 0;
  for (int i = 0; i < 1000; ++i) windows.OnUpdate(3600000);
  EXPECT_EQ(hints, 1000);
}

}  // namespace
