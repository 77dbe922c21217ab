#include "economy/dadad_box_mgr.h"

#include <algorithm>
#include <string_view>

#include "economy/gift_wnd.h"
#include "engine/engine.h"
#include "frame/msg.h"
#include "frame/msg_result.h"
#include "frame/player_prefs_mgr.h"
#include "frame/utils_mgr.h"

namespace {

// The stored meter, capped to 0 .. cap and written back when the cap changed it.
int ReadCapped(std::string_view key, int cap) {
  const int stored = PlayerPrefsMgr::GetInt(key, 0);
  const int value = std::clamp(stored, 0, cap);
  if (value != stored) PlayerPrefsMgr::SetInt(key, value);
  return value;
}

// n of 1 or more adds n (to the capped value: a read caps it anyway, and a damaged huge value
// cannot overflow); below 1 empties the meter. The meters are stored at once: a kill right after a
// level must not lose what it added.
void Add(std::string_view key, int cap, int n) {
  if (n < 1) {
    PlayerPrefsMgr::SetIntNow(key, 0);
    return;
  }
  const int base = std::clamp(PlayerPrefsMgr::GetInt(key, 0), 0, cap);
  PlayerPrefsMgr::SetIntNow(key, base + std::min(n, cap));
}

}  // namespace

DadadBoxMgr::DadadBoxMgr() = default;
DadadBoxMgr::~DadadBoxMgr() = default;

void DadadBoxMgr::InitMgr() {
  Listen(MsgID::DadadAddLv, [](IMsg* msg) -> IMsgResult* {
    Add("_Lv", LvCap, MsgAs<MsgInt>(msg).Value_);
    return MsgRstInt::Create(1);
  });
  Listen(MsgID::DadadAddStar, [](IMsg* msg) -> IMsgResult* {
    Add("_Star", StarCap, MsgAs<MsgInt>(msg).Value_);
    return MsgRstInt::Create(1);
  });
  PigDraws_.InitState(UtilsMgr::SeedFromLocalMs(engine::Engine::Inst().clock().LocalNowMs()) ^ 0x9e3779b9u);
  Listen(MsgID::DadadAddPig, [this](IMsg* msg) -> IMsgResult* {
    const int n = MsgAs<MsgInt>(msg).Value_;
    // A finished level drops 20 to 55 coins into the bank, whatever n says.
    Add("_Pig", PigCap, n < 1 ? 0 : PigDraws_.Range(20, 56));
    return MsgRstInt::Create(1);
  });
  Listen(MsgID::DadadGetLv, [](IMsg*) -> IMsgResult* { return MsgRstInt::Create(ReadCapped("_Lv", LvCap)); });
  Listen(MsgID::DadadGetStar,
         [](IMsg*) -> IMsgResult* { return MsgRstInt::Create(ReadCapped("_Star", StarCap)); });
  Listen(MsgID::DadadGetPig,
         [](IMsg*) -> IMsgResult* { return MsgRstInt::Create(ReadCapped("_Pig", PigCap)); });
  Listen(MsgID::OpenLvReward, [this](IMsg*) -> IMsgResult* {
    if (!LvReward_) LvReward_ = std::make_unique<LvReward>();
    LvReward_->Open();
    return MsgRstInt::Create(1);
  });
  Listen(MsgID::OpenStarReward, [this](IMsg*) -> IMsgResult* {
    if (!StarReward_) StarReward_ = std::make_unique<StarReward>();
    StarReward_->Open();
    return MsgRstInt::Create(1);
  });
  GameCoreMgr::InitMgr();
}
