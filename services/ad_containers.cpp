/*
 * Puts two ad sources behind one banner, interstitial or video object: a primary one, and a
 * mediated one that exists only after AddMediation. The primary goes first, and the second serves
 * when the primary has nothing ready.
 */
#include "services/ad_containers.h"

BannerPair::BannerPair(BannerPosition position, AdSize size, std::vector<std::string> ids, bool visible)
    : Primary_(std::move(ids), position, size, visible) {}

void BannerPair::UpdateBanners() {
  Primary_.Poll();
  // The primary is polled first because its state then decides whether the second banner is hidden
  // or displayed.
  if (!Secondary_) return;
  Secondary_->Poll();
  if (Primary_.State_ == AdState::DONE)
    Secondary_->HideIfVisible();
  else
    Secondary_->DisplayIfVisible();
}

void BannerPair::ShowAll() {
  Primary_.Load(false);
  if (Secondary_) Secondary_->Load(false);
}

void BannerPair::HideAll() {
  Primary_.Hide();
  if (Secondary_) Secondary_->Hide();
}

void BannerPair::AddMediation(BannerPosition position, AdSize size, std::vector<std::string> ids,
                              bool visible) {
  // Only a bottom banner gets a second source, and a later call is ignored along with its ids.
  if (position != BannerPosition::Bottom || Secondary_) return;
  Secondary_ = std::make_unique<MedBannerAds>(std::move(ids), AdSdks::inst()->mediation(), size, visible);
}

int InterPair::PollResult() {
  const int result = Primary_.Poll();
  // The second source is polled only when the primary answers -1; any other result is returned at
  // once.
  if (result != -1 || !Secondary_) return result;
  return Secondary_->Poll();
}

bool InterPair::IsLoaded() {
  Primary_.CleanAds(false);
  if (Primary_.State_ == AdState::DONE) return true;
  return Secondary_ && Secondary_->SdkReady();
}

bool InterPair::IsPrimaryLoaded() {
  Primary_.CleanAds(false);
  return Primary_.State_ == AdState::DONE;
}

void InterPair::ShowAd() {
  // Makes the same checks as IsLoaded, so it can be called without it; with neither source ready
  // nothing is shown.
  Primary_.CleanAds(false);
  if (Primary_.State_ == AdState::DONE)
    Primary_.Show();
  else if (Secondary_ && Secondary_->SdkReady())
    Secondary_->Show();
}

void InterPair::AddMediation(std::vector<std::string> ids) {
  if (!Secondary_)
    Secondary_ = std::make_unique<MedInterstitialAds>(std::move(ids), AdSdks::inst()->mediation());
}

int VideoPair::PollResult() {
  const int result = Primary_.Poll();
  if (result != -1 || !Secondary_) return result;
  return Secondary_->Poll();
}

int VideoPair::ReadyStamp() const {
  // Same preference as ShowAd, so the stamp belongs to the ad that would be shown: with 0 and 120
  // the answer is 120.
  if (Primary_.LoadedAt_ > 0) return Primary_.LoadedAt_;
  if (Secondary_) return Secondary_->LoadedAt_;
  return Primary_.LoadedAt_;
}

void VideoPair::ShowAd() {
  if (Primary_.LoadedAt_ > 0)
    Primary_.Show();
  else if (Secondary_ && Secondary_->LoadedAt_ > 0)
    Secondary_->Show();
}

void VideoPair::AddMediation() {
  if (!Secondary_)
    Secondary_ = std::make_unique<MedVideoAds>(std::vector<std::string>{}, AdSdks::inst()->mediation());
}
