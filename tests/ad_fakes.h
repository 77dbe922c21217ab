/*
 * Stands in for the SDK interfaces with objects that record what the advert units ask for and
 * leave the answers to the test. A load of the primary network waits in `loads` with its callback
 * until FillFirst or Fail takes it out and runs that callback, so the unit reacts inside the
 * test's own call. The mediation network has no such queue: the test calls the handlers in `ev`
 * itself. Show calls count or set a flag and raise no event, so silence, late answers and double
 * answers can all be played.
 */
#pragma once

// Scripted advertising SDKs for tests: every load, show and event is under the test's control.

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "services/ad_sdk.h"

class FakeAd final : public FullScreenAd {
 public:
  explicit FakeAd(AdFormat format) : format(format) {}
  void Show(std::function<void()> onReward) override {
    ++shows;
    // Kept rather than called, so a test can grant the reward late, twice or not at all; it is
    // empty until the first Show.
    reward = std::move(onReward);
  }
  void Destroy() override { destroyed = true; }

  AdFormat format;
  int shows = 0;
  bool destroyed = false;
  std::function<void()> reward;
};

class FakeBanner final : public BannerView {
 public:
  // Lists itself in `registry` while it lives (the list may go first, at the end of a test).
  explicit FakeBanner(const std::shared_ptr<std::vector<FakeBanner*>>& registry) : registry_(registry) {
    registry->push_back(this);
  }
  ~FakeBanner() override {
    // A banner that outlives the list gets null from lock() and skips the removal.
    if (auto registry = registry_.lock()) std::erase(*registry, this);
  }
  void Load(const AdRequest&) override { ++loads; }
  void Show() override { shown = true; }
  void Hide() override { shown = false; }
  void SetPosition(BannerPosition p) override { position = p; }
  // Only a flag: the banner stays in the registry until its destructor runs.
  void Destroy() override { destroyed = true; }

  std::string id;
  int loads = 0;
  bool shown = false, destroyed = false;
  BannerPosition position = BannerPosition::Bottom;

 private:
  std::weak_ptr<std::vector<FakeBanner*>> registry_;
};

class FakePrimary final : public PrimaryAdsSdk {
 public:
  struct Asked {
    AdFormat format;
    std::string id;
    LoadDone done;
  };

  void Initialize(std::function<void()> done) override {
    ++initializations;
    // Answers before Initialize returns, unlike the mediation Init below, which holds its
    // callback.
    if (done) done();
  }
  void SetPauseAppOnBackground(bool) override {}
  void SetMediationConsent(bool consent) override { mediationConsent = consent; }
  AdSize AdaptiveBannerSize(int width) override { return {width, 50}; }
  AdSize MediumRectangle() override { return {300, 250}; }
  AdSize StandardBanner() override { return {320, 50}; }
  float DeviceScale() override { return 1; }
  std::unique_ptr<BannerView> CreateBanner(std::string_view id, AdSize, BannerPosition position) override {
    auto banner = std::make_unique<FakeBanner>(live_);
    banner->id = std::string(id);
    banner->position = position;
    return banner;
  }
  void Load(AdFormat format, std::string_view id, const AdRequest&, LoadDone done) override {
    // A load its unit has given up on stays queued, so Waiting() still counts it and Fill() can
    // answer it late.
    loads.push_back({format, std::string(id), std::move(done)});
  }

  // Answers the oldest (or with `newest`, the latest) waiting load that `match` picks with a new
  // advert; null when none waits.
  template <class Match>
  std::shared_ptr<FakeAd> FillFirst(Match match, bool newest = false) {
    for (size_t i = 0; i < loads.size(); ++i) {
      // With three loads waiting, `newest` visits indices 2, 1, 0; otherwise 0, 1, 2.
      const auto it = loads.begin() + static_cast<long>(newest ? loads.size() - 1 - i : i);
      if (!match(*it)) continue;
      // Taken out of the queue before `done` runs, because the callback may start another load,
      // and that push would invalidate `it`.
      Asked load = std::move(*it);
      loads.erase(it);
      auto ad = std::make_shared<FakeAd>(load.format);
      // This shared reference keeps the advert alive after the unit drops it, so a test can still
      // read `destroyed` or fire its late events.
      ads.push_back(ad);
      load.done(ad, nullptr);
      return ad;
    }
    return nullptr;
  }
  std::shared_ptr<FakeAd> Fill(AdFormat format) {
    return FillFirst([format](const Asked& a) { return a.format == format; });
  }
  // The latest load of unit `id`: the one the unit waits for (it gave the older ones up).
  std::shared_ptr<FakeAd> FillId(std::string_view id) {
    return FillFirst([id](const Asked& a) { return a.id == id; }, true);
  }
  bool Fail(AdFormat format) {
    for (auto it = loads.begin(); it != loads.end(); ++it) {
      if (it->format != format) continue;
      Asked load = std::move(*it);
      loads.erase(it);
      // Lives only for the call below; a callback that needs the error later must copy it.
      const AdError error{3, "no fill"};
      load.done(nullptr, &error);
      return true;
    }
    return false;
  }
  int Waiting(AdFormat format) const {
    int n = 0;
    for (const Asked& l : loads) n += l.format == format;
    return n;
  }

  std::deque<Asked> loads;
  std::vector<std::shared_ptr<FakeAd>> ads;
  std::shared_ptr<std::vector<FakeBanner*>> live_ = std::make_shared<std::vector<FakeBanner*>>();
  // Bound to *live_, so `live_` must be declared first and never be pointed at another list.
  std::vector<FakeBanner*>& banners = *live_;  // the banner views alive, owned by the units
  int initializations = 0;
  bool mediationConsent = false;
};

class FakeMediation final : public MediationAdsSdk {
 public:
  void SetMetaData(std::string_view key, std::string_view value) override {
    metadata.emplace_back(std::string(key), std::string(value));
  }
  void Init(std::string_view appKey, const std::vector<AdFormat>&, std::function<void()> completed) override {
    initKey = std::string(appKey);
    // Initialization completes only when the test calls `onInit`.
    onInit = std::move(completed);
  }
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
  MediationEvents& events() override { return ev; }
  void LoadBanner(AdSize, BannerPosition) override { ++bannerLoads; }
  void DisplayBanner() override { bannerShown = true; }
  void HideBanner() override { bannerShown = false; }
  void DestroyBanner() override { bannerShown = false; }
  void LoadInterstitial() override { ++interLoads; }
  // Showing does not clear `interReady`; the test sets it both ways.
  bool IsInterstitialReady() override { return interReady; }
  void ShowInterstitial() override { ++interShows; }
  void ShowRewardedVideo() override { ++videoShows; }

  MediationEvents ev;
  std::vector<std::pair<std::string, std::string>> metadata;
  std::string initKey;
  std::function<void()> onInit;
  std::vector<bool> pauses;
  int bannerLoads = 0, interLoads = 0, interShows = 0, videoShows = 0;
  bool bannerShown = false, interReady = false;
};

class FakeAppOpen final : public AppOpenAds {
 public:
  void SetEnabled(bool e) override { enabled = e; }
  bool IsAvailable() override { return available; }
  void Show() override {
    ++shows;
    // A show uses the advert up, and Reload only counts, so the test must set `available` again.
    available = false;
  }
  void Reload() override { ++reloads; }

  bool enabled = false, available = false;
  int shows = 0, reloads = 0;
};

// The scripted SDKs on "main"; the consent question is answered by the test.
class FakeAdSdks final : public AdSdks {
 public:
  PrimaryAdsSdk& primary() override { return p; }
  MediationAdsSdk& mediation() override { return m; }
  AppOpenAds& appOpen() override { return o; }
  void RequestConsentInfoUpdate(std::string_view publisherId, std::string_view) override {
    // Records the request without answering it; the privacy address is dropped.
    consentRequests.emplace_back(publisherId);
  }

  FakePrimary p;
  FakeMediation m;
  FakeAppOpen o;
  std::vector<std::string> consentRequests;
};
