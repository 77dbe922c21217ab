#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/ad_sdk.h"

// The state of an advert unit. SHOW and CLOSE last until the next Poll, which reports them once.
enum class AdState { NONE = 0, LOAD = 1, DONE = 2, SHOW = 3, CLOSE = 4 };

// One advert format of one SDK: loads over a list of unit ids (the next id after a failure),
// reloads after a delay, expires old adverts, and turns the SDK's events into a state that Poll
// reports as a result: -1 nothing to report, 1 finished with success, 0 closed without success.
//
// Whatever the SDK does, a unit reports one result per show: events of a show that has already
// given its result (a second answer, a reward after the close was reported) are ignored, an
// answer to a load the unit has given up is ignored, a load that gets no answer for
// LoadTimeout_ seconds is given up (the unit retries after its reload delay), and a load that
// finishes while a result waits to be reported keeps the advert for after the report. Units live
// for the run; they are not copied.
class AdUnit {
 public:
  static constexpr double LoadTimeout_ = 30;  // seconds of real time without an answer

  explicit AdUnit(std::vector<std::string> ids) : Ids_(std::move(ids)) {}
  virtual ~AdUnit() = default;
  AdUnit(const AdUnit&) = delete;
  AdUnit& operator=(const AdUnit&) = delete;

  std::vector<std::string> Ids_;  // tried in order on load failure
  int IdIndex_ = 0;               // the id being loaded
  AdState State_ = AdState::NONE;
  float ReloadTimer_ = 0;  // seconds; decreased by the frame time on every Poll
  bool Visible_ = false;   // banners: wanted visible; the others: set on every load start

  virtual float ReloadDelay() { return 15; }
  virtual void Load(bool isAuto) = 0;
  virtual void OnAllFailed() = 0;
  virtual int Poll();
  virtual void Hide() {}
  virtual void Show() {}
  AdRequest NewRequest() const { return {}; }

 protected:
  // Real time since start, in seconds.
  static double Now();
  // Whole seconds of real time since start, at least 1: a stamp above 0 means ready.
  static int StampNow();
  static int StampGameTime();

  // A load asks the SDK: LOAD until it answers. The number tells an answer to this load from an
  // answer to one the unit gave up.
  uint64_t BeginLoad();
  bool IsCurrentLoad(uint64_t serial) const { return inFlight_ && serial == loadSerial_; }
  void EndLoad() { inFlight_ = false; }
  // The advert loaded: DONE, or kept for after a result that waits to be reported.
  void SetReady();
  // A show's result (SHOW or CLOSE); when another advert has loaded meanwhile
  // (`advertWaiting`), the unit is DONE again after the report.
  void Report(AdState result, bool advertWaiting);
  // Goes to the next id: true when there is one to load.
  bool NextId();
  // Loads the id at IdIndex_.
  virtual void LoadCurrent() {}
  // The SDK answered the load `serial`: false when the unit has given that load up.
  bool Answered(uint64_t serial);
  // The load `serial` failed: the next id loads, or OnAllFailed runs when none is left.
  void LoadFailed(uint64_t serial);

 private:
  uint64_t loadSerial_ = 0;
  bool inFlight_ = false;
  double loadStartedAt_ = 0;
  bool readyAfterResult_ = false;
};

// The progress of one show of a rewarded advert: it gives one result. A show that never opens is
// closed without success after NoOpenTimeout_; a close without a reward waits LateRewardGrace_
// for a reward the SDK sends after the close; a show that neither ends nor rewards is closed
// without success after MaxShow_.
class ShowTrack {
 public:
  static constexpr double NoOpenTimeout_ = 2;  // as the interstitials' watchdog
  static constexpr double LateRewardGrace_ = 1;
  static constexpr double MaxShow_ = 120;

  void Begin(double now);
  bool active() const { return active_; }
  void Opened(double now);
  void ClosedWithoutResult(double now);
  void End() { active_ = false; }
  // True once when the show should end without success now.
  bool TimedOut(double now);

 private:
  bool active_ = false, opened_ = false, closed_ = false;
  double askedAt_ = 0, openedAt_ = 0, closedAt_ = 0;
};

// The watchdog of one interstitial show: the show gives one result, and a show the SDK says nothing
// about counts as shown on the 63rd poll after it began (about a second of frames). Both SDKs'
// interstitials keep one.
class ShowWatchdog {
 public:
  // A show begins: the watchdog counts its polls.
  void Begin() {
    ms_ = 2000;
    settled_ = false;
  }
  // The SDK told the show's end: true the first time for a show, when the unit reports it.
  bool Settle();
  // The advert was discarded: the watchdog counts no more.
  void Stop() { ms_ = -1; }
  // Polls `unit` (its AdUnit::Poll) into `result`. When the show has had no word from the SDK for
  // its count, the show is settled, the unit is NONE and `result` is 1: then it returns true.
  bool Poll(AdUnit& unit, int& result);

 private:
  int ms_ = -1;          // counts down 16 a poll while a show waits for its word; -1 when none
  bool settled_ = true;  // the show in progress has given its result
};

// What both SDKs' banners share: a load that asks first shows the banner, and a banner that loads
// shows or hides itself as it is wanted.
class BannerUnit : public AdUnit {
 public:
  void Load(bool isAuto) override;

 protected:
  BannerUnit(std::vector<std::string> ids, bool visible) : AdUnit(std::move(ids)) { Visible_ = visible; }
  void Loaded(uint64_t serial);
};

// The primary SDK's banner view for one position.
class BannerAds final : public BannerUnit {
 public:
  BannerAds(std::vector<std::string> ids, BannerPosition position, AdSize size, bool visible);
  void OnAllFailed() override;
  void Hide() override;
  void Show() override;
  void SetPosition(BannerPosition position) { Position_ = position; }

 private:
  void LoadCurrent() override;
  std::unique_ptr<BannerView> View_;
  BannerPosition Position_;
  AdSize Size_;
};

// What the primary SDK's full-screen units share: the load of one advert over the ids, the
// advert held until it is shown, its load stamp and its expiry.
class FullScreenAds : public AdUnit {
 public:
  void Load(bool isAuto) override;
  void OnAllFailed() override;
  // Discards a loaded advert older than 3000 s, or with `isHandle` any advert, and logs it.
  virtual void CleanAds(bool isHandle);

  int LoadedAt_ = -1;  // whole seconds of real time at load; -1 when nothing usable is loaded

 protected:
  FullScreenAds(std::vector<std::string> ids, AdFormat format, const char* kind)
      : AdUnit(std::move(ids)), Format_(format), Kind_(kind) {}
  // Moves the loaded advert on screen; null when none is held.
  FullScreenAd* TakeForShow();

  FullScreenAdPtr Ad_;     // loaded, not shown yet
  FullScreenAdPtr Shown_;  // on screen

 private:
  void LoadCurrent() override;
  AdFormat Format_;
  const char* Kind_;  // the unit kind the expiry log names
};

// The primary SDK's interstitial.
class InterstitialAds final : public FullScreenAds {
 public:
  explicit InterstitialAds(std::vector<std::string> ids)
      : FullScreenAds(std::move(ids), AdFormat::Interstitial, "Interstitial") {}
  int Poll() override;
  void Show() override;
  void CleanAds(bool isHandle) override;

 private:
  void Shown();
  ShowWatchdog Watchdog_;
};

// The primary SDK's rewarded kinds: a show ends in one result, with the rules of ShowTrack.
class RewardedAds : public FullScreenAds {
 public:
  float ReloadDelay() override { return 20; }
  int Poll() override;
  void Show() override;

 protected:
  // `impressionCounts`: an impression alone makes the show a success.
  RewardedAds(std::vector<std::string> ids, AdFormat format, const char* kind, bool impressionCounts)
      : FullScreenAds(std::move(ids), format, kind), impressionCounts_(impressionCounts) {}

 private:
  bool impressionCounts_;
  ShowTrack Track_;
};

// The primary SDK's rewarded advert: watched once an impression is recorded or the reward earned.
class VideoAds final : public RewardedAds {
 public:
  explicit VideoAds(std::vector<std::string> ids)
      : RewardedAds(std::move(ids), AdFormat::Rewarded, "VideoAds", true) {}
};

// The primary SDK's rewarded interstitial: watched once the reward is earned; an empty id loads
// nothing.
class InterstitialVideoAds final : public RewardedAds {
 public:
  explicit InterstitialVideoAds(std::vector<std::string> ids)
      : RewardedAds(std::move(ids), AdFormat::RewardedInterstitial, "InterstitialVideoAds", false) {}
};

// The mediation SDK's banner: a standard banner at the bottom.
class MedBannerAds final : public BannerUnit {
 public:
  MedBannerAds(std::vector<std::string> ids, MediationAdsSdk& sdk, AdSize size, bool visible);
  void OnAllFailed() override;
  void Hide() override;
  void Show() override;
  // Hides or shows the SDK's banner without changing whether it is wanted.
  void HideIfVisible();
  void DisplayIfVisible();

 private:
  void LoadCurrent() override;
  MediationAdsSdk& Sdk_;
  AdSize Size_;
  uint64_t serial_ = 0;
  bool displayed_ = false;
};

// The mediation SDK's interstitial.
class MedInterstitialAds final : public AdUnit {
 public:
  MedInterstitialAds(std::vector<std::string> ids, MediationAdsSdk& sdk);
  void Load(bool isAuto) override;
  void OnAllFailed() override;
  int Poll() override;
  void Show() override;
  bool SdkReady() { return Sdk_.IsInterstitialReady(); }

 private:
  void LoadCurrent() override;
  void Shown();
  MediationAdsSdk& Sdk_;
  uint64_t serial_ = 0;
  ShowWatchdog Watchdog_;
};

// The mediation SDK's rewarded video, which the SDK fetches by itself.
class MedVideoAds final : public AdUnit {
 public:
  MedVideoAds(std::vector<std::string> ids, MediationAdsSdk& sdk);
  float ReloadDelay() override { return 20; }
  void Load(bool isAuto) override;
  void OnAllFailed() override;
  int Poll() override;
  void Show() override;

  int LoadedAt_ = -1;  // whole seconds of game time when it became available

 private:
  MediationAdsSdk& Sdk_;
  ShowTrack Track_;
};

// The unit id lists of each role, from the settings ("ad_unit_ids"). A role the settings do not
// name has no list: its container is not made.
struct AdUnitIds {
  static const std::vector<std::string>* Find(const char* role);
};
