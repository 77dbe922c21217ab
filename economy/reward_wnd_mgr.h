#pragma once

#include <memory>

#include "frame/mgr.h"
#include "frame/msg_handler.h"

class FreeCoinsWnd;
class FreeGiftWnd;
class GiftWnd;
class PigWnd;
class SignWnd;

// Opens the reward windows of the coin economy: free coins, the free gift, the online gift, the
// piggy bank and the daily sign-in (whose open day it also answers). Each window is made at its
// first opening and kept.
class RewardWndMgr final : public MsgHandlerBase, public IMgr {
 public:
  RewardWndMgr();
  ~RewardWndMgr() override;
  void InitMgr() override;

 private:
  std::unique_ptr<FreeCoinsWnd> FreeCoinsWnd_;
  std::unique_ptr<FreeGiftWnd> FreeGiftWnd_;
  std::unique_ptr<GiftWnd> GiftWnd_;
  std::unique_ptr<PigWnd> PigWnd_;
  std::unique_ptr<SignWnd> SignWnd_;
};
