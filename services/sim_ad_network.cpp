/*
 * Plays two advertising networks inside the game: requests wait out a latency, are answered with
 * or without an advert, and adverts appear as views of the game's own UI. SimPrimary, SimMediation
 * and SimAppOpen are thin faces over one shared SimWorld, which holds the queues, the stack of
 * shows and the consent dialog. Requests only queue work or set state; SimAdSdks::Update drives
 * the world, and the callers' event handlers run from there. AdSdks at the end keeps the current
 * instance, and Ensure adds a simulated one when none is registered.
 */
#include "services/sim_ad_network.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/engine.h"
#include "frame/isdk_utils.h"
#include "frame/player_prefs_mgr.h"
#include "toolkit/ui_root.h"
#include "ui/ad_views.h"

namespace {

// The values of `net`. Params and On take anything but kPrimary as the secondary network.
constexpr int kPrimary = 0;
constexpr int kSecondary = 1;
// The pause after a video fetch that found nothing; without it an empty network would be asked
// again as soon as it had answered.
constexpr double kVideoRefetchSeconds = 15;

// Both formats share one fill override, the countdown to the reward and the right to close early.
bool Rewarded(AdFormat f) {
  return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial;
}

const char* FormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::RewardedInterstitial:
      return "rewarded_interstitial";
    case AdFormat::AppOpen:
      return "openad";
  }
  return "";
}

AdScreenKind ScreenKind(AdFormat f) {
  if (Rewarded(f)) return AdScreenKind::Rewarded;
  return f == AdFormat::AppOpen ? AdScreenKind::AppOpen : AdScreenKind::Interstitial;
}

// Calls a copy of an event handler: the handler may replace or destroy what holds it.
template <class F, class... Args>
void Fire(const F& handler, Args&&... args) {
  // Handlers are optional: a caller sets only the events it cares about.
  if (!handler) return;
  F copy = handler;
  copy(std::forward<Args>(args)...);
}

// The store page of one of the maker's apps.
void OpenStorePage(const MakerApp& app) {
  std::string url = Settings::Get().appStoreUrl;
  const size_t at = url.find("{0}");
  if (at != std::string::npos) url.replace(at, 3, app.package);
  // Without a bridge or a configured address the tap has no effect.
  if (ISDKUtils* bridge = ISDKUtils::inst(); bridge && !url.empty()) bridge->JumpAppStoreUrl(url);
}

}  // namespace

class SimFullScreenAd;
struct BannerSlot;

// The state of both simulated networks of a run. Adverts and banner views hold it weakly: they may
// outlive it at the end of the run and then do nothing.
class SimWorld : public std::enable_shared_from_this<SimWorld> {
 public:
  SimAdsControl control;

  const Settings::AdNetwork& Params(int net) const {
    return net == kPrimary ? Settings::Get().primaryAds : Settings::Get().secondaryAds;
  }
  // The "silent" failure works like the off switch: requests get no answer at all, not even an
  // error. The other failures named here, "load_errors" and "show_fails", do report back.
  bool On(int net) const {
    return (net == kPrimary ? control.primaryOn : control.secondaryOn) && Params(net).failure != "silent";
  }
  static double Now() { return engine::Engine::Inst().time(); }

  // Something the network answers after its latency: with `fill`, whether an advert of `format`
  // was found. A network that is off never answers.
  void Ask(int net, AdFormat format, bool fill,
           std::function<void(bool filled, const AdError& error)> answer) {
    if (!On(net)) return;
    // An override in the control wins over the settings, and a negative latency counts as 0. Even
    // 0 waits for AnswerDue, so an answer never arrives inside the request itself. Asked at 10 s
    // with a latency of 0.5, it is due at 10.5 s.
    const double latency = std::max(0.0, control.latency.value_or(Params(net).latency));
    pending_.push_back({Now() + latency, net, format, fill, std::move(answer)});
  }
  // An event the network sends at its next update.
  void Soon(std::function<void()> event) { soon_.push_back(std::move(event)); }

  // Takes the apps in turn for both networks: with three apps the calls give 0, 1, 2 and then 3 %
  // 3 = 0 again. The list must not be empty, as the remainder would divide by zero.
  size_t NextApp() { return appCounter_++ % MakerApps().size(); }

  // --- shows ---
  struct Show {
    AdFormat format = AdFormat::Interstitial;
    int net = kPrimary;
    size_t app = 0;
    AdOutcome outcome = AdOutcome::Player;
    bool failMidShow = false;
    double elapsed = 0;
    // Each flag is set once by Progress and stays set, which keeps its event from firing twice.
    // Rewarded formats use `rewarded` and leave `closable` false.
    bool opened = false, impressed = false, rewarded = false, closable = false;
    // Set by the view's buttons and read at the next Progress. An install tap is cleared once
    // handled, while a close tap stays, so one made too early still closes the advert when that
    // becomes possible.
    bool closeTapped = false, installTapped = false;
    std::weak_ptr<SimFullScreenAd> ad;  // an advert of the primary network
    std::function<void()> onReward;
    // Null until the first Progress of this show creates it.
    std::unique_ptr<AdScreenView> view;
  };
  // Starts showing on top of whatever shows (as a phone stacks the adverts' screens: the one
  // below goes on when the top one ends); false when too many are stacked already.
  bool BeginShow(AdFormat format, int net, size_t app, std::weak_ptr<SimFullScreenAd> ad,
                 std::function<void()> onReward) {
    if (shows_.size() >= kMaxStacked) return false;
    auto show = std::make_unique<Show>();
    show->format = format;
    show->net = net;
    show->app = app;
    // The outcome and the failure are fixed at the start, so changing the control affects later
    // shows and not one that already runs.
    show->outcome = control.outcome;
    show->failMidShow = control.outcome == AdOutcome::Failed || Params(net).failure == "show_fails";
    show->ad = std::move(ad);
    show->onReward = std::move(onReward);
    shows_.push_back(std::move(show));
    return true;
  }
  const Show* showing() const { return shows_.empty() ? nullptr : shows_.back().get(); }

  void Update(double dt);
  std::vector<std::pair<std::string, int>> Loaded() const;

  // --- the mediation network ---
  struct Mediation {
    bool initStarted = false, initialized = false;
    MediationEvents events;
    uint64_t bannerSerial = 0;
    // bannerShown is the caller's wish, kept through loads and destroys, so a banner that arrives
    // after DisplayBanner is visible at once.
    bool bannerLoaded = false, bannerShown = false;
    std::unique_ptr<AdBannerView> bannerView;
    bool interLoading = false, interReady = false;
    size_t interApp = 0;
    bool videoAvailable = false, videoFetching = false;
    double nextVideoFetch = 0;
    size_t videoApp = 0;
  } med;

  // --- app-open adverts ---
  struct AppOpen {
    // `loaded` stays true after the advert has expired, so a reader must compare expiresAt with
    // the time as well.
    bool enabled = false, loading = false, loaded = false;
    size_t app = 0;
    double expiresAt = 0;
  } openAd;

  // --- loaded primary adverts and banners, for the report ---
  std::vector<std::weak_ptr<SimFullScreenAd>> ads;
  std::vector<std::weak_ptr<BannerSlot>> banners;

  // --- consent ---
  std::unique_ptr<ConsentDialog> consentDialog;
  std::string consentChoice;  // set by a tap, acted on in the update
  bool privacyTapped = false;
  std::string privacyUrl;

 private:
  struct Pending {
    double due;
    int net;
    AdFormat format;
    bool fill;
    std::function<void(bool, const AdError&)> answer;
  };
  bool Fills(int net, AdFormat format);
  void AnswerDue();
  void FetchVideo();
  void Progress(double dt);
  void EndShow(bool failed);

  // The second vector of each pair holds what is being run, so handlers can queue more work
  // without disturbing the loop over it.
  std::vector<Pending> pending_, due_;
  std::vector<std::function<void()>> soon_, running_;
  static constexpr size_t kMaxStacked = 3;
  std::vector<std::unique_ptr<Show>> shows_;  // the top one is on screen and runs
  // The fixed seed makes the same order of requests give the same fills in every run.
  std::mt19937 rng_{1};
  size_t appCounter_ = 0;
};

// --- the primary network's adverts ---

class SimFullScreenAd final : public FullScreenAd, public std::enable_shared_from_this<SimFullScreenAd> {
 public:
  SimFullScreenAd(std::weak_ptr<SimWorld> world, AdFormat format, size_t app, double expiresAt)
      : world_(std::move(world)), format_(format), app_(app), expiresAt_(expiresAt) {}

  void Show(std::function<void()> onReward) override {
    auto world = world_.lock();
    if (!world || destroyed_ || shown_) return;
    if (!world->On(kPrimary)) return;  // a network that is off says nothing
    // Set before the show is attempted, so an expired or refused advert is used up too and the
    // caller has to load another one.
    shown_ = true;
    const bool expired = SimWorld::Now() >= expiresAt_;
    // Expiry is tested first, so an expired advert takes no place on the stack.
    if (expired || !world->BeginShow(format_, kPrimary, app_, weak_from_this(), std::move(onReward))) {
      auto self = shared_from_this();
      // Holding `self` keeps the advert and its handler alive until the next update, even if the
      // caller lets go of it right after Show.
      world->Soon([self, expired] {
        Fire(self->onShowFailed, AdError{expired ? 4 : 5, expired ? "expired" : "another advert is showing"});
      });
    }
  }
  // Only bars later use: Show ignores the advert and the report leaves it out. A show that has
  // already begun is not stopped.
  void Destroy() override { destroyed_ = true; }
  bool Loaded(AdFormat format) const {
    return format == format_ && !shown_ && !destroyed_ && SimWorld::Now() < expiresAt_;
  }

 private:
  std::weak_ptr<SimWorld> world_;
  AdFormat format_;
  size_t app_;
  double expiresAt_;
  bool shown_ = false, destroyed_ = false;
};

// The state of one primary banner. SimBannerView owns it, while the world's list and the waiting
// load answers hold it weakly, so an answer that comes after the view is gone finds nothing to
// update.
struct BannerSlot {
  std::string id;
  AdSize size;
  BannerPosition position = BannerPosition::Bottom;
  size_t app = 0;
  bool loaded = false, shown = false, destroyed = false;
  std::unique_ptr<AdBannerView> view;
  BannerView* handle = nullptr;  // the unit's view; null once it is gone
};

class SimBannerView final : public BannerView {
 public:
  SimBannerView(std::weak_ptr<SimWorld> world, std::shared_ptr<BannerSlot> slot)
      : world_(std::move(world)), slot_(std::move(slot)) {
    slot_->handle = this;
  }
  ~SimBannerView() override {
    // A handler called from a load answer may destroy this object while that answer still holds
    // the slot. Clearing the handle keeps the slot from pointing at a dead object, and dropping
    // the view takes the banner off the screen at once.
    slot_->handle = nullptr;
    slot_->view.reset();
  }
  void Load(const AdRequest&) override {
    auto world = world_.lock();
    if (!world || slot_->destroyed) return;
    std::weak_ptr<BannerSlot> weak = slot_;
    std::weak_ptr<SimWorld> weakWorld = world_;
    world->Ask(kPrimary, AdFormat::Banner, true, [weak, weakWorld](bool filled, const AdError& error) {
      auto slot = weak.lock();
      auto w = weakWorld.lock();
      // The view may have been destroyed or released during the latency; the answer is then
      // dropped without an event.
      if (!slot || !w || slot->destroyed || !slot->handle) return;
      if (!filled) {
        Fire(slot->handle->onLoadFailed, error);
        return;
      }
      slot->loaded = true;
      slot->app = w->NextApp();
      const MakerApp& app = MakerApps()[slot->app];
      slot->view = std::make_unique<AdBannerView>(static_cast<float>(slot->size.width),
                                                  static_cast<float>(slot->size.height), app,
                                                  [app] { OpenStorePage(app); });
      slot->view->SetTop(slot->position == BannerPosition::Top);
      // Show may have come before the load finished; the slot remembered it, and the new view
      // takes it over here.
      slot->view->SetShown(slot->shown);
      Fire(slot->handle->onLoaded);
    });
  }
  void Show() override {
    slot_->shown = true;
    if (slot_->view) slot_->view->SetShown(true);
  }
  void Hide() override {
    slot_->shown = false;
    if (slot_->view) slot_->view->SetShown(false);
  }
  void SetPosition(BannerPosition position) override {
    slot_->position = position;
    if (slot_->view) slot_->view->SetTop(position == BannerPosition::Top);
  }
  void Destroy() override {
    // Never reset: Load refuses from now on, and a new banner has to come from CreateBanner.
    slot_->destroyed = true;
    slot_->loaded = false;
    slot_->view.reset();
  }

 private:
  std::weak_ptr<SimWorld> world_;
  std::shared_ptr<BannerSlot> slot_;
};

// --- the three SDK faces over the world ---

class SimPrimary final : public PrimaryAdsSdk {
 public:
  explicit SimPrimary(std::weak_ptr<SimWorld> world) : world_(std::move(world)) {}

  void Initialize(std::function<void()> done) override {
    auto world = world_.lock();
    if (!world || started_) return;
    started_ = true;
    // With `fill` false the answer only marks that the latency has passed: no fill is drawn and
    // "load_errors" does not apply. A second Initialize is ignored together with its callback.
    world->Ask(kPrimary, AdFormat::Banner, false,
               [done = std::move(done)](bool, const AdError&) { Fire(done); });
  }
  void SetPauseAppOnBackground(bool) override {}
  void SetMediationConsent(bool) override {}
  // The height steps at 728: a width of 720 gives 50, a width of 728 gives 90.
  AdSize AdaptiveBannerSize(int width) override { return {width, width < 728 ? 50 : 90}; }
  AdSize MediumRectangle() override { return {300, 250}; }
  AdSize StandardBanner() override { return {320, 50}; }
  // One unit is one design unit of the game's 720-wide screen.
  float DeviceScale() override {
    auto* root = toolkit::UiRoot::Inst();
    // A scale of 1 is used while there is no UI root.
    return root ? root->contentScale() : 1.0f;
  }
  std::unique_ptr<BannerView> CreateBanner(std::string_view id, AdSize size,
                                           BannerPosition position) override {
    auto slot = std::make_shared<BannerSlot>();
    slot->id = std::string(id);
    slot->size = size;
    slot->position = position;
    if (auto world = world_.lock()) world->banners.push_back(slot);
    return std::make_unique<SimBannerView>(world_, std::move(slot));
  }
  void Load(AdFormat format, std::string_view, const AdRequest&, LoadDone done) override {
    auto world = world_.lock();
    if (!world) return;
    std::weak_ptr<SimWorld> weak = world_;
    world->Ask(kPrimary, format, true,
               [weak, format, done = std::move(done)](bool filled, const AdError& error) {
                 auto w = weak.lock();
                 if (!w) return;
                 if (!filled) {
                   // The error belongs to the caller of this answer and is valid only during the
                   // call; a handler that needs it later must copy it.
                   Fire(done, nullptr, &error);
                   return;
                 }
                 auto ad = std::make_shared<SimFullScreenAd>(weak, format, w->NextApp(),
                                                             SimWorld::Now() + SimAdSdks::AdLifetime_);
                 // The list is weak, as is the reference in Show: the caller owns the advert and
                 // must keep it while it shows, or its opened, impression and closed events are
                 // lost. The reward still arrives, since the show holds that callback itself.
                 w->ads.push_back(ad);
                 Fire(done, std::move(ad), nullptr);
               });
  }

 private:
  std::weak_ptr<SimWorld> world_;
  bool started_ = false;
};

class SimMediation final : public MediationAdsSdk {
 public:
  explicit SimMediation(std::weak_ptr<SimWorld> world) : world_(std::move(world)) {}

  void SetMetaData(std::string_view, std::string_view) override {}
  void Init(std::string_view, const std::vector<AdFormat>&, std::function<void()> completed) override {
    auto world = world_.lock();
    if (!world || world->med.initStarted) return;
    world->med.initStarted = true;
    std::weak_ptr<SimWorld> weak = world_;
    world->Ask(kSecondary, AdFormat::Banner, false,
               [weak, completed = std::move(completed)](bool, const AdError&) {
                 // From here on FetchVideo may fetch; this face has no load call for rewarded
                 // videos.
                 if (auto w = weak.lock()) w->med.initialized = true;
                 Fire(completed);
               });
  }
  void OnApplicationPause(bool) override {}
  MediationEvents& events() override { return world_.lock()->med.events; }

  void LoadBanner(AdSize size, BannerPosition position) override {
    auto world = world_.lock();
    if (!world) return;
    auto& med = world->med;
    // Tells this load from older ones. If a load with serial 1 is still waiting when another takes
    // serial 2, the first answer finds 1 != 2 and is dropped, so one banner cannot replace a newer
    // one.
    const uint64_t serial = ++med.bannerSerial;
    med.bannerLoaded = false;
    med.bannerView.reset();
    std::weak_ptr<SimWorld> weak = world_;
    world->Ask(kSecondary, AdFormat::Banner, true,
               [weak, serial, size, position](bool filled, const AdError& error) {
                 auto w = weak.lock();
                 if (!w || w->med.bannerSerial != serial) return;
                 auto& m = w->med;
                 if (!filled) {
                   Fire(m.events.bannerLoadFailed, error);
                   return;
                 }
                 m.bannerLoaded = true;
                 const MakerApp& app = MakerApps()[w->NextApp()];
                 m.bannerView = std::make_unique<AdBannerView>(static_cast<float>(size.width),
                                                               static_cast<float>(size.height), app,
                                                               [app] { OpenStorePage(app); });
                 if (toolkit::UiComponent* view = m.bannerView->view()) view->name = "MedBanner";
                 m.bannerView->SetTop(position == BannerPosition::Top);
                 m.bannerView->SetShown(m.bannerShown);
                 Fire(m.events.bannerLoaded);
               });
  }
  void DisplayBanner() override { SetBannerShown(true); }
  void HideBanner() override { SetBannerShown(false); }
  void DestroyBanner() override {
    auto world = world_.lock();
    if (!world) return;
    // Outdates a load still under way, which would otherwise bring the banner back after it was
    // destroyed.
    ++world->med.bannerSerial;
    world->med.bannerLoaded = false;
    world->med.bannerView.reset();
  }

  void LoadInterstitial() override {
    auto world = world_.lock();
    if (!world) return;
    auto& med = world->med;
    std::weak_ptr<SimWorld> weak = world_;
    // One interstitial is held at a time. With one ready, nothing new is fetched and only the
    // ready event is repeated after the latency, and even that is skipped if the advert was shown
    // in the meantime.
    if (med.interReady) {
      world->Ask(kSecondary, AdFormat::Interstitial, false, [weak](bool, const AdError&) {
        if (auto w = weak.lock(); w && w->med.interReady) Fire(w->med.events.interReady);
      });
      return;
    }
    // A request made during a load joins it: one event answers both.
    if (med.interLoading) return;
    med.interLoading = true;
    world->Ask(kSecondary, AdFormat::Interstitial, true, [weak](bool filled, const AdError& error) {
      auto w = weak.lock();
      if (!w) return;
      // Cleared before any event fires, so a handler may ask for the next interstitial at once.
      w->med.interLoading = false;
      if (!filled) {
        Fire(w->med.events.interLoadFailed, error);
        return;
      }
      w->med.interReady = true;
      w->med.interApp = w->NextApp();
      Fire(w->med.events.interReady);
    });
  }
  bool IsInterstitialReady() override {
    auto world = world_.lock();
    return world && world->med.interReady;
  }
  void ShowInterstitial() override {
    auto world = world_.lock();
    // A network that is off gives no failure event either, so the caller hears nothing.
    if (!world || !world->On(kSecondary)) return;
    auto& med = world->med;
    // The advert is used up only when the show really begins. With a full stack interReady stays
    // true: the failure is reported, and the same advert can be shown later.
    if (med.interReady && world->BeginShow(AdFormat::Interstitial, kSecondary, med.interApp, {}, nullptr)) {
      med.interReady = false;
      return;
    }
    std::weak_ptr<SimWorld> weak = world_;
    world->Soon([weak] {
      if (auto w = weak.lock()) Fire(w->med.events.interShowFailed, AdError{5, "no interstitial to show"});
    });
  }
  void ShowRewardedVideo() override {
    auto world = world_.lock();
    if (!world || !world->On(kSecondary)) return;
    auto& med = world->med;
    // Works as for the interstitial. Once this show has ended, FetchVideo gets the next video
    // without being asked.
    if (med.videoAvailable && world->BeginShow(AdFormat::Rewarded, kSecondary, med.videoApp, {}, nullptr)) {
      med.videoAvailable = false;
      return;
    }
    std::weak_ptr<SimWorld> weak = world_;
    world->Soon([weak] {
      if (auto w = weak.lock()) Fire(w->med.events.videoShowFailed, AdError{5, "no video to show"});
    });
  }

 private:
  void SetBannerShown(bool shown) {
    auto world = world_.lock();
    if (!world) return;
    world->med.bannerShown = shown;
    if (world->med.bannerView) world->med.bannerView->SetShown(shown);
  }
  std::weak_ptr<SimWorld> world_;
};

class SimAppOpen final : public AppOpenAds {
 public:
  explicit SimAppOpen(std::weak_ptr<SimWorld> world) : world_(std::move(world)) {}
  void SetEnabled(bool enabled) override {
    auto world = world_.lock();
    if (!world) return;
    world->openAd.enabled = enabled;
    if (enabled) Reload();
  }
  bool IsAvailable() override {
    auto world = world_.lock();
    return world && world->openAd.loaded && SimWorld::Now() < world->openAd.expiresAt;
  }
  void Show() override {
    auto world = world_.lock();
    // Nothing to show means no show and no event.
    if (!world || !IsAvailable()) return;
    if (world->BeginShow(AdFormat::AppOpen, kPrimary, world->openAd.app, {}, nullptr))
      world->openAd.loaded = false;
  }
  void Reload() override {
    auto world = world_.lock();
    // An expired advert counts as not available and is replaced, while a call during a load does
    // not start a second one.
    if (!world || IsAvailable() || world->openAd.loading) return;
    world->openAd.loading = true;
    std::weak_ptr<SimWorld> weak = world_;
    world->Ask(kPrimary, AdFormat::AppOpen, true, [weak](bool filled, const AdError&) {
      auto w = weak.lock();
      if (!w) return;
      w->openAd.loading = false;
      if (!filled) return;
      w->openAd.loaded = true;
      w->openAd.app = w->NextApp();
      w->openAd.expiresAt = SimWorld::Now() + SimAdSdks::AdLifetime_;
    });
  }

 private:
  std::weak_ptr<SimWorld> world_;
};

// --- the world's update ---

bool SimWorld::Fills(int net, AdFormat format) {
  // An override for the format decides before the fill rate. Banners have none, so their fill
  // always follows the settings.
  AdFill choice = AdFill::Settings;
  if (format == AdFormat::Interstitial) choice = control.interstitial;
  if (Rewarded(format)) choice = control.rewarded;
  if (format == AdFormat::AppOpen) choice = control.openad;
  if (choice != AdFill::Settings) return choice == AdFill::Ready;
  const double rate = Params(net).fillRate;
  // The two ends are settled without a draw and so do not advance the random sequence.
  if (rate >= 1) return true;
  if (rate <= 0) return false;
  // A draw in [0, 1) made the same way by every standard library.
  return static_cast<double>(rng_()) / 4294967296.0 < rate;
}

void SimWorld::AnswerDue() {
  const double now = Now();
  // The answers due now, in the order they were asked; a network switched off meanwhile never
  // answers them.
  due_.clear();
  for (size_t i = 0; i < pending_.size();) {
    if (pending_[i].due <= now) {
      // Moved out before any answer runs, because an answer may call Ask and so grow pending_. A
      // request made that way waits for a later update, even with no latency.
      due_.push_back(std::move(pending_[i]));
      pending_.erase(pending_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  for (Pending& p : due_) {
    if (!On(p.net)) continue;
    // A request that looks for no advert, such as an initialisation, succeeds whatever the fill
    // rate or the load failure says.
    if (!p.fill) {
      p.answer(true, AdError{});
      continue;
    }
    // Comes before Fills, so this failure wins even over an override that says an advert is ready.
    if (Params(p.net).failure == "load_errors") {
      p.answer(false, AdError{0, "internal error"});
      continue;
    }
    const bool filled = Fills(p.net, p.format);
    p.answer(filled, filled ? AdError{} : AdError{3, "no fill"});
  }
  due_.clear();
}

void SimWorld::FetchVideo() {
  // The mediation network fetches its rewarded video by itself whenever it has none.
  if (!med.initialized || med.videoAvailable || med.videoFetching || Now() < med.nextVideoFetch) return;
  // Looks through the whole stack, so a mediation video covered by another advert also holds back
  // the next fetch.
  for (const auto& show : shows_)
    if (show->net == kSecondary && show->format == AdFormat::Rewarded) return;
  if (!On(kSecondary)) return;
  med.videoFetching = true;
  std::weak_ptr<SimWorld> weak = weak_from_this();
  Ask(kSecondary, AdFormat::Rewarded, true, [weak](bool filled, const AdError&) {
    auto w = weak.lock();
    if (!w) return;
    w->med.videoFetching = false;
    w->med.videoAvailable = filled;
    if (filled)
      w->med.videoApp = w->NextApp();
    else
      w->med.nextVideoFetch = Now() + kVideoRefetchSeconds;
    // Sent for both results, so a listener also hears that no video was found.
    Fire(w->med.events.videoAvailability, filled);
  });
}

void SimWorld::EndShow(bool failed) {
  // Taken off the stack and its view removed before any handler runs, so a handler that starts
  // another advert finds this place free.
  std::unique_ptr<Show> s = std::move(shows_.back());
  shows_.pop_back();
  s->view.reset();
  if (s->net == kPrimary) {
    // An app-open show carries no advert object, so it ends here without an event.
    if (auto ad = s->ad.lock()) {
      if (failed)
        Fire(ad->onShowFailed, AdError{1, "the advert stopped"});
      else
        Fire(ad->onClosed);
    }
    return;
  }
  if (s->format == AdFormat::Interstitial) {
    if (failed)
      Fire(med.events.interShowFailed, AdError{1, "the advert stopped"});
    else
      Fire(med.events.interClosed);
  } else if (s->format == AdFormat::Rewarded) {
    if (failed)
      Fire(med.events.videoShowFailed, AdError{1, "the advert stopped"});
    else
      Fire(med.events.videoClosed);
  }
}

void SimWorld::Progress(double dt) {
  // Only the top show moves on. The time of those below stands still until they are on top again.
  // The caller makes sure the stack is not empty.
  Show& s = *shows_.back();
  const bool fromMediation = s.net == kSecondary;
  if (!s.opened) {
    // The advert opens at the network's next update.
    s.opened = true;
    std::weak_ptr<SimWorld> weak = weak_from_this();
    Show* self = &s;
    const auto tap = [weak, self](bool install) {
      auto w = weak.lock();
      // A tap counts only while its show is on top. The pointer is compared first and used only
      // when it matches, so a tap from a finished show does not touch freed memory.
      if (!w || w->shows_.empty() || w->shows_.back().get() != self) return;
      (install ? self->installTapped : self->closeTapped) = true;
    };
    s.view = std::make_unique<AdScreenView>(ScreenKind(s.format), MakerApps()[s.app],
                                            AdScreenView::Taps{[tap] { tap(false); }, [tap] { tap(true); }});
    if (!fromMediation) {
      if (auto ad = s.ad.lock()) Fire(ad->onOpened);
    } else if (s.format == AdFormat::Interstitial) {
      Fire(med.events.interOpened);
    } else if (s.format == AdFormat::Rewarded) {
      Fire(med.events.videoOpened);
    }
    // The opening update adds no time; `elapsed` starts counting with the next one.
    return;
  }
  s.elapsed += dt;
  // An install tap reports a click on primary adverts only, opens the store page and leaves the
  // advert running.
  if (s.installTapped) {
    s.installTapped = false;
    if (!fromMediation)
      if (auto ad = s.ad.lock()) Fire(ad->onClicked);
    OpenStorePage(MakerApps()[s.app]);
  }
  // Tested ahead of the impression and the reward, so an update that ends the show as failed gives
  // neither.
  if (s.failMidShow && s.elapsed >= SimAdSdks::ViewerDelay_) {
    EndShow(true);
    return;
  }
  if (!s.impressed && s.elapsed >= SimAdSdks::ImpressionAfter_) {
    s.impressed = true;
    if (!fromMediation)
      if (auto ad = s.ad.lock()) Fire(ad->onImpression);
  }
  double canCloseAt = 0;
  if (Rewarded(s.format)) {
    // Rounded up so the countdown does not reach 0 early: with 4.2 s left it shows 5.
    s.view->SetSecondsLeft(static_cast<int>(std::ceil(SimAdSdks::RewardAfter_ - s.elapsed)));
    if (!s.rewarded && s.elapsed >= SimAdSdks::RewardAfter_) {
      s.rewarded = true;
      s.view->SetRewarded();
      // The mediation network reports the reward as a shared event, the primary one through the
      // callback given to this show.
      if (fromMediation)
        Fire(med.events.videoRewarded);
      else
        Fire(s.onReward);
    }
    canCloseAt = SimAdSdks::RewardAfter_;
  } else {
    canCloseAt =
        s.format == AdFormat::AppOpen ? SimAdSdks::AppOpenCloseAfter_ : SimAdSdks::InterstitialCloseAfter_;
    s.view->SetSecondsLeft(static_cast<int>(std::ceil(canCloseAt - s.elapsed)));
    if (!s.closable && s.elapsed >= canCloseAt) {
      s.closable = true;
      s.view->SetClosable(true);
    }
  }
  // A rewarded advert may be closed before its reward and then gives none; the others wait until
  // they are closable. As the reward step ran above, a close in the same update as the reward
  // still keeps it.
  bool close = s.closeTapped && (s.closable || Rewarded(s.format));
  // These outcomes play a viewer who acts without a tap. If canCloseAt were 5 and the delay 1, the
  // one who watches would leave at 6 s and the one who closes at 1 s, whether or not the advert is
  // closable yet.
  if (s.outcome == AdOutcome::Watched) close = close || s.elapsed >= canCloseAt + SimAdSdks::ViewerDelay_;
  if (s.outcome == AdOutcome::Closed) close = close || s.elapsed >= SimAdSdks::ViewerDelay_;
  if (close) EndShow(false);
}

void SimWorld::Update(double dt) {
  // Swapped out before running, so an event that queues another leaves it for the next update
  // instead of lengthening this loop.
  running_.swap(soon_);
  for (auto& event : running_) event();
  running_.clear();
  AnswerDue();
  FetchVideo();
  // Comes after the events and answers, so an advert that one of their handlers starts opens
  // within this update.
  if (!shows_.empty()) Progress(dt);
  std::erase_if(ads, [](const std::weak_ptr<SimFullScreenAd>& a) { return a.expired(); });
  std::erase_if(banners, [](const std::weak_ptr<BannerSlot>& b) { return b.expired(); });
  if (!consentChoice.empty()) {
    const std::string answer = std::exchange(consentChoice, {});
    PlayerPrefsMgr::SetString(kConsentKey, answer);
    // Done here and not in the tap, which would destroy the dialog while its own button handler is
    // running. The answer is saved first, so the next start in Ask mode finds it.
    consentDialog.reset();
    engine::Engine::Inst().PostMessage("main", "OkBack", answer);
  }
  if (privacyTapped) {
    // Opening the privacy page leaves the dialog up, as the question is still unanswered.
    privacyTapped = false;
    if (ISDKUtils* bridge = ISDKUtils::inst(); bridge && !privacyUrl.empty()) bridge->OpenURL(privacyUrl);
  }
}

std::vector<std::pair<std::string, int>> SimWorld::Loaded() const {
  std::vector<std::pair<std::string, int>> out;
  // The list has one entry for each format in this order, zeros included. Adverts of both networks
  // are added together.
  for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded,
                     AdFormat::RewardedInterstitial, AdFormat::AppOpen}) {
    int n = 0;
    if (f == AdFormat::Banner) {
      for (const auto& weak : banners)
        if (auto b = weak.lock(); b && b->loaded && !b->destroyed) ++n;
      n += med.bannerLoaded ? 1 : 0;
    } else if (f == AdFormat::AppOpen) {
      n = openAd.loaded && Now() < openAd.expiresAt ? 1 : 0;
    } else {
      for (const auto& weak : ads)
        if (auto a = weak.lock(); a && a->Loaded(f)) ++n;
      if (f == AdFormat::Interstitial && med.interReady) ++n;
      if (f == AdFormat::Rewarded && med.videoAvailable) ++n;
    }
    out.emplace_back(FormatName(f), n);
  }
  return out;
}

// --- SimAdSdks ---

SimAdSdks::SimAdSdks()
    : world_(std::make_shared<SimWorld>()),
      primary_(std::make_unique<SimPrimary>(world_)),
      mediation_(std::make_unique<SimMediation>(world_)),
      appOpen_(std::make_unique<SimAppOpen>(world_)) {}

SimAdSdks::~SimAdSdks() = default;

SimAdSdks* SimAdSdks::Find() {
  // Null when nothing is registered or when the registered SDKs are not the simulated ones.
  return dynamic_cast<SimAdSdks*>(AdSdks::inst());
}

void SimAdSdks::Update() {
  world_->Update(engine::Engine::Inst().deltaTime());
}

PrimaryAdsSdk& SimAdSdks::primary() {
  return *primary_;
}

MediationAdsSdk& SimAdSdks::mediation() {
  return *mediation_;
}

AppOpenAds& SimAdSdks::appOpen() {
  return *appOpen_;
}

void SimAdSdks::RequestConsentInfoUpdate(std::string_view, std::string_view privacyUrl) {
  SimWorld& w = *world_;
  std::string answer;
  if (w.control.consent == ConsentMode::Personalized) answer = "PERSONALIZED";
  if (w.control.consent == ConsentMode::NonPersonalized) answer = "NON_PERSONALIZED";
  if (w.control.consent == ConsentMode::Ask) {
    const std::string& stored = PlayerPrefsMgr::GetString(kConsentKey);
    // Other stored text counts as no answer, so the player is asked again.
    if (stored == "PERSONALIZED" || stored == "NON_PERSONALIZED") answer = stored;
  }
  if (!answer.empty()) {
    // Posted as a message, the same way the dialog's answer goes, so the receiver has one path for
    // both.
    engine::Engine::Inst().PostMessage("main", "OkBack", answer);
    return;
  }
  // Asked again while the dialog waits for the player: it stays as it is.
  if (w.consentDialog && w.consentDialog->shown()) return;
  w.privacyUrl = std::string(privacyUrl);
  // The world owns the dialog, so a strong pointer in the dialog's taps would keep both alive for
  // good.
  std::weak_ptr<SimWorld> weak = world_;
  const auto choose = [weak](const char* choice) {
    if (auto world = weak.lock()) world->consentChoice = choice;
  };
  w.consentDialog = std::make_unique<ConsentDialog>(
      ConsentDialog::Taps{[choose] { choose("PERSONALIZED"); }, [choose] { choose("NON_PERSONALIZED"); },
                          [weak] {
                            if (auto world = weak.lock()) world->privacyTapped = true;
                          }});
}

SimAdsControl& SimAdSdks::control() {
  return world_->control;
}

std::vector<std::pair<std::string, int>> SimAdSdks::Loaded() const {
  return world_->Loaded();
}

const char* SimAdSdks::Showing() const {
  const SimWorld::Show* s = world_->showing();
  // Names the top advert of the stack, including one that has begun but not opened yet.
  return s ? FormatName(s->format) : nullptr;
}

// --- AdSdks ---

AdSdks* AdSdks::inst() {
  return engine::FindInstanceOf<AdSdks>();
}

AdSdks& AdSdks::Ensure() {
  // Whatever is registered is used, so another implementation only has to be there before the
  // first call.
  if (AdSdks* sdks = inst()) return *sdks;
  return *engine::Engine::Inst().mainObject().AddComponent<SimAdSdks>();
}

AdSdks::~AdSdks() {
  // Cleared only if it still points here: a newer instance that took over stays registered.
  if (inst() == this) engine::InstanceOf<AdSdks>() = nullptr;
}

void AdSdks::Awake() {
  // The latest one to wake replaces an earlier one.
  engine::InstanceOf<AdSdks>() = this;
}
