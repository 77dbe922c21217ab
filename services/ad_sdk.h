#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_object.h"

// The advertising SDKs as the advert units call them: a primary advertising SDK (banner views and
// full-screen adverts loaded by unit id), a secondary mediation SDK (one banner, one interstitial
// and rewarded videos it fetches by itself, with events), the app-open adverts of the platform
// plugin, and the plugin's consent question. On this machine they are simulated networks of our
// own (services/sim_ad_network.h); tests put scripted ones in their place. Every event arrives on
// the frame thread, from the SDK's own update or inside a call; the units only change their state
// on an event, and the advert component's per-frame poll turns states into results.

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
enum class BannerPosition { Top, Bottom };

// A banner's size in density-independent units; one unit is DeviceScale() screen pixels.
struct AdSize {
  int width = 0;
  int height = 0;
};

// A fresh, empty advert request of the primary SDK.
struct AdRequest {};

struct AdError {
  int code = 0;
  std::string message;
};

// One full-screen advert (interstitial, rewarded or rewarded interstitial) that the primary SDK
// loaded. It shows once. The unit that holds it sets the event handlers before Show.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  std::function<void()> onOpened, onClosed, onImpression, onClicked;
  std::function<void(const AdError&)> onShowFailed;
  // Rewarded kinds call `onReward` when the viewer has earned the reward.
  virtual void Show(std::function<void()> onReward) = 0;
  virtual void Destroy() = 0;
};
using FullScreenAdPtr = std::shared_ptr<FullScreenAd>;

// A banner view of the primary SDK, created for one unit id, size and position.
class BannerView {
 public:
  virtual ~BannerView() = default;
  std::function<void()> onLoaded;
  std::function<void(const AdError&)> onLoadFailed;
  std::function<void()> onOpened, onClosed;  // the units ignore these
  virtual void Load(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetPosition(BannerPosition position) = 0;
  virtual void Destroy() = 0;
};

class PrimaryAdsSdk {
 public:
  virtual ~PrimaryAdsSdk() = default;
  // Starts the SDK; `done` runs when it is ready. Asking again once it started does nothing more.
  virtual void Initialize(std::function<void()> done) = 0;
  virtual void SetPauseAppOnBackground(bool pause) = 0;
  // The mediated networks' user-consent flag.
  virtual void SetMediationConsent(bool consent) = 0;
  // The anchored banner that fills `width` units.
  virtual AdSize AdaptiveBannerSize(int width) = 0;
  virtual AdSize MediumRectangle() = 0;
  virtual AdSize StandardBanner() = 0;
  // Screen pixels per unit.
  virtual float DeviceScale() = 0;
  virtual std::unique_ptr<BannerView> CreateBanner(std::string_view id, AdSize size,
                                                   BannerPosition position) = 0;
  // Loads a full-screen advert of `format`; `done` gets the advert, or null and the error.
  using LoadDone = std::function<void(FullScreenAdPtr ad, const AdError* error)>;
  virtual void Load(AdFormat format, std::string_view id, const AdRequest& request, LoadDone done) = 0;
};

// The mediation SDK's events; a unit subscribes the ones of its format once.
struct MediationEvents {
  std::function<void()> bannerLoaded;
  std::function<void(const AdError&)> bannerLoadFailed;
  std::function<void()> interReady;
  std::function<void(const AdError&)> interLoadFailed;
  std::function<void()> interOpened, interClosed;
  std::function<void(const AdError&)> interShowFailed;
  std::function<void(bool available)> videoAvailability;
  std::function<void()> videoOpened, videoRewarded, videoClosed;
  std::function<void(const AdError&)> videoShowFailed;
};

class MediationAdsSdk {
 public:
  virtual ~MediationAdsSdk() = default;
  virtual void SetMetaData(std::string_view key, std::string_view value) = 0;
  // Starts the SDK for these formats; `completed` runs when it is ready.
  virtual void Init(std::string_view appKey, const std::vector<AdFormat>& formats,
                    std::function<void()> completed) = 0;
  virtual void OnApplicationPause(bool paused) = 0;
  virtual MediationEvents& events() = 0;
  // The one banner: a standard banner at the bottom.
  virtual void LoadBanner(AdSize size, BannerPosition position) = 0;
  virtual void DisplayBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void DestroyBanner() = 0;
  virtual void LoadInterstitial() = 0;
  virtual bool IsInterstitialReady() = 0;
  virtual void ShowInterstitial() = 0;
  // Rewarded videos are fetched by the SDK itself; availability comes as an event.
  virtual void ShowRewardedVideo() = 0;
};

// The platform plugin's app-open adverts.
class AppOpenAds {
 public:
  virtual ~AppOpenAds() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsAvailable() = 0;
  virtual void Show() = 0;
  virtual void Reload() = 0;
};

// The set of SDKs the game reaches: one component on "main". The advert component and the bridge
// find it through inst(); without one, Ensure adds the simulated networks.
class AdSdks : public engine::Component {
 public:
  static AdSdks* inst();
  static AdSdks& Ensure();
  ~AdSdks() override;
  void Awake() override;

  virtual PrimaryAdsSdk& primary() = 0;
  virtual MediationAdsSdk& mediation() = 0;
  virtual AppOpenAds& appOpen() = 0;
  // The plugin's consent question: it answers "OkBack" to "main" with "PERSONALIZED" or
  // "NON_PERSONALIZED", at once when the answer is known, else once the player chose.
  virtual void RequestConsentInfoUpdate(std::string_view publisherId, std::string_view privacyUrl) = 0;
};
