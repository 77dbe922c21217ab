#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/ad_units.h"

// The containers pair a primary unit with an optional secondary one and decide which to use. The
// advert component owns them for the run and polls them every frame.

// A banner position: the primary banner and, at the bottom only, the mediation banner that stands
// in while the primary has none.
class BannerPair {
 public:
  BannerPair(BannerPosition position, AdSize size, std::vector<std::string> ids, bool visible);
  void UpdateBanners();
  void ShowAll();
  void HideAll();
  void SetPosition(BannerPosition position) { Primary_.SetPosition(position); }
  void AddMediation(BannerPosition position, AdSize size, std::vector<std::string> ids, bool visible);

  BannerAds& primary() { return Primary_; }
  MedBannerAds* secondary() { return Secondary_.get(); }

 private:
  BannerAds Primary_;
  std::unique_ptr<MedBannerAds> Secondary_;
};

class InterPair {
 public:
  explicit InterPair(std::vector<std::string> ids) : Ids_(ids), Primary_(std::move(ids)) {}
  int PollResult();
  bool IsLoaded();
  bool IsPrimaryLoaded();
  void ShowAd();
  void AddMediation(std::vector<std::string> ids);
  void CleanAds() { Primary_.CleanAds(true); }

  InterstitialAds& primary() { return Primary_; }
  MedInterstitialAds* secondary() { return Secondary_.get(); }

 private:
  std::vector<std::string> Ids_;
  InterstitialAds Primary_;
  std::unique_ptr<MedInterstitialAds> Secondary_;
};

class InterVideoHolder {
 public:
  explicit InterVideoHolder(std::vector<std::string> ids) : Unit_(std::move(ids)) {}
  int PollResult() { return Unit_.Poll(); }
  bool IsLoaded() const { return Unit_.LoadedAt_ > 0; }
  void ShowAd() {
    if (Unit_.LoadedAt_ > 0) Unit_.Show();
  }
  void CleanAds() { Unit_.CleanAds(true); }

  InterstitialVideoAds& unit() { return Unit_; }

 private:
  InterstitialVideoAds Unit_;
};

class VideoPair {
 public:
  explicit VideoPair(std::vector<std::string> ids) : Primary_(std::move(ids)) {}
  int PollResult();
  // The load stamp of the advert this pair would show: above 0 when ready.
  int ReadyStamp() const;
  void ShowAd();
  void AddMediation();
  void CleanAds() { Primary_.CleanAds(true); }

  VideoAds& primary() { return Primary_; }
  MedVideoAds* secondary() { return Secondary_.get(); }

 private:
  VideoAds Primary_;
  std::unique_ptr<MedVideoAds> Secondary_;
};
