/*
 * Handles the rating messages: it opens the store page, tells whether the player has been there,
 * and decides when the rating window appears.
 */
#include "services/good_mgr.h"

#include "frame/isdk_utils.h"
#include "frame/player_prefs_mgr.h"

GoodMgr::GoodMgr() = default;
GoodMgr::~GoodMgr() = default;

void GoodMgr::OnUpdate(int tick) {
  // Once the store page was opened the count stops for good.
  if (!OpenedStore_) PlayMs_ += tick;
}

void GoodMgr::InitMgr() {
  OpenedStore_ = PlayerPrefsMgr::GetInt("_OpenedStore", 0) == 1;
  Listen(MsgID::SendGood, [this](IMsg*) {
    OpenedStore_ = true;
    if (ISDKUtils* bridge = ISDKUtils::inst()) bridge->JumpAppStore();
    PlayerPrefsMgr::SetInt("_OpenedStore", 1);
    return MsgRstInt::One();
  });
  Listen(MsgID::CanReview, [this](IMsg*) { return MsgRstBool::Create(OpenedStore_); });
  Listen(MsgID::OpenGoodWnd, [this](IMsg* m) {
    // A value of 1 skips both conditions; otherwise exactly 360000 ms is not yet enough.
    if (MsgAs<MsgInt>(m).Value_ == 1 || (PlayMs_ > AskAfterMs && !OpenedStore_)) {
      if (!Wnd_) Wnd_ = std::make_unique<OneTapWnd>(OneTapWnd::Good);
      Wnd_->Open();
    }
    return MsgRstInt::One();
  });
}
