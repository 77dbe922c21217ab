#include "economy/shop_wnd.h"

#include <string>

#include "frame/app_param.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "ui/mtext.h"

using namespace toolkit;

bool ShopWnd::OnOpen() {
  FreeTaken_ = false;
  IMsgResult* playing = MsgSender::SendNil(MsgID::DadadExit);
  OverLevel_ = playing && playing->ToBool();
  // The tab bar of the home pages: choosing another page closes the shop, whose close opens it
  // (over a level, the levels tab is the level itself).
  Tabs_.BindPage(*this, MenuTabBar::Shop);
  InitAdsItem();
  return WndBase::OnOpen();
}

void ShopWnd::InitAdsItem() {
  Shop_ = View_->RequireChildAs<UiComponent>("_Shop");
  auto* item = Shop_->RequireChildAs<UiComponent>("_ShopItemAds");
  FreeNumLab_ = item->RequireChild("_FreeNumLab");
  FreeNumLab_->SetText(std::to_string(kAdvertCoins));
  item->RequireChild("_Btn")->onClick().Add([this](EventContext&) { OnAdsItem(); });
}

void ShopWnd::ChangeLge() {
  if (!Shop_) return;
  auto* item = Shop_->RequireChildAs<UiComponent>("_ShopItemAds");
  MTextFormat(item->RequireChild("_DescLab"), "观看广告{0}获取免费硬币", "\n");
  SetMText(item->RequireChild("_Btn"), "免费[大]");
}

void ShopWnd::OnAdsItem() {
  MsgSender::ShowVideo([this](bool watched) {
    if (!watched) return;  // a failed or refused advert gives nothing
    // The coins are stored as the advert ends, also when the shop went meanwhile: a kill while
    // they fly loses nothing. The flight only shows them.
    MsgSender::InCome(kAdvertCoins);
    PlayerPrefsMgr::Flush();
    FreeTaken_ = true;
    if (!IsOpen()) return;
    MsgSender::PlayLoopBeizer(AppParam::offxy(), CoinIconPos_, WhileOpen([this] {
                                if (FreeNumLab_) FreeNumLab_->SetText(std::to_string(kAdvertCoins));
                              }),
                              CoinIcon_, 1.6f, "", 8, 150);
  });
}

void ShopWnd::OnCoinBtn() {
  Tabs_.Select(MenuTabBar::Shop);
}

bool ShopWnd::OnBackKey() {
  // On the home pages the back key asks whether to quit; over a level it leaves the shop.
  return LevelBelow() ? CloseOnBackKey() : WndBase::OnBackKey();
}

bool ShopWnd::LevelBelow() const {
  // Opened over a level, and the level is still there: the menu, opened over the level before the
  // shop, closes the level when the shop leaves it for one of its tabs.
  if (!OverLevel_) return false;
  IMsgResult* playing = MsgSender::SendNil(MsgID::DadadExit);
  return playing && playing->ToBool();
}

bool ShopWnd::OnClose() {
  if (IsOpen()) {
    // The menu opens the window of the chosen tab. Over a level, the levels tab (or the back key,
    // which leaves the shop's own tab chosen) goes back to the level, which is still open below.
    const int page = Tabs_.page();
    const bool backToLevel = LevelBelow() && (page == MenuTabBar::Levels || page == MenuTabBar::Shop);
    if (!backToLevel) MsgSender::SendInt2(MsgID::SwitchMenu, page, 1);
    if (!FreeTaken_ && MsgSender::HasVideo()) MsgSender::SendNil(MsgID::OpenFreeCoins);
  }
  Tabs_.Unbind();
  Shop_ = nullptr;
  FreeNumLab_ = nullptr;
  return WndBase::OnClose();
}
