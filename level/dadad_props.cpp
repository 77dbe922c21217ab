/*
 * Runs the purchase window for a single tool. SetValue fixes the tool, its price and its icon, and
 * both ways of paying work from those fields: coins through BuyProps, an advert through LookAds.
 * Either path ends in CallBack, which raises the stock through Grant, and then in PlayLoopTools
 * for the flight. OnOpen has to run before SetValue, since it looks up the view parts that
 * SetValue writes to.
 */
#include "level/dadad_props.h"

#include "board/dadad_params.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "ui/block_effect.h"
#include "ui/mtext.h"

using namespace toolkit;

bool DadadProps::OnOpen() {
  SetTitle("道具！");
  BlockEffectUtil::Attach(View_.get());
  Ctrl_ = View_->GetController("_Status");
  if (!Ctrl_) throw toolkit::MissingPiece("the tool offer has no controller _Status");
  DescLab_ = View_->RequireChild("_DescLab");
  UseCoins_ = View_->RequireChild("_UseCoins");
  LookAdsBtn_ = View_->RequireChild("_LookAdsBtn");
  UiObject* icon = View_->RequireChild("_Icon");
  Vec2_ = icon->LocalToGlobal({icon->width() / 2, icon->height() / 2});
  UseCoins_->onClick().Add([this](EventContext&) { BuyProps(); });
  LookAdsBtn_->onClick().Add([this](EventContext&) { LookAds(); });
  SetMText(LookAdsBtn_, "免费[大]");
  return WndBase::OnOpen();
}

void DadadProps::SetValue(int type) {
  // OnClose clears Ctrl_ and the child pointers used below, so a closed window must not get past
  // this line.
  if (!IsOpen()) return;
  switch (static_cast<TOOL_TYPE>(type)) {
    case TOOL_TYPE::STEP:
      // The amounts in the texts, 5 moves here and 30 seconds below, must match kAddSteps and
      // kAddSeconds of the tool bar, which applies them.
      Type_ = TOOL_TYPE::STEP, Name_ = "_Step1", Coins_ = 150;
      Ctrl_->SetSelectedIndex(0);
      MTextFormat(DescLab_, "增加{0}步", 5);
      break;
    case TOOL_TYPE::TIME:
      Type_ = TOOL_TYPE::TIME, Name_ = "_Time1", Coins_ = 150;
      Ctrl_->SetSelectedIndex(4);
      MTextFormat(DescLab_, "增加{0}秒", 30);
      break;
    case TOOL_TYPE::BOOM:
      Type_ = TOOL_TYPE::BOOM, Name_ = "_Zhadan1", Coins_ = 120;
      Ctrl_->SetSelectedIndex(2);
      MTextFormat(DescLab_, "炸弹:消除{0}", "3*3");
      break;
    case TOOL_TYPE::CHUIZI:
      Type_ = TOOL_TYPE::CHUIZI, Name_ = "_ChuiZi1", Coins_ = 100;
      Ctrl_->SetSelectedIndex(1);
      MTextFormat(DescLab_, "锤子:消除{0}个", "1");
      break;
    case TOOL_TYPE::LIGHT:
      Type_ = TOOL_TYPE::LIGHT, Name_ = "_Light1", Coins_ = 120;
      Ctrl_->SetSelectedIndex(3);
      SetMText(DescLab_, "闪电:消除一行一列");
      break;
    default:
      break;  // not a tool on offer: the offer stays as it was
  }
  UseCoins_->SetText(std::to_string(Coins_));
}

void DadadProps::BuyProps() {
  // The exact price is enough: with a price of 150, 150 coins buy the tool and 149 open the free
  // coins offer instead.
  if (MsgSender::GetCoin() < Coins_) {
    MsgSender::SendNil(MsgID::OpenFreeCoins);
    return;
  }
  {
    PlayerPrefsMgr::Payment payment;  // the coins and the tool reach the store together
    MsgSender::UseCoin(Coins_);
    CallBack();
  }
  PlayLoopTools(1);
}

void DadadProps::LookAds() {
  MsgSender::ShowVideo([this](bool watched) {
    if (!watched) return;
    CallBack();  // also when the window went while the advert played
    PlayLoopTools(1);
  });
}

// The tool counted already: its flight only shows it.
void DadadProps::PlayLoopTools(int n) {
  if (!IsOpen()) return;
  MsgSender::PlayLoopBeizer(Vec2_, CoinIconPos_, nullptr, CoinIcon_, 1.6f, "ui://Dadad/" + Name_, n - 1, 150);
}

void DadadProps::CallBack() {
  // OnClose leaves Type_ as it is, so an advert that ends after the window closed still grants the
  // tool.
  Grant(Type_);
}

void DadadProps::Grant(TOOL_TYPE type) {
  switch (type) {
    case TOOL_TYPE::STEP:
      DadadParams::AddStepCount_(DadadParams::AddStepCount_() + 1);
      break;
    case TOOL_TYPE::TIME:
      DadadParams::AddTimeCount_(DadadParams::AddTimeCount_() + 1);
      break;
    case TOOL_TYPE::BOOM:
      DadadParams::BoomCount_(DadadParams::BoomCount_() + 1);
      break;
    case TOOL_TYPE::CHUIZI:
      DadadParams::ChuiziCount_(DadadParams::ChuiziCount_() + 1);
      break;
    case TOOL_TYPE::LIGHT:
      DadadParams::LightCount_(DadadParams::LightCount_() + 1);
      break;
  }
  // Stored at once, with the coins paid for it, in one write: a kill while the tool flies loses
  // neither.
  PlayerPrefsMgr::Flush();
  // Sent after the count is raised, so a listener that reads the stock finds the new number, such
  // as 3 after 2.
  MsgSender::SendNil(MsgID::DadadRefreshProps);
}

bool DadadProps::OnClose() {
  Ctrl_ = nullptr;
  DescLab_ = UseCoins_ = LookAdsBtn_ = nullptr;
  return WndBase::OnClose();
}
