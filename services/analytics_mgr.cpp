#include "services/analytics_mgr.h"

#include <string>

#include "services/analytics_sdk.h"

void AnalyticsMgr::InitMgr() {
  Listen(MsgID::UmengLog, &AnalyticsMgr::OnLog);
  Listen(MsgID::UmengLvEnter, &AnalyticsMgr::OnLvEnter);
  Listen(MsgID::UmengLvSuccess, &AnalyticsMgr::OnLvSuccess);
  Listen(MsgID::UmengLvFail, &AnalyticsMgr::OnLvFail);
}

IMsgResult* AnalyticsMgr::OnLog(IMsg* msg) {
  auto& m = MsgAs<MsgString2>(msg);
  if (auto* sdk = AnalyticsSdk::Inst()) sdk->Event(m.Str1_, m.Str2_);
  return nullptr;
}

IMsgResult* AnalyticsMgr::OnLvEnter(IMsg* msg) {
  if (auto* sdk = AnalyticsSdk::Inst()) sdk->LevelStart(std::to_string(MsgAs<MsgInt>(msg).Value_));
  return nullptr;
}

IMsgResult* AnalyticsMgr::OnLvSuccess(IMsg* msg) {
  if (auto* sdk = AnalyticsSdk::Inst()) sdk->LevelFinish(std::to_string(MsgAs<MsgInt>(msg).Value_));
  return nullptr;
}

IMsgResult* AnalyticsMgr::OnLvFail(IMsg* msg) {
  if (auto* sdk = AnalyticsSdk::Inst()) sdk->LevelFail(std::to_string(MsgAs<MsgInt>(msg).Value_));
  return nullptr;
}
