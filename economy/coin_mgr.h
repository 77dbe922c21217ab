#pragma once

#include <memory>

#include "frame/mgr.h"
#include "frame/msg_handler.h"

class FreeCoinsWnd;
class FreeGiftWnd;
class GiftWnd;
class PigWnd;
class ShopWnd;
class SignWnd;

// The one currency: keeps the coin count in the store, answers every read, spend and income, tells
// every window's coin button of a change, and opens the shop and the reward windows.
class CoinMgr final : public MsgHandlerBase, public IMgr {
 public:
  CoinMgr();
  ~CoinMgr() override;
  void InitMgr() override;

  // The coins a rewarded advert pays in the task list and the theme window.
  static int VideoCoins() { return 100; }
  // False only during the very first start of the installation, on its day and within two hours of
  // its starting hour.
  static bool IsOldPlayer();
  // Day of the year and hour of the installation's first start; 0 on every later start.
  static int& FirstDay_();
  static int& FirstHour_();

 private:
  void StoreCount(int coins);
  void RecordFirstStart();
  void InitRewardWnds();

  int CoinCount_ = 0;  // the truth; the store is written after every change
  std::unique_ptr<ShopWnd> ShopWnd_;
  // Each made at its first opening and kept.
  std::unique_ptr<FreeCoinsWnd> FreeCoinsWnd_;
  std::unique_ptr<FreeGiftWnd> FreeGiftWnd_;
  std::unique_ptr<GiftWnd> GiftWnd_;
  std::unique_ptr<PigWnd> PigWnd_;
  std::unique_ptr<SignWnd> SignWnd_;
};
