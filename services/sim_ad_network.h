#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/settings.h"
#include "services/ad_sdk.h"

// Our own simulated advertising networks behind the SDK interfaces: "Bramble" (the primary
// network) and "Pondmesh" (the mediation network), with the app-open adverts and the consent
// question of the platform plugin. Each network has a fill rate, a load latency (seconds of game
// time) and a failure mode from the settings; the driver may override them. Their adverts are
// real views of the game (ui/ad_views.h) advertising the maker's other apps. Everything they do
// follows the game's clock and a random generator of their own, so a driver session replays byte
// for byte.

// How a shown full-screen advert ends: by the player's taps (the desktop), or by a simulated
// viewer that watches it to the end, closes it early (before anything counts) or sees it fail in
// the middle.
enum class AdOutcome { Player, Watched, Closed, Failed };
// What the next loads of a format get: what the settings' fill rate draws, an advert, or none.
enum class AdFill { Settings, Ready, Empty };
// How the consent question is answered: by the player in the game's own dialog (once, then
// remembered), or at once by the platform.
enum class ConsentMode { Ask, Personalized, NonPersonalized };

// What the driver (and a host) decide about the simulated networks of a run.
struct SimAdsControl {
  AdFill rewarded = AdFill::Settings;  // rewarded and rewarded-interstitial adverts
  AdFill interstitial = AdFill::Settings;
  AdFill openad = AdFill::Settings;
  AdOutcome outcome = AdOutcome::Player;
  std::optional<double> latency;  // overrides both networks' latency
  bool primaryOn = true, secondaryOn = true;
  ConsentMode consent = ConsentMode::Ask;
};

class SimWorld;
class SimPrimary;
class SimMediation;
class SimAppOpen;

class SimAdSdks final : public AdSdks {
 public:
  // Seconds of a show: when its impression counts, when an interstitial or an app-open advert
  // can be closed, how long a rewarded advert runs before its reward.
  static constexpr double ImpressionAfter_ = 1;
  static constexpr double InterstitialCloseAfter_ = 3;
  static constexpr double AppOpenCloseAfter_ = 2;
  static constexpr double RewardAfter_ = 5;
  // A simulated viewer acts this long after it may.
  static constexpr double ViewerDelay_ = 0.5;
  // A loaded advert the network will not show any more.
  static constexpr double AdLifetime_ = 3600;

  SimAdSdks();
  ~SimAdSdks() override;

  // The simulated networks of the bound run, or null when the game reaches other SDKs.
  static SimAdSdks* Find();

  void Update() override;
  PrimaryAdsSdk& primary() override;
  MediationAdsSdk& mediation() override;
  AppOpenAds& appOpen() override;
  void RequestConsentInfoUpdate(std::string_view publisherId, std::string_view privacyUrl) override;

  SimAdsControl& control();
  // What is loaded, by format ("banner", "interstitial", "rewarded", "rewarded_interstitial",
  // "openad"), and the format of the full-screen advert on screen (null when none).
  std::vector<std::pair<std::string, int>> Loaded() const;
  const char* Showing() const;

 private:
  std::shared_ptr<SimWorld> world_;
  std::unique_ptr<SimPrimary> primary_;
  std::unique_ptr<SimMediation> mediation_;
  std::unique_ptr<SimAppOpen> appOpen_;
};

// The store key of the remembered consent answer.
inline constexpr const char* kConsentKey = "AdsConsent";
