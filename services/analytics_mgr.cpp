/*
 * Passes the game's log and level messages on to two receivers, AnalyticsSdk and
 * AnalyticsUploader. Either may be absent, so each is looked up and checked on its own for every
 * event. General events go through Forward with the same name and label for both. Level messages
 * bypass it, since the service has a method for each level step while the uploader takes them as
 * named events.
 */
#include "services/analytics_mgr.h"

#include <string>

#include "services/analytics_sdk.h"
#include "services/analytics_uploader.h"

// The host's analytics service and the game's own client both get every event.
void AnalyticsMgr::Forward(std::string_view name, std::string_view label) {
  if (auto* sdk = AnalyticsSdk::Inst()) sdk->Event(name, label);
  if (auto* up = AnalyticsUploader::Inst()) up->Add(name, label);
}

void AnalyticsMgr::InitMgr() {
  Listen(MsgID::UmengLog, &AnalyticsMgr::OnLog);
  Listen(MsgID::UmengLvEnter, &AnalyticsMgr::OnLvEnter);
  Listen(MsgID::UmengLvSuccess, &AnalyticsMgr::OnLvSuccess);
  Listen(MsgID::UmengLvFail, &AnalyticsMgr::OnLvFail);
}

IMsgResult* AnalyticsMgr::OnLog(IMsg* msg) {
  auto& m = MsgAs<MsgString2>(msg);
  Forward(m.Str1_, m.Str2_);
  return nullptr;
}

IMsgResult* AnalyticsMgr::OnLvEnter(IMsg* msg) {
  // Both receivers take a view of this text, so it has to stay alive until the second call
  // returns.
  const std::string level = std::to_string(MsgAs<MsgInt>(msg).Value_);
  if (auto* sdk = AnalyticsSdk::Inst()) sdk->LevelStart(level);
  if (auto* up = AnalyticsUploader::Inst()) up->Add("level_start", level);
  return nullptr;
}

IMsgResult* AnalyticsMgr::OnLvSuccess(IMsg* msg) {
  const std::string level = std::to_string(MsgAs<MsgInt>(msg).Value_);
  if (auto* sdk = AnalyticsSdk::Inst()) sdk->LevelFinish(level);
  if (auto* up = AnalyticsUploader::Inst()) up->Add("level_finish", level);
  return nullptr;
}

IMsgResult* AnalyticsMgr::OnLvFail(IMsg* msg) {
  const std::string level = std::to_string(MsgAs<MsgInt>(msg).Value_);
  if (auto* sdk = AnalyticsSdk::Inst()) sdk->LevelFail(level);
  if (auto* up = AnalyticsUploader::Inst()) up->Add("level_fail", level);
  return nullptr;
}
