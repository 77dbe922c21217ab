/*
 * Runs advert units as small state machines: a load walks the id list, SDK callbacks move State_,
 * and Poll turns a finished show into 1 or 0 and starts the next load. Except for the mediation
 * video, a load's answer counts only while that load is in flight. Interstitials route their polls
 * through ShowWatchdog and rewarded kinds consult ShowTrack, so a silent SDK still yields a
 * result. Units must be polled every frame, because reload delays and timeouts advance there.
 * AdSdks::inst() must exist before a primary unit loads.
 */
#include "services/ad_units.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "frame/msg_bus.h"
#include "frame/msg_sender.h"
#include "frame/settings.h"

namespace {

float FrameTime() {
  return static_cast<float>(engine::Engine::Inst().deltaTime());
}

void LogClean(const char* kind) {
  if (MsgBus::Inst()) MsgSender::UmengLog("CleanAds", kind);
}

constexpr double kExpirySeconds = 3000;

}  // namespace

// --- AdUnit ---

double AdUnit::Now() {
  return engine::Engine::Inst().realtimeSinceStartup();
}

int AdUnit::StampNow() {
  // Truncation gives 0 during the first second, which a test for a stamp above 0 would read as no
  // advert, hence the floor: 0.4 s becomes 1, 12.9 s becomes 12.
  return std::max(1, static_cast<int>(Now()));
}

int AdUnit::StampGameTime() {
  return std::max(1, static_cast<int>(engine::Engine::Inst().time()));
}

uint64_t AdUnit::BeginLoad() {
  State_ = AdState::LOAD;
  inFlight_ = true;
  loadStartedAt_ = Now();
  return ++loadSerial_;
}

void AdUnit::SetReady() {
  // A result not yet polled must not be overwritten, or the show would go unreported; the flag
  // makes Poll go to DONE afterwards.
  if (State_ == AdState::SHOW || State_ == AdState::CLOSE)
    readyAfterResult_ = true;
  else
    State_ = AdState::DONE;
}

void AdUnit::Report(AdState result, bool advertWaiting) {
  readyAfterResult_ = readyAfterResult_ || advertWaiting;
  State_ = result;
}

bool AdUnit::NextId() {
  ++IdIndex_;
  return IdIndex_ < static_cast<int>(Ids_.size());
}

bool AdUnit::Answered(uint64_t serial) {
  // Ending the load here also makes a second answer to the same load return false.
  if (!IsCurrentLoad(serial)) return false;
  EndLoad();
  return true;
}

void AdUnit::LoadFailed(uint64_t serial) {
  if (!Answered(serial)) return;
  // With two ids, a first failure loads index 1 and a second runs OnAllFailed; IdIndex_ then stays
  // past the end until Load resets it.
  if (NextId())
    LoadCurrent();
  else
    OnAllFailed();
}

// The result is taken first, so a unit freed by it can start a load in the same call. ReloadTimer_
// starts at 0 but must be below 0, so a new unit loads on its second poll at the earliest. The
// delay runs from the load's start: with 15 s, a load that fails after 3 s is retried about 12 s
// later.
int AdUnit::Poll() {
  int result = -1;
  if (State_ == AdState::SHOW || State_ == AdState::CLOSE) {
    result = State_ == AdState::SHOW ? 1 : 0;
    State_ = readyAfterResult_ ? AdState::DONE : inFlight_ ? AdState::LOAD : AdState::NONE;
    readyAfterResult_ = false;
  }
  if (ReloadTimer_ < 0 && State_ == AdState::NONE) {
    ReloadTimer_ = ReloadDelay();
    Load(true);
    // A unit without usable ids stays in LOAD; one whose SDK answered at once keeps the answer.
    if (State_ == AdState::NONE) State_ = AdState::LOAD;
  }
  ReloadTimer_ -= FrameTime();
  // Each id gets its own 30 s, as BeginLoad restarts the clock. A timeout does not move on to the
  // next id: the next Load starts again from the first. A unit in LOAD with no request in flight
  // is not timed out.
  if (inFlight_ && State_ == AdState::LOAD && Now() - loadStartedAt_ > LoadTimeout_) {
    // The SDK never answered: the load is given up and a later one tries again.
    inFlight_ = false;
    ++loadSerial_;
    State_ = AdState::NONE;
  }
  return result;
}

// --- ShowTrack ---

void ShowTrack::Begin(double now) {
  active_ = true;
  opened_ = closed_ = false;
  askedAt_ = now;
}

void ShowTrack::Opened(double now) {
  if (!active_ || opened_) return;
  opened_ = true;
  openedAt_ = now;
}

void ShowTrack::ClosedWithoutResult(double now) {
  if (!active_ || closed_) return;
  closed_ = true;
  closedAt_ = now;
}

bool ShowTrack::TimedOut(double now) {
  if (!active_) return false;
  // Asked at 10 and never opened, a show ends just after 12; opened at 11 and closed at 40, it
  // ends at 41; opened at 11 and never closed, just after 131. A close without an open gets the
  // grace second, not the open timeout.
  const bool late = (closed_ && now - closedAt_ >= LateRewardGrace_) ||
                    (!opened_ && !closed_ && now - askedAt_ > NoOpenTimeout_) ||
                    (opened_ && now - openedAt_ > MaxShow_);
  if (late) active_ = false;
  return late;
}

// --- ShowWatchdog ---

bool ShowWatchdog::Settle() {
  if (settled_) return false;
  settled_ = true;
  ms_ = -1;
  return true;
}

bool ShowWatchdog::Poll(AdUnit& unit, int& result) {
  const int read = ms_;
  // The qualified call matters: a virtual Poll would come back into this watchdog and recurse
  // without end.
  result = unit.AdUnit::Poll();
  if (ms_ >= 0) ms_ -= 16;
  // The count drops from 2000 by 16 a poll, so poll 63 reads 2000 - 62 * 16 = 1008, the first
  // value within the window. Settle sets the count to -1, which keeps a show that has reported out
  // of it.
  if (result != -1 || read < 17 || read > 1015) return false;
  // The SDK said nothing about the show: it counts as shown.
  settled_ = true;
  ms_ = -1;
  // An interstitial stays DONE while it is shown, which blocks loading; NONE lets a later poll
  // fetch the next one.
  unit.State_ = AdState::NONE;
  result = 1;
  return true;
}

// --- BannerUnit ---

void BannerUnit::Load(bool isAuto) {
  if (!isAuto) Visible_ = true;
  // Asking during a load only marks the banner as wanted, and Loaded shows it when the answer
  // comes.
  if (Ids_.empty() || State_ == AdState::LOAD) return;
  if (State_ == AdState::NONE) {
    IdIndex_ = 0;
    LoadCurrent();
  } else if (!isAuto) {
    Show();
  }
}

void BannerUnit::Loaded(uint64_t serial) {
  if (!Answered(serial)) return;
  SetReady();
  if (Visible_)
    Show();
  else
    Hide();
}

// --- BannerAds ---

BannerAds::BannerAds(std::vector<std::string> ids, BannerPosition position, AdSize size, bool visible)
    : BannerUnit(std::move(ids), visible), Position_(position), Size_(size) {}

void BannerAds::LoadCurrent() {
  // The load is begun and the handlers are set before View_->Load, since the SDK may answer inside
  // that call. Each handler keeps its own serial, so an answer for a replaced view no longer
  // matches.
  const uint64_t serial = BeginLoad();
  if (View_) View_->Destroy();
  View_ = AdSdks::inst()->primary().CreateBanner(Ids_[static_cast<size_t>(IdIndex_)], Size_, Position_);
  View_->onLoaded = [this, serial] { Loaded(serial); };
  View_->onLoadFailed = [this, serial](const AdError&) { LoadFailed(serial); };
  View_->Load(NewRequest());
}

void BannerAds::OnAllFailed() {
  if (View_) View_->Destroy();
  View_.reset();
  State_ = AdState::NONE;
}

void BannerAds::Hide() {
  if (View_) View_->Hide();
  Visible_ = false;
}

void BannerAds::Show() {
  if (!View_) return;
  View_->Show();
  // SetPosition on the unit only stores the value; it reaches an existing view here.
  View_->SetPosition(Position_);
}

// --- FullScreenAds ---

void FullScreenAds::Load(bool) {
  if (State_ != AdState::NONE) return;
  IdIndex_ = 0;
  Visible_ = true;
  if (Ad_) Ad_->Destroy();
  Ad_.reset();
  // An empty id starts nothing.
  if (!Ids_.empty() && !Ids_[0].empty()) LoadCurrent();
}

void FullScreenAds::LoadCurrent() {
  const uint64_t serial = BeginLoad();
  const auto done = [this, serial](FullScreenAdPtr ad, const AdError* error) {
    if (!IsCurrentLoad(serial)) {
      if (ad) ad->Destroy();  // an answer to a load given up
      return;
    }
    EndLoad();
    if (error || !ad) {
      // An empty id ends the list: with "a", "" and "b", a failure of "a" never reaches "b".
      if (NextId() && !Ids_[static_cast<size_t>(IdIndex_)].empty())
        LoadCurrent();
      else
        OnAllFailed();
      return;
    }
    Ad_ = std::move(ad);
    SetReady();
    LoadedAt_ = StampNow();
  };
  AdSdks::inst()->primary().Load(Format_, Ids_[static_cast<size_t>(IdIndex_)], NewRequest(), done);
}

void FullScreenAds::OnAllFailed() {
  State_ = AdState::NONE;
}

FullScreenAd* FullScreenAds::TakeForShow() {
  if (!Ad_) return nullptr;
  // Moving leaves Ad_ empty for the next load while Shown_ keeps this advert alive, so handlers
  // can tell by its address whether an event belongs to the current show.
  Shown_ = std::move(Ad_);
  return Shown_.get();
}

void FullScreenAds::CleanAds(bool isHandle) {
  // An advert stamped 500 is discarded once real time passes 3500.
  if (!isHandle && !(State_ == AdState::DONE && LoadedAt_ != -1 && Now() - LoadedAt_ > kExpirySeconds))
    return;
  State_ = AdState::NONE;
  LoadedAt_ = -1;
  if (Ad_) Ad_->Destroy();
  Ad_.reset();
  LogClean(Kind_);
}

// --- InterstitialAds ---

void InterstitialAds::Shown() {
  if (!Watchdog_.Settle()) return;  // the show has given its result already
  LoadedAt_ = -1;
  Report(AdState::SHOW, Ad_ != nullptr);
}

void InterstitialAds::Show() {
  FullScreenAd* ad = TakeForShow();
  if (!ad) return;
  LoadedAt_ = -1;
  // Begun before ad->Show, because an event inside that call must find an unsettled show. Opening,
  // closing and failing all report 1; the first to arrive settles it.
  Watchdog_.Begin();
  const auto shown = [this, ad] {
    if (Shown_.get() == ad) Shown();
  };
  ad->onOpened = shown;
  ad->onClosed = shown;
  ad->onShowFailed = [shown](const AdError&) { shown(); };
  ad->Show(nullptr);
}

int InterstitialAds::Poll() {
  int result = -1;
  if (Watchdog_.Poll(*this, result)) LoadedAt_ = -1;
  CleanAds(false);
  return result;
}

void InterstitialAds::CleanAds(bool isHandle) {
  // Worked out before the base call, which resets the state and stamp this test reads.
  const bool expired =
      isHandle || (State_ == AdState::DONE && LoadedAt_ != -1 && Now() - LoadedAt_ > kExpirySeconds);
  FullScreenAds::CleanAds(isHandle);
  if (expired) Watchdog_.Stop();
}

// --- RewardedAds ---

void RewardedAds::Show() {
  FullScreenAd* ad = TakeForShow();
  if (!ad) return;
  Track_.Begin(Now());
  // Rejects events from an earlier advert and those after the result; the first of reward,
  // impression or failure ends the track.
  const auto mine = [this, ad] { return Shown_.get() == ad && Track_.active(); };
  const auto watched = [this, mine] {
    if (!mine()) return;
    Track_.End();
    Report(AdState::SHOW, Ad_ != nullptr);
  };
  ad->onOpened = [this, mine] {
    if (!mine()) return;
    Track_.Opened(Now());
    LoadedAt_ = -1;
    // Back at NONE, Poll can load the next advert while this one is on screen. If it arrives
    // before the reward, Report notes it and the unit returns to DONE.
    if (State_ == AdState::DONE) State_ = AdState::NONE;
  };
  if (impressionCounts_) ad->onImpression = watched;
  ad->onShowFailed = [this, mine](const AdError&) {
    if (!mine()) return;
    // The show broke off before anything counted: closed without success.
    Track_.End();
    LoadedAt_ = -1;
    Report(AdState::CLOSE, Ad_ != nullptr);
  };
  ad->onClosed = [this, mine] {
    // No result yet: a reward may still follow, and otherwise Poll reports the close after the
    // grace time.
    if (mine()) Track_.ClosedWithoutResult(Now());
  };
  ad->Show(watched);
}

int RewardedAds::Poll() {
  CleanAds(false);
  // Must precede AdUnit::Poll, so that the CLOSE set here is returned as 0 by the same call.
  if (Track_.TimedOut(Now())) Report(AdState::CLOSE, Ad_ != nullptr);
  return AdUnit::Poll();
}

// --- MedBannerAds ---

MedBannerAds::MedBannerAds(std::vector<std::string> ids, MediationAdsSdk& sdk, AdSize size, bool visible)
    : BannerUnit(std::move(ids), visible), Sdk_(sdk), Size_(size) {
  // These events carry no load number, so they are matched to the newest load. The handlers hold
  // `this`, and assigning them replaces earlier ones, so one unit per format can listen.
  MediationEvents& events = Sdk_.events();
  events.bannerLoaded = [this] { Loaded(serial_); };
  events.bannerLoadFailed = [this](const AdError&) { LoadFailed(serial_); };
}

void MedBannerAds::LoadCurrent() {
  serial_ = BeginLoad();
  displayed_ = false;
  // No id is passed on: the list only sets how many attempts are made before OnAllFailed.
  Sdk_.LoadBanner(Size_, BannerPosition::Bottom);
}

void MedBannerAds::OnAllFailed() {
  Sdk_.DestroyBanner();
  displayed_ = false;
  State_ = AdState::NONE;
}

void MedBannerAds::Show() {
  Sdk_.DisplayBanner();
  displayed_ = true;
}

void MedBannerAds::Hide() {
  Sdk_.HideBanner();
  displayed_ = false;
  Visible_ = false;
}

void MedBannerAds::HideIfVisible() {
  if (!displayed_) return;
  Sdk_.HideBanner();
  displayed_ = false;
}

void MedBannerAds::DisplayIfVisible() {
  // While a load is running nothing is displayed here; Loaded does it on arrival if the banner is
  // still wanted.
  if (!Visible_ || displayed_ || State_ != AdState::DONE) return;
  Sdk_.DisplayBanner();
  displayed_ = true;
}

// --- MedInterstitialAds ---

MedInterstitialAds::MedInterstitialAds(std::vector<std::string> ids, MediationAdsSdk& sdk)
    : AdUnit(std::move(ids)), Sdk_(sdk) {
  MediationEvents& events = Sdk_.events();
  events.interReady = [this] {
    if (Answered(serial_)) SetReady();
  };
  events.interLoadFailed = [this](const AdError&) { LoadFailed(serial_); };
  events.interOpened = [this] { Shown(); };
  events.interClosed = [this] { Shown(); };
  events.interShowFailed = [this](const AdError&) { Shown(); };
}

void MedInterstitialAds::Load(bool) {
  // Unlike the primary units, this one loads even with an empty id list, which then allows a
  // single attempt.
  if (State_ != AdState::NONE) return;
  IdIndex_ = 0;
  Visible_ = true;
  LoadCurrent();
}

void MedInterstitialAds::LoadCurrent() {
  serial_ = BeginLoad();
  Sdk_.LoadInterstitial();
}

void MedInterstitialAds::OnAllFailed() {
  State_ = AdState::NONE;
}

void MedInterstitialAds::Shown() {
  if (Watchdog_.Settle()) Report(AdState::SHOW, false);
}

void MedInterstitialAds::Show() {
  Watchdog_.Begin();
  Sdk_.ShowInterstitial();
}

int MedInterstitialAds::Poll() {
  int result = -1;
  Watchdog_.Poll(*this, result);
  return result;
}

// --- MedVideoAds ---

MedVideoAds::MedVideoAds(std::vector<std::string> ids, MediationAdsSdk& sdk)
    : AdUnit(std::move(ids)), Sdk_(sdk) {
  // Subscribed at once: the SDK fetches its videos by itself and may say so before the first load.
  MediationEvents& events = Sdk_.events();
  events.videoAvailability = [this](bool available) {
    if (available) {
      EndLoad();
      SetReady();
      LoadedAt_ = StampGameTime();
    } else if (State_ == AdState::LOAD || State_ == AdState::DONE) {
      EndLoad();
      LoadedAt_ = -1;
      if (NextId())
        State_ = AdState::LOAD;
      else
        OnAllFailed();
    }
  };
  events.videoOpened = [this] {
    if (!Track_.active()) return;
    Track_.Opened(Now());
    LoadedAt_ = -1;
    if (State_ == AdState::DONE) State_ = AdState::NONE;
  };
  events.videoShowFailed = [this](const AdError&) {
    if (!Track_.active()) return;
    Track_.End();
    LoadedAt_ = -1;
    Report(AdState::CLOSE, false);
  };
  events.videoRewarded = [this] {
    if (!Track_.active()) return;
    Track_.End();
    // Opening set the stamp to -1, so a positive one means another video became available during
    // the show.
    Report(AdState::SHOW, LoadedAt_ > 0);
  };
  events.videoClosed = [this] {
    if (Track_.active()) Track_.ClosedWithoutResult(Now());
  };
}

void MedVideoAds::Load(bool) {
  // BeginLoad is not called, so the 30 s timeout does not apply; Poll itself moves the unit to
  // LOAD.
  if (State_ != AdState::NONE) return;
  IdIndex_ = 0;
  Visible_ = true;
  // The SDK fetches by itself: the unit waits for its availability.
}

void MedVideoAds::OnAllFailed() {
  State_ = AdState::NONE;
}

void MedVideoAds::Show() {
  Track_.Begin(Now());
  Sdk_.ShowRewardedVideo();
}

int MedVideoAds::Poll() {
  if (Track_.TimedOut(Now())) Report(AdState::CLOSE, LoadedAt_ > 0);
  return AdUnit::Poll();
}

// --- AdUnitIds ---

const std::vector<std::string>* AdUnitIds::Find(const char* role) {
  const auto& ids = Settings::Get().adUnitIds;
  auto it = ids.find(role);
  // The pointer leads into the settings' map and is valid only as long as that entry is.
  return it == ids.end() ? nullptr : &it->second;
}
