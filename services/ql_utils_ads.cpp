/*
 * Runs the adverts from consent to the answer a caller gets. StartStep asks for consent until
 * OkBack hears a status and InitAds builds the advert containers; from then on PollContainers
 * turns their results into answers. One full-screen request is pending at a time, in CallBack_,
 * and its answer goes through later_ so that it reaches the caller in a later frame. The static
 * functions work on the registered instance and have an answer of their own when there is none.
 * Update drives all this and has to be called frame by frame.
 */
#include "services/ql_utils_ads.h"

#include <exception>

#include "engine/engine.h"
#include "frame/ads_flags.h"
#include "frame/app_param.h"
#include "frame/isdk_utils.h"
#include "frame/msg_bus.h"
#include "frame/msg_sender.h"
#include "frame/settings.h"

namespace {

// The banner flags of the bound run.
struct BannerWanted {
  // Kept apart from the containers so that a banner can be asked for before InitAds has built
  // them; InitAds passes the flags on.
  bool top = false, btm = false, big = false;
};

double RealTime() {
  return engine::Engine::Inst().realtimeSinceStartup();
}

std::vector<std::string> IdsOf(const char* role) {
  const std::vector<std::string>* ids = AdUnitIds::Find(role);
  return ids ? *ids : std::vector<std::string>{};
}

bool OpenAdAvailable() {
  ISDKUtils* bridge = ISDKUtils::inst();
  return bridge && bridge->IsOpenAdAvailable();
}

}  // namespace

QlUtilsAds* QlUtilsAds::inst() {
  return engine::FindInstanceOf<QlUtilsAds>();
}

QlUtilsAds::~QlUtilsAds() {
  // An older instance going away must not unregister a newer one.
  if (inst() == this) engine::InstanceOf<QlUtilsAds>() = nullptr;
}

bool& QlUtilsAds::BannerShowTop_() {
  return engine::PerRun<BannerWanted>().top;
}
bool& QlUtilsAds::BannerShowBtm_() {
  return engine::PerRun<BannerWanted>().btm;
}
bool& QlUtilsAds::BannerShowBig_() {
  return engine::PerRun<BannerWanted>().big;
}
bool& QlUtilsAds::RemoveAds_() {
  return AdsFlags::Get().RemoveAds;
}
bool& QlUtilsAds::isTouch() {
  return AdsFlags::Get().isTouch;
}

void QlUtilsAds::Awake() {
  engine::InstanceOf<QlUtilsAds>() = this;
  AdSdks::Ensure();
  later_.reserve(8);
  delivering_.reserve(8);
}

// --- queries ---

bool QlUtilsAds::CanLookVideo() {
  QlUtilsAds* self = inst();
  if (!self) return false;
  for (const auto* pair : {self->VideoAds1_.get(), self->VideoAds2_.get()})
    if (pair && pair->ReadyStamp() > 0) return true;
  return false;
}

bool QlUtilsAds::CanLookInterVideo_() {
  QlUtilsAds* self = inst();
  if (!self) return true;
  return self->InterVideoAds_ && self->InterVideoAds_->IsLoaded();
}

bool QlUtilsAds::InterAdsIsLoaded() {
  QlUtilsAds* self = inst();
  return self && self->InterAds_ && self->InterAds_->IsLoaded();
}

// --- callbacks ---

void QlUtilsAds::Later(CallBackBool callback, bool value) {
  if (!callback) return;
  QlUtilsAds* self = inst();
  if (!self) {
    // There is no queue without an instance, so the caller is answered inside its own call.
    callback(value);
    return;
  }
  self->later_.push_back({std::move(callback), value, engine::Engine::Inst().frameCount()});
}

void QlUtilsAds::CallBack(bool status) {
  QlUtilsAds* self = inst();
  if (!self || !self->CallBack_) return;
  // Taking the callback out first gives a request one answer: a second result finds CallBack_
  // empty.
  Later(std::exchange(self->CallBack_, nullptr), status);
}

void QlUtilsAds::Await(CallBackBool callback) {
  // The request this one replaces will never get its result: it hears false instead of nothing.
  if (CallBack_) Later(std::exchange(CallBack_, nullptr), false);
  CallBack_ = std::move(callback);
  pendingSince_ = RealTime();
}

void QlUtilsAds::DeliverDue() {
  const int64_t frame = engine::Engine::Inst().frameCount();
  size_t kept = 0;
  for (size_t i = 0; i < later_.size(); ++i) {
    // An entry waits until the frame number has passed its own. In frame 100, entries of frames
    // 99, 99 and 100 give two to deliver; the third moves to index 0 and kept is 1.
    if (later_[i].frame < frame)
      delivering_.push_back(std::move(later_[i]));
    else if (kept++ != i)
      later_[kept - 1] = std::move(later_[i]);
  }
  // later_ is settled before the callbacks run, since one may add to it; the loop below walks
  // delivering_, which they leave alone.
  later_.resize(kept);
  // A callback that asks for another advert queues its answer for a later frame.
  for (Deferred& d : delivering_) d.callback(d.value);
  delivering_.clear();
}

// --- show requests ---

void QlUtilsAds::OnShowVideo(CallBackBool callback) {
  QlUtilsAds* self = inst();
  if (!self) {
    Later(std::move(callback), false);
    return;
  }
  self->Await(std::move(callback));
  // Stamps of 0 and below mean that nothing is loaded, with -1 for a missing pair. Stamps 5 and 3
  // show the second pair, 4 and 4 the first, 0 and 3 the second.
  const int a = self->VideoAds1_ ? self->VideoAds1_->ReadyStamp() : -1;
  const int b = self->VideoAds2_ ? self->VideoAds2_->ReadyStamp() : -1;
  if (a <= 0 && b <= 0) {
    CallBack(false);
    return;
  }
  // The advert loaded earlier goes first; on equal stamps the first pair.
  if (b <= 0 || (a > 0 && a <= b))
    self->VideoAds1_->ShowAd();
  else
    self->VideoAds2_->ShowAd();
}

void QlUtilsAds::OnShowInterstitial(CallBackBool callback) {
  if (RemoveAds_()) {
    Later(std::move(callback), true);
    return;
  }
  QlUtilsAds* self = inst();
  if (!self) {
    Later(std::move(callback), false);
    return;
  }
  self->Await(std::move(callback));
  if (self->InterAds_ && self->InterAds_->IsLoaded())
    self->InterAds_->ShowAd();
  else
    CallBack(false);
}

void QlUtilsAds::OnShowInterVideo(CallBackBool callback) {
  QlUtilsAds* self = inst();
  if (!self) {
    Later(std::move(callback), false);
    return;
  }
  self->Await(std::move(callback));
  if (self->InterVideoAds_ && self->InterVideoAds_->IsLoaded())
    self->InterVideoAds_->ShowAd();
  else
    CallBack(false);
}

// --- banners ---

void QlUtilsAds::OnShowTopBanner() {
  if (RemoveAds_()) return;
  BannerShowTop_() = true;
  if (QlUtilsAds* self = inst(); self && self->TopAds_) self->TopAds_->ShowAll();
}

void QlUtilsAds::OnShowBannerBtm() {
  if (RemoveAds_()) return;
  BannerShowBtm_() = true;
  if (QlUtilsAds* self = inst(); self && self->BtmAds_) self->BtmAds_->ShowAll();
}

void QlUtilsAds::OnShowBigBanner(BannerPosition position) {
  if (RemoveAds_()) return;
  BannerShowBig_() = true;
  if (QlUtilsAds* self = inst(); self && self->BigAds_) {
    self->BigAds_->SetPosition(position);
    self->BigAds_->ShowAll();
  }
}

void QlUtilsAds::TopBannerDestory() {
  // RemoveAds_ is not asked here, so banners already up can be taken down after the adverts are
  // removed.
  BannerShowTop_() = false;
  if (QlUtilsAds* self = inst(); self && self->TopAds_) self->TopAds_->HideAll();
}

void QlUtilsAds::BtmBannerDestory() {
  BannerShowBtm_() = false;
  if (QlUtilsAds* self = inst(); self && self->BtmAds_) self->BtmAds_->HideAll();
}

void QlUtilsAds::BigBannerDestory() {
  BannerShowBig_() = false;
  if (QlUtilsAds* self = inst(); self && self->BigAds_) self->BigAds_->HideAll();
}

// --- expiry on request ---

void QlUtilsAds::CleanVideo() {
  if (QlUtilsAds* self = inst())
    for (auto* pair : {self->VideoAds1_.get(), self->VideoAds2_.get()})
      if (pair) pair->CleanAds();
}

void QlUtilsAds::CleanIntersitital() {
  if (QlUtilsAds* self = inst(); self && self->InterAds_) self->InterAds_->CleanAds();
}

void QlUtilsAds::CleanInterstitalVideo() {
  if (QlUtilsAds* self = inst(); self && self->InterVideoAds_) self->InterVideoAds_->CleanAds();
}

// --- start-up ---

void QlUtilsAds::OnMessage(std::string_view method, std::string_view arg) {
  if (method == "OkBack") OkBack(arg);
}

void QlUtilsAds::OkBack(std::string_view status) {
  // Another status counts for nothing until a choice is known; after that it still leads to
  // InitAds, which does its work once.
  if (status == "NON_PERSONALIZED")
    IsChildAds_ = 1;
  else if (status == "PERSONALIZED")
    IsChildAds_ = 2;
  else if (IsChildAds_ == 0)
    return;
  InitAds();
}

void QlUtilsAds::InitAds() {
  if (isLinkAdsed) return;
  isLinkAdsed = true;
  AdSdks& sdks = AdSdks::Ensure();
  MediationAdsSdk& med = sdks.mediation();
  // Not child-directed, not age-restricted.
  med.SetMetaData("audience.child_directed", "0");
  med.SetMetaData("audience.age_restricted", "false");
  med.SetMetaData("audience.under_consent_age", "false");
  med.Init(Settings::Get().adsMediationAppKey, {AdFormat::Rewarded, AdFormat::Interstitial, AdFormat::Banner},
           [this] { OnMediationReady(); });
  if (AdUnitIds::Find("VideoIds1")) VideoAds1_ = std::make_unique<VideoPair>(IdsOf("VideoIds1"));
  if (AdUnitIds::Find("VideoIds2")) VideoAds2_ = std::make_unique<VideoPair>(IdsOf("VideoIds2"));
  if (AdUnitIds::Find("InterVideoIds"))
    InterVideoAds_ = std::make_unique<InterVideoHolder>(IdsOf("InterVideoIds"));
  if (AdUnitIds::Find("InterIds")) InterAds_ = std::make_unique<InterPair>(IdsOf("InterIds"));
  PrimaryAdsSdk& primary = sdks.primary();
  engine::Engine& e = engine::Engine::Inst();
  const int safeWidth = AppParam::ScreenWidth_() > 0 ? AppParam::ScreenWidth_() : e.screenWidth;
  // A scale of 0 or less would spoil the division, so 1 takes its place. A width of 1080 at scale
  // 2.75 gives 392.7, cut to 392.
  const float scale = primary.DeviceScale() > 0 ? primary.DeviceScale() : 1.0f;
  const AdSize adaptive = primary.AdaptiveBannerSize(static_cast<int>(static_cast<float>(safeWidth) / scale));
  TopAds_ =
      std::make_unique<BannerPair>(BannerPosition::Top, adaptive, IdsOf("TopBannerIds"), BannerShowTop_());
  BtmAds_ =
      std::make_unique<BannerPair>(BannerPosition::Bottom, adaptive, IdsOf("BtmBannerIds"), BannerShowBtm_());
  BigAds_ = std::make_unique<BannerPair>(BannerPosition::Top, primary.MediumRectangle(),
                                         IdsOf("BigBannerIds"), BannerShowBig_());
}

void QlUtilsAds::OnMediationReady() {
  const AdSize standard = AdSdks::Ensure().primary().StandardBanner();
  if (BtmAds_)
    BtmAds_->AddMediation(BannerPosition::Bottom, standard, IdsOf("MedBannerIds"), BannerShowBtm_());
  if (InterAds_) InterAds_->AddMediation({});
  if (VideoAds1_) VideoAds1_->AddMediation();
}

void QlUtilsAds::StartStep() {
  if (isLinkAdsed) return;
  // No bridge counts as reachable. Offline, the countdown stands still rather than using up a try.
  if (ISDKUtils* bridge = ISDKUtils::inst(); bridge && !bridge->NetworkReachable()) return;
  time -= static_cast<float>(engine::Engine::Inst().deltaTime());
  if (time >= 0) return;
  // Until InitAds has run, the request is repeated each time StartRetry_ seconds have gone by.
  time = StartRetry_;
  AdSdks& sdks = AdSdks::Ensure();
  PrimaryAdsSdk& primary = sdks.primary();
  primary.SetPauseAppOnBackground(true);
  primary.Initialize([] {
    // Looked up when the answer comes, as the SDKs may be gone by then.
    if (AdSdks* s = AdSdks::inst()) s->primary().SetMediationConsent(true);
  });
  try {
    sdks.RequestConsentInfoUpdate(Settings::Get().adsPublisherId, AppParam::PrivacyURL_());
  } catch (const std::exception& e) {
    engine::Engine::Inst().log().Warning(std::string("广告同意请求失败：") + e.what());
  }
}

// --- the frame ---

void QlUtilsAds::PollContainers() {
  const int results[] = {VideoAds1_ ? VideoAds1_->PollResult() : -1,
                         VideoAds2_ ? VideoAds2_->PollResult() : -1, InterAds_ ? InterAds_->PollResult() : -1,
                         InterVideoAds_ ? InterVideoAds_->PollResult() : -1};
  // -1 is no result, 1 a success, and anything else a failure. If two containers answer in one
  // frame, the first in the array gets CallBack_ and the other finds it empty.
  for (int r : results)
    if (r != -1) CallBack(r == 1);
  for (auto* pair : {TopAds_.get(), BtmAds_.get(), BigAds_.get()})
    if (pair) pair->UpdateBanners();
}

void QlUtilsAds::Update() {
  DeliverDue();
  StartStep();
  // Polling comes before the time-out below, so a result that arrives in the last frame still
  // counts.
  if (IsChildAds_ != 0) PollContainers();
  if (CallBack_ && RealTime() - pendingSince_ > PendingLimit_) {
    engine::Engine::Inst().log().Warning("广告结果超时");
    CallBack(false);
  }
}

// --- focus and pause ---

void QlUtilsAds::OnApplicationFocus(bool hasFocus) {
  const double now = RealTime();
  ISDKUtils* bridge = ISDKUtils::inst();
  if (!hasFocus) {
    // t marks when focus was lost. Leaving at 100 after a touch and returning at 125 gives 25,
    // over the limit of 20; without a touch t is 10099 and the difference is negative.
    t = isTouch() ? now : now + 9999;
    if (bridge) bridge->SetBadger(1);
    isTouch() = false;
    return;
  }
  // A pending request can mean that an advert is on screen, and coming back from it must not bring
  // up another.
  if (CallBack_) return;
  if (now - t > 20 && now - other_t > 20 && engine::Engine::Inst().time() > 60) {
    if ((InterAds_ && InterAds_->IsPrimaryLoaded()) || !OpenAdAvailable()) {
      // A null callback leaves CallBack_ empty, so this advert's result is answered to nobody.
      OnShowInterstitial(nullptr);
    } else {
      if (bridge) bridge->ShowOpenAd();
      if (MsgBus::Inst()) MsgSender::UmengLog("OpenAd", "插页过期了，播放开屏");
    }
  } else if (OpenAdAvailable()) {
    if (bridge) bridge->ShowOpenAd();
    // Set ahead of now: shown at 200, other_t is 230, and the first branch stays shut until after
    // 250.
    other_t = now + 30;
  }
}

void QlUtilsAds::OnApplicationPause(bool paused) {
  if (AdSdks* sdks = AdSdks::inst()) sdks->mediation().OnApplicationPause(paused);
}
