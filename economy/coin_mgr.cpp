#include "economy/coin_mgr.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "economy/free_coins_wnd.h"
#include "economy/free_gift_wnd.h"
#include "economy/gift_wnd.h"
#include "economy/pig_wnd.h"
#include "economy/shop_wnd.h"
#include "economy/sign_wnd.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "frame/task_type.h"

namespace {

constexpr const char* kCoinKey = "QlCoin";
constexpr int kNewPlayerCoins = 100;

struct FirstStart {
  int day = 0;
  int hour = 0;
};

engine::DateTime LocalNow() {
  return engine::CivilFromMs(engine::Engine::Inst().clock().LocalNowMs());
}

}  // namespace

CoinMgr::CoinMgr() = default;
CoinMgr::~CoinMgr() = default;

int& CoinMgr::FirstDay_() {
  return engine::PerRun<FirstStart>().day;
}
int& CoinMgr::FirstHour_() {
  return engine::PerRun<FirstStart>().hour;
}

bool CoinMgr::IsOldPlayer() {
  const engine::DateTime now = LocalNow();
  return engine::DayOfYear(now) != FirstDay_() || std::abs(now.hour - FirstHour_()) > 2;
}

void CoinMgr::RecordFirstStart() {
  // Read and written straight in the engine's store, not through the cached front end.
  engine::KeyValueStore& store = engine::Engine::Inst().store();
  if (store.GetInt("FirstLoginGame", -1) != -1) return;
  const engine::DateTime now = LocalNow();
  FirstDay_() = engine::DayOfYear(now);
  FirstHour_() = now.hour;
  store.SetInt("FirstLoginGame", FirstDay_());
}

void CoinMgr::StoreCount(int coins) {
  CoinCount_ = coins;
  PlayerPrefsMgr::SetIntNow(kCoinKey, coins);
}

void CoinMgr::InitMgr() {
  RecordFirstStart();
  CoinCount_ = PlayerPrefsMgr::GetInt(kCoinKey, kNewPlayerCoins);
  if (CoinCount_ < 0) {
    // A damaged store: a player never owes coins.
    engine::Engine::Inst().log().Error("金币数不对：" + std::to_string(CoinCount_));
    StoreCount(0);
  }

  Listen(MsgID::GetCoin, [this](IMsg*) { return MsgRstInt::Create(CoinCount_); });
  Listen(MsgID::OpenShop, [this](IMsg*) {
    if (!ShopWnd_) ShopWnd_ = std::make_unique<ShopWnd>();
    ShopWnd_->Open();
    return MsgRstInt::One();
  });
  Listen(MsgID::OpendShop, [this](IMsg*) {
    return MsgRstBool::Create((ShopWnd_ && ShopWnd_->IsOpen()) || (FreeCoinsWnd_ && FreeCoinsWnd_->IsOpen()));
  });
  Listen(MsgID::UseCoin, [this](IMsg* m) {
    const int n = MsgAs<MsgInt>(m).Value_;
    // No partial payment, and no spending of a negative amount, which would be an income.
    if (n < 0 || CoinCount_ < n) return MsgRstInt::Zero();
    StoreCount(CoinCount_ - n);
    MsgSender::SendInt(MsgID::RefashCoin, CoinCount_);
    MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::LJ_UseCoin, n, true);
    return MsgRstInt::One();
  });
  Listen(MsgID::InCome, [this](IMsg* m) {
    const int n = MsgAs<MsgInt>(m).Value_;
    // Any amount is taken, a negative one too, but the count stays within 0 and the largest int.
    const int64_t sum = int64_t{CoinCount_} + n;
    StoreCount(static_cast<int>(std::clamp<int64_t>(sum, 0, INT_MAX)));
    MsgSender::SendInt(MsgID::RefashCoin, CoinCount_);
    MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::Daily_GetCoin, n, true);
    return MsgRstInt::One();
  });
  InitRewardWnds();
}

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

// The reward windows of the coin economy: free coins, the free gift, the online gift, the piggy
// bank and the daily sign-in (whose open day it also answers).
void CoinMgr::InitRewardWnds() {
  Listen(MsgID::OpenFreeCoins, [this](IMsg*) -> IMsgResult* {
    Make(FreeCoinsWnd_).Open();
    return MsgRstInt::One();
  });
  Listen(MsgID::OpenFreeGift, [this](IMsg* msg) -> IMsgResult* {
    FreeGiftWnd& wnd = Make(FreeGiftWnd_);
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
