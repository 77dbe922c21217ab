/*
 * Offers a coin reward as a plain claim or multiplied by an advert, with one flow for the online
 * gift and the two chests. OnOpen looks up the controls and then calls InitUI, which the chests
 * override along with Can_, Claim and the amounts. Both buttons end in ClaimReward, where Paying_
 * stops a second claim, Claim resets the timer or meter, and the coins are stored before the
 * flight that closes the window.
 */
#include "economy/gift_wnd.h"

#include "economy/online_gift_timer.h"
#include "frame/lang_text.h"
#include "frame/msg_result.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "ui/block_effect.h"

using namespace toolkit;

namespace {
int AskInt(MsgID id) {
  IMsgResult* r = MsgSender::SendNil(id);
  return r ? r->ToInt() : 0;
}
}  // namespace

bool GiftWnd::Can_() const {
  return OnlineGiftTimer::IsReady();
}

bool GiftWnd::OnOpen() {
  BlockEffectUtil::Attach(View_.get());
  Double_ = false;
  Paying_ = false;
  Tick_ = 0;
  ClaimBtn_ = View_->RequireChildAs<UiButton>("_Claim");
  LookAdsBtn_ = View_->RequireChildAs<UiButton>("_LookAdsBtn");
  StatusCtrl_ = View_->GetController("_Status");
  DescLab_ = View_->GetChild("_DescLab");
  Tran_ = View_->GetTransition("tran");
  ImagePos_ = ChildPos("_Image");
  if (Can_() && Tran_) Tran_->Play(nullptr, -1);
  ClaimBtn_->onClick().Add([this](EventContext&) { ClaimReward(); });
  LookAdsBtn_->onClick().Add([this](EventContext&) { OnLookAds(); });
  ClaimBtn_->SetText(std::to_string(Coins_()));
  LookAdsBtn_->SetText(std::to_string(Coins_() * X_()));
  RefreshButtons();
  InitUI();
  UnblockInput();
  return RewardWnd::OnOpen();
}

void GiftWnd::Init(std::string_view title, std::string_view desc, int page) {
  SetTitle(title);
  if (DescLab_) DescLab_->SetText(LangText::Localize(desc));
  if (StatusCtrl_) StatusCtrl_->SetSelectedIndex(page);
}

void GiftWnd::InitChest(std::string_view title, int left, const std::string& leftText, int page) {
  if (left <= 0) {
    Init(title, "观看视频，双倍领取！", page);
    return;
  }
  Init(title, "", page);
  // The text arrives already worded for the player's language, so it is set directly; Init would
  // put it through Localize again.
  if (DescLab_) DescLab_->SetText(leftText);
}

void GiftWnd::InitUI() {
  Init("在线礼包！", "观看视频，三倍领取！", 1);
}

void GiftWnd::RefreshButtons() {
  if (!ClaimBtn_) return;
  const bool can = Can_() && !Paying_;
  ClaimBtn_->SetGrayed(!can);
  ClaimBtn_->SetTouchable(can);
  LookAdsBtn_->SetGrayed(!can);
  LookAdsBtn_->SetTouchable(can);
  // The playing test keeps the one-second refresh from restarting a running animation.
  if (Can_() && Tran_ && !Tran_->playing()) Tran_->Play(nullptr, -1);
}

void GiftWnd::OnUpdate(int tick) {
  RewardWnd::OnUpdate(tick);
  // The chests answer false to Update_, so they keep the button state from their opening or claim;
  // the online gift becomes ready with time and is polled.
  if (!IsOpen() || !Update_()) return;
  Tick_ += tick;
  if (Tick_ < 1000) return;
  Tick_ = 0;
  RefreshButtons();
}

void GiftWnd::OnLookAds() {
  if (!Can_() || Paying_) return;
  MsgSender::ShowVideo([this](bool watched) {
    if (!watched || !IsOpen()) return;
    Double_ = true;
    ClaimReward();
  });
}

void GiftWnd::ClaimReward() {
  if (!Can_() || Paying_) return;
  // Set before RefreshButtons, which then turns both buttons off whatever Can_ answers. An advert
  // claim pays 50 * 3 = 150 for the online gift and 100 * 2 = 200 for a chest.
  Paying_ = true;
  {
    // The coins are stored with the claim, in one write: a kill while they fly loses nothing.
    PlayerPrefsMgr::Payment payment;
    Claim();
    RefreshButtons();
    MsgSender::InCome(Coins_() * (Double_ ? X_() : 1));
  }
  BlockInput();
  CoinFlight(ImagePos_, [this] { Close(); });
}

void GiftWnd::Claim() {
  OnlineGiftTimer::Restart();
}

bool GiftWnd::OnClose() {
  if (CloseCb_) {
    auto cb = std::move(CloseCb_);
    CloseCb_ = nullptr;
    cb();
  }
  Double_ = false;
  Paying_ = false;
  ClaimBtn_ = LookAdsBtn_ = nullptr;
  StatusCtrl_ = nullptr;
  DescLab_ = nullptr;
  Tran_ = nullptr;
  return RewardWnd::OnClose();
}

bool LvReward::Can_() const {
  return AskInt(MsgID::DadadGetLv) >= Full;
}

void LvReward::InitUI() {
  // Rounds up to whole wins: 93 points leave (7 + 4) / 5 = 2, and 100 points leave (0 + 4) / 5 =
  // 0, which InitChest takes as full.
  const int wins = (Full - AskInt(MsgID::DadadGetLv) + PointsPerWin - 1) / PointsPerWin;
  InitChest("等级宝箱！", wins, LangText::Format("打开还需胜利关卡：{0}", wins), 0);
}

void LvReward::Claim() {
  // The -1 is not subtracted: an amount below 1 empties the whole meter.
  MsgSender::SendInt(MsgID::DadadAddLv, -1);
}

bool StarReward::Can_() const {
  return AskInt(MsgID::DadadGetStar) >= Full;
}

void StarReward::InitUI() {
  const int stars = Full - AskInt(MsgID::DadadGetStar);
  InitChest("星星礼包！", stars, LangText::Format("打开还需星星：{0}", stars), 1);
}

void StarReward::Claim() {
  MsgSender::SendInt(MsgID::DadadAddStar, -1);
}
