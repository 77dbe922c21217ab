#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/game_object.h"
#include "frame/msg.h"
#include "services/ad_containers.h"

// The advert component on "main": it starts the SDKs once the consent question is answered, owns
// the advert containers, holds the one pending result callback, polls the containers every frame
// and reacts to focus and pause.
//
// Every result reaches its caller as a call of its callback on a later frame than the request,
// exactly once: true when watched or shown, false when nothing was ready, the advert was not
// finished, or a newer request took its place. However the SDK behaves, a pending callback waits
// at most PendingLimit_ seconds.
class QlUtilsAds final : public engine::Component {
 public:
  static constexpr float StartRetry_ = 15;      // seconds between SDK start attempts
  static constexpr double PendingLimit_ = 180;  // seconds of real time

  static QlUtilsAds* inst();
  ~QlUtilsAds() override;

  // Banner wanted at the top, at the bottom, as a big banner; the remove-ads flag; a UI click since
  // focus was last lost. All belong to the bound run.
  static bool& BannerShowTop_();
  static bool& BannerShowBtm_();
  static bool& BannerShowBig_();
  static bool& RemoveAds_();
  static bool& isTouch();

  static bool CanLookVideo();
  static bool CanLookInterVideo_();
  static bool InterAdsIsLoaded();
  static void OnShowVideo(CallBackBool callback);
  static void OnShowInterstitial(CallBackBool callback);
  static void OnShowInterVideo(CallBackBool callback);
  static void OnShowTopBanner();
  static void OnShowBannerBtm();
  static void OnShowBigBanner(BannerPosition position);
  static void TopBannerDestory();
  static void BtmBannerDestory();
  static void BigBannerDestory();
  static void CleanVideo();
  static void CleanIntersitital();
  static void CleanInterstitalVideo();
  // Hands `status` to the pending callback (on the next frame) and clears it.
  static void CallBack(bool status);
  // Calls `callback` with `value` on a later frame (at once when there is no advert component).
  static void Later(CallBackBool callback, bool value);

  // The consent answer from the platform plugin.
  void OkBack(std::string_view status);
  void InitAds();

  void Awake() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;
  void OnMessage(std::string_view method, std::string_view arg) override;

  // Whether a callback waits for a result.
  bool pending() const { return static_cast<bool>(CallBack_); }

  CallBackBool CallBack_;
  int IsChildAds_ = 0;  // 0 no consent answer yet, 1 non-personalised, 2 personalised
  std::unique_ptr<BannerPair> TopAds_, BtmAds_, BigAds_;
  std::unique_ptr<VideoPair> VideoAds1_, VideoAds2_;
  std::unique_ptr<InterPair> InterAds_;
  std::unique_ptr<InterVideoHolder> InterVideoAds_;
  bool isLinkAdsed = false;  // SDKs initialised
  float time = 0;            // the SDK start countdown
  double other_t = 0;        // real time before which the focus interstitial is suppressed
  double t = 0;              // real time of the last focus loss (+ 9999 without a click before it)

 private:
  // Makes `callback` the pending one; an unfinished one it replaces gets false.
  void Await(CallBackBool callback);
  void DeliverDue();
  void StartStep();
  void PollContainers();
  void OnMediationReady();

  struct Deferred {
    CallBackBool callback;
    bool value = false;
    int64_t frame = 0;  // the frame it was queued in: it runs in a later one
  };
  std::vector<Deferred> later_, delivering_;
  double pendingSince_ = 0;
};
