/*
 * Answers advert requests by checking timing and availability, then leaves the showing to
 * QlUtilsAds; app-open adverts go straight to the ISDKUtils bridge. InitMgr has to run first, as
 * it puts QlUtilsAds on the main object and registers the handlers. A video or interstitial
 * handler moves the callback out of its message and passes it on with the advert, or with false
 * when it refuses. OnUpdate works apart from the messages, on summed ticks.
 */
#include "services/ads_mgr.h"

#include <string>

#include "engine/engine.h"
#include "frame/isdk_utils.h"
#include "frame/msg_sender.h"
#include "frame/task_type.h"
#include "services/ql_utils_ads.h"
#include "ui/auto_open_mgr.h"

namespace {

// The caller's callback, then, on a watched advert, the two task reports.
CallBackBool WithTaskReports(CallBackBool callback) {
  return [callback = std::move(callback)](bool watched) {
    // The caller hears the result before the tasks do; an empty callback does not stop the
    // reports.
    if (callback) callback(watched);
    if (!watched) return;
    MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::Daily_Ads, 1, true);
    MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::LJ_LookAds, 1, true);
  };
}

bool OpenAdAvailable() {
  ISDKUtils* bridge = ISDKUtils::inst();
  return bridge && bridge->IsOpenAdAvailable();
}

double RealTime() {
  return engine::Engine::Inst().realtimeSinceStartup();
}

}  // namespace

void AdsMgr::InitMgr() {
  engine::GameObject& main = engine::Engine::Inst().mainObject();
  if (!main.GetComponent<QlUtilsAds>()) main.AddComponent<QlUtilsAds>();
  Listen(MsgID::AdsPos, &AdsMgr::OnAdsPos);
  Listen(MsgID::ShowVideo, &AdsMgr::OnShowVideo);
  Listen(MsgID::HasVideo, [](IMsg*) { return MsgRstInt::Create(QlUtilsAds::CanLookVideo() ? 1 : 0); });
  Listen(MsgID::HasInterstitialVideo,
         [](IMsg*) { return MsgRstInt::Create(QlUtilsAds::CanLookInterVideo_() ? 1 : 0); });
  Listen(MsgID::ShowIntersVideo, &AdsMgr::OnShowIntersVideo);
  Listen(MsgID::ShowInterstitial, &AdsMgr::OnShowInterstitial);
}

IMsgResult* AdsMgr::OnAdsPos(IMsg* msg) {
  const int mask = MsgAs<MsgInt>(msg).Value_;
  // Repeating the current mask leaves the banners alone.
  if (mask == AdsPos_) return MsgRstInt::One();
  AdsPos_ = mask;
  if (mask & 1)
    QlUtilsAds::OnShowTopBanner();
  else
    QlUtilsAds::TopBannerDestory();
  if (mask & 2)
    QlUtilsAds::OnShowBigBanner(BannerPosition::Top);
  else
    QlUtilsAds::BigBannerDestory();
  if (mask & 4)
    QlUtilsAds::OnShowBannerBtm();
  else
    QlUtilsAds::BtmBannerDestory();
  // Has to follow the test of bit 2, whose other branch destroys the big banner: mask 8 first
  // clears it, then shows it at the bottom.
  if (mask & 8) QlUtilsAds::OnShowBigBanner(BannerPosition::Bottom);
  return MsgRstInt::One();
}

void AdsMgr::ExtraOpenAd() {
  // Each counted launch takes ten seconds off the wait: 300 launches give 15000 - 3000 = 12000
  // seconds.
  const double after = ExtraOpenAdAfter_ - 10.0 * AutoOpenMgr::LaunchCount_();
  // OpenAdAvailable is true only with a bridge, so the call below needs no null check.
  if (!QlUtilsAds::CanLookVideo() || RealTime() <= after || !OpenAdAvailable()) return;
  ISDKUtils::inst()->ShowOpenAd();
  ++ExtraOpenAdNum_;
  MsgSender::UmengLog("AddOpenAd", std::to_string(ExtraOpenAdNum_));
}

IMsgResult* AdsMgr::OnShowVideo(IMsg* msg) {
  CallBackBool callback = std::move(MsgAs<MsgCallBackBool>(msg).Cb_);
  ExtraOpenAd();
  if (MsgSender::HasVideo()) {
    QlUtilsAds::OnShowVideo(WithTaskReports(std::move(callback)));
  } else {
    MsgSender::SendStr(MsgID::TextTip, "广告没有准备好,请保证网络通畅");
    QlUtilsAds::Later(std::move(callback), false);
  }
  return MsgRstInt::One();
}

IMsgResult* AdsMgr::OnShowIntersVideo(IMsg* msg) {
  QlUtilsAds::OnShowInterVideo(WithTaskReports(std::move(MsgAs<MsgCallBackBool>(msg).Cb_)));
  return nullptr;
}

IMsgResult* AdsMgr::OnShowInterstitial(IMsg* msg) {
  CallBackBool callback = std::move(MsgAs<MsgCallBackBool>(msg).Cb_);
  engine::Engine& e = engine::Engine::Inst();
  // The interval is measured in real time and stamped in unscaled game time.
  if (RealTime() - LastInterTime_ <= InterInterval_) {
    // Exactly 60 seconds after the stamp is still too early. LastInterTime_ starts at 0, so the
    // first minute is refused too.
    QlUtilsAds::Later(std::move(callback), false);
    return MsgRstInt::Zero();
  }
  LastInterTime_ = static_cast<float>(e.unscaledTime());
  if (QlUtilsAds::InterAdsIsLoaded()) {
    ExtraOpenAd();
  } else if (OpenAdAvailable()) {
    if (!QlUtilsAds::RemoveAds_()) ISDKUtils::inst()->ShowOpenAd();
    MsgSender::UmengLog("SwitchInterAds", "OpenAds");
  }
  // Called even when no interstitial is loaded, because the caller's callback travels with it.
  QlUtilsAds::OnShowInterstitial(std::move(callback));
  return MsgRstInt::Zero();
}

void AdsMgr::OnUpdate(int tick) {
  // While an app-open advert is available the sum keeps growing: the reload follows once it is gone.
  if (OpenAdTick_ <= OpenAdReloadMs_) OpenAdTick_ += tick;
  // With 16 ms ticks the sum is 60000 after 3750 ticks, which is not yet enough; 60016 passes and
  // is held until the reload.
  if (OpenAdTick_ > OpenAdReloadMs_ && !OpenAdAvailable()) {
    OpenAdTick_ = 0;
    if (ISDKUtils* bridge = ISDKUtils::inst()) bridge->ReLoadOpenAds();
  }
}
