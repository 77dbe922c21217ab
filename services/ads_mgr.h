#pragma once

#include "frame/mgr.h"
#include "frame/msg_handler.h"

// Answers the advert messages of the game and paces them: the banner placement of the top window,
// rewarded adverts (with their task reports), rewarded interstitials, interstitials at most one a
// minute, and the app-open adverts (reloaded every minute, and an extra one before a rewarded
// advert or an interstitial on a long session). The advert results come from QlUtilsAds.
class AdsMgr final : public MsgHandlerBase, public IMgr, public IUpdatable {
 public:
  static constexpr float InterInterval_ = 60;        // seconds between interstitials
  static constexpr float ExtraOpenAdAfter_ = 15000;  // seconds
  static constexpr int OpenAdReloadMs_ = 60000;

  void InitMgr() override;
  void OnUpdate(int tick) override;

  int AdsPos_ = 0;
  float LastInterTime_ = 0;
  int OpenAdTick_ = 0;
  int ExtraOpenAdNum_ = 0;

 private:
  IMsgResult* OnAdsPos(IMsg* msg);
  IMsgResult* OnShowVideo(IMsg* msg);
  IMsgResult* OnShowIntersVideo(IMsg* msg);
  IMsgResult* OnShowInterstitial(IMsg* msg);
  // An app-open advert before a rewarded advert or an interstitial on a long session.
  void ExtraOpenAd();
};
