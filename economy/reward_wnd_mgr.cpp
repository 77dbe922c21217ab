/*
 * Registers one handler for each message that opens a reward window or asks about the sign-in day.
 * The opening handlers get their window from Make, which builds it on first use and returns the
 * same one afterwards.
 */
#include "economy/reward_wnd_mgr.h"

#include "economy/free_coins_wnd.h"
#include "economy/free_gift_wnd.h"
#include "economy/gift_wnd.h"
#include "economy/pig_wnd.h"
#include "economy/sign_wnd.h"
#include "frame/msg.h"
#include "frame/msg_result.h"

namespace {
template <class W>
W& Make(std::unique_ptr<W>& wnd) {
  if (!wnd) wnd = std::make_unique<W>();
  return *wnd;
}
// The close callback of an opening with a MsgInt2Cb; none for a MsgNil.
CallBack CloseCallback(IMsg* msg) {
  if (auto* m = dynamic_cast<MsgInt2Cb*>(msg)) return m->Cb_;
  return nullptr;
}
}  // namespace

// Defined here, where the window types are complete: the header only declares them, and unique_ptr
// needs the full type to delete one.
RewardWndMgr::RewardWndMgr() = default;
RewardWndMgr::~RewardWndMgr() = default;

void RewardWndMgr::InitMgr() {
  Listen(MsgID::OpenFreeCoins, [this](IMsg*) -> IMsgResult* {
    Make(FreeCoinsWnd_).Open();
    return MsgRstInt::One();
  });
  Listen(MsgID::OpenFreeGift, [this](IMsg* msg) -> IMsgResult* {
    FreeGiftWnd& wnd = Make(FreeGiftWnd_);
    // Assigned at each opening, also when it is null, so the kept window does not hold the
    // callback of an earlier opening.
    wnd.CloseCb_ = CloseCallback(msg);
    wnd.Open();
    return MsgRstInt::One();
  });
  Listen(MsgID::OpenOnlineGift, [this](IMsg* msg) -> IMsgResult* {
    GiftWnd& wnd = Make(GiftWnd_);
    wnd.CloseCb_ = CloseCallback(msg);
    wnd.Open();
    return nullptr;
  });
  Listen(MsgID::OpenSignWnd, [this](IMsg*) -> IMsgResult* {
    Make(SignWnd_).Open();
    return MsgRstInt::One();
  });
  Listen(MsgID::IsSignDay, [](IMsg*) -> IMsgResult* { return MsgRstBool::Create(SignWnd::IsSignDay()); });
  Listen(MsgID::OpenPigWnd, [this](IMsg*) -> IMsgResult* {
    Make(PigWnd_).Open();
    return nullptr;
  });
}
