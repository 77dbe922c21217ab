/*
 * Pays a fixed 100 coins for a watched advert and closes once the coin flight ends. OnOpen wires
 * the button to OnLookAds, whose advert callback stores the coins first and then, if the window is
 * still open, raises Paying_ and starts the flight.
 */
#include "economy/free_coins_wnd.h"

#include "frame/app_param.h"
#include "frame/lang_text.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "ui/block_effect.h"

using namespace toolkit;

bool FreeCoinsWnd::OnOpen() {
  SetTitle("免费钻石！");
  Paying_ = false;
  LookAdsBtn_ = View_->RequireChildAs<UiButton>("_LookAdsBtn");
  DescLab_ = View_->GetChild("_DescLab");
  // Asked once per opening: the button keeps this state until the window opens again.
  const bool ready = MsgSender::HasVideo();
  LookAdsBtn_->SetGrayed(!ready);
  LookAdsBtn_->SetTouchable(ready);
  LookAdsBtn_->SetText(LangText::Localize("领取"));
  LookAdsBtn_->onClick().Add([this](EventContext&) { OnLookAds(); });
  if (DescLab_) DescLab_->SetText(LangText::Format("观看视频并免费获得{0}个金币！", Coins));
  if (UiObject* coin = View_->GetChild("_CoinLabel")) coin->SetText("X" + std::to_string(Coins));
  BlockEffectUtil::Attach(View_.get());
  UnblockInput();
  return RewardWnd::OnOpen();
}

void FreeCoinsWnd::OnLookAds() {
  if (Paying_) return;
  MsgSender::ShowVideo([this](bool watched) {
    // Paying_ is tested again because the tap's check ran before the advert: a second callback
    // arriving during the flight pays nothing.
    if (!watched || Paying_) return;
    // The coins are stored as the advert ends, also when the window went meanwhile: a kill while
    // they fly loses nothing. The flight only shows them.
    MsgSender::InCome(Coins);
    PlayerPrefsMgr::Flush();
    if (!IsOpen()) return;
    Paying_ = true;
    BlockInput();
    CoinFlight(AppParam::offxy(), [this] { Close(); });
  });
}

bool FreeCoinsWnd::OnClose() {
  LookAdsBtn_ = nullptr;
  DescLab_ = nullptr;
  Paying_ = false;
  return RewardWnd::OnClose();
}
