#include "economy/dadad_heart_wnd.h"

#include "board/board_effects.h"
#include "economy/heart_mgr.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "ui/mtext.h"

using namespace toolkit;

namespace {

int Ask(MsgID id) {
  IMsgResult* r = MsgSender::SendNil(id);
  return r ? r->ToInt() : 0;
}

// Five lives, or an unlimited period (which answers more): a life more would be lost.
bool LivesFull() {
  return Ask(MsgID::GetHeart) >= HeartMgr::MaxLifeNum_;
}

void SetEnabled(UiObject* button, bool enabled) {
  button->SetGrayed(!enabled);
  button->SetTouchable(enabled);
}

}  // namespace

bool DadadHeartWnd::OnOpen() {
  SetTitle("体力！");
  Obj_ = View_->RequireChildAs<UiComponent>("_Btn");
  SetMText(Obj_->RequireChild("_Tex1"), "无限体力");
  Obj_->RequireChild("_Tex2")->SetText("30:00");
  FreeBtn_ = Obj_->RequireChild("_Free");
  UseAdsBtn_ = View_->RequireChild("_Buy");
  LookAdsBtn_ = View_->RequireChild("_LookAds");
  DescLab_ = View_->RequireChild("_DescLab");
  SetMText(FreeBtn_, "免费[大]");
  SetMText(LookAdsBtn_, "免费[大]");
  UseAdsBtn_->SetText(std::to_string(Cost_));
  UiObject* image = View_->RequireChild("_Image");
  Start_ = image->LocalToGlobal({image->width() / 2, image->height() / 2});
  Tick_ = 0;

  UseAdsBtn_->onClick().Add([this](EventContext&) {
    if (LivesFull()) return;  // nothing to buy (the button is off then)
    if (MsgSender::GetCoin() < Cost_) {
      MsgSender::SendNil(MsgID::OpenFreeCoins);
      return;
    }
    PlayerPrefsMgr::Payment payment;  // the coins and the lives reach the store together
    MsgSender::UseCoin(Cost_);
    Add(Start_, HeartMgr::MaxLifeNum_);
  });
  LookAdsBtn_->onClick().Add([this](EventContext&) {
    if (LivesFull()) return;
    MsgSender::ShowVideo([this](bool watched) {
      if (watched) Add(Start_, 1);
    });
  });
  FreeBtn_->onClick().Add([this](EventContext&) {
    MsgSender::ShowVideo([this](bool watched) {
      if (watched) Add(Start_, 10);
    });
  });
  RefreshDesc();
  RefreshOffers();
  return WndBase::OnOpen();
}

void DadadHeartWnd::Add(Vec2 start, int n) {
  // The reward is stored at once, with the coins paid for it, in one write: a kill while the
  // lives fly loses nothing, also when the window went while the advert played. The flight only
  // shows them.
  if (n < 6)
    MsgSender::SendInt(MsgID::DadadAddHeart, n);
  else
    MsgSender::SendNil(MsgID::DadadUnlimit);
  PlayerPrefsMgr::Flush();
  if (!IsOpen()) return;
  BlockInput();  // one reward at a time: the window closes when it lands
  const Vec2 end =
      HeartIcon_ ? HeartIcon_->LocalToGlobal({HeartIcon_->width() / 2, HeartIcon_->height() / 2}) : start;
  MsgSender::PlayLoopBeizer(start, end, WhileOpen([this] { Close(); }), HeartIcon_, 1.6f,
                            "ui://Dadad/ks_icon_tili", n - 1, 150);
}

void DadadHeartWnd::OnUpdate(int tick) {
  Tick_ += tick;
  if (Tick_ < 1000) return;
  Tick_ = 0;
  RefreshDesc();
  RefreshOffers();
}

void DadadHeartWnd::RefreshOffers() {
  if (!UseAdsBtn_) return;
  const bool full = LivesFull();
  SetEnabled(UseAdsBtn_, !full);
  SetEnabled(LookAdsBtn_, !full);
}

void DadadHeartWnd::RefreshDesc() {
  if (!DescLab_) return;
  // One sentence with the clock inside it, worded by each language: when the next life comes, or
  // how long the unlimited lives last.
  const int hearts = Ask(MsgID::GetHeart);
  if (hearts == HeartMgr::MaxLifeNum_)
    DescLab_->SetText("");
  else if (hearts > HeartMgr::MaxLifeNum_)
    MTextFormat(DescLab_, "无限体力剩余{0}", DadadUtil::FormatTime(Ask(MsgID::GetUnlimitTime)));
  else
    MTextFormat(DescLab_, "下一点体力：{0}", DadadUtil::FormatTime(Ask(MsgID::GetHeartTime)));
}

bool DadadHeartWnd::OnClose() {
  if (Cbv_) {
    CallBackBool cb = std::move(Cbv_);
    Cbv_ = nullptr;
    cb(true);
  }
  Obj_ = nullptr;
  FreeBtn_ = UseAdsBtn_ = LookAdsBtn_ = DescLab_ = nullptr;
  return WndBase::OnClose();
}
