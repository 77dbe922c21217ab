#include "services/good_mgr.h"

#include "frame/isdk_utils.h"
#include "frame/player_prefs_mgr.h"

void GoodMgr::InitMgr() {
  OpenedStore_ = PlayerPrefsMgr::GetInt("_OpenedStore", 0) == 1;
  Listen(MsgID::SendGood, [this](IMsg*) {
    OpenedStore_ = true;
    if (ISDKUtils* bridge = ISDKUtils::inst()) bridge->JumpAppStore();
    PlayerPrefsMgr::SetInt("_OpenedStore", 1);
    return MsgRstInt::One();
  });
  Listen(MsgID::CanReview, [this](IMsg*) { return MsgRstBool::Create(OpenedStore_); });
}
