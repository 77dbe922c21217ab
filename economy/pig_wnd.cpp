#include "economy/pig_wnd.h"

#include <algorithm>

#include "frame/lang_text.h"
#include "frame/msg_result.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "frame/task_type.h"
#include "toolkit/tween.h"
#include "ui/block_effect.h"

using namespace toolkit;

namespace {
int Bank() {
  IMsgResult* r = MsgSender::SendNil(MsgID::DadadGetPig);
  return r ? r->ToInt() : 0;
}
}  // namespace

int PigWnd::WatchCount_() {
  return std::clamp(PlayerPrefsMgr::GetInt("_WatchCount", 0), 0, Adverts);
}

void PigWnd::WatchCount_(int n) {
  PlayerPrefsMgr::SetInt("_WatchCount", n);
}

bool PigWnd::OnOpen() {
  BlockEffectUtil::Attach(View_.get());
  Paying_ = false;
  SetTitle("金猪！");
  Pig_ = View_->RequireChildAs<UiComponent>("_Pig");
  ClaimBtn_ = View_->RequireChild("_Claim");
  LookAdsBtn_ = View_->RequireChildAs<UiButton>("_LookAdsBtn");
  Bar_ = View_->RequireChildAs<UiProgressBar>("_Bar");
  ImagePos_ = ChildPos("_Pig/_Image");
  if (UiObject* free = Pig_->GetChild("_free")) free->SetText(LangText::Localize("免费[大]"));
  Bar_->SetMax(800);
  Bar_->SetValue(0);
  // A label: the way to open the bank, not a button that does anything.
  ClaimBtn_->SetText(LangText::Format("观看{0}次视频,免费领取！", Adverts));
  ClaimBtn_->SetTouchable(false);
  if (Bank() >= OpenAt)
    if (Transition* t = Pig_->GetTransition("tran")) t->Play(nullptr, -1);
  LookAdsBtn_->onClick().Add([this](EventContext&) { OnLookAds(); });
  Refresh();
  UnblockInput();
  return RewardWnd::OnOpen();
}

void PigWnd::Refresh() {
  if (!IsOpen()) return;
  const int bank = Bank();
  Bar_->TweenValue(bank, 1.0f);
  const bool can = bank >= OpenAt && !Paying_;
  LookAdsBtn_->SetGrayed(!can);
  LookAdsBtn_->SetTouchable(can);
  LookAdsBtn_->SetText(
      LangText::Format("观看 {0}", std::to_string(WatchCount_()) + "/" + std::to_string(Adverts)));
}

void PigWnd::OnLookAds() {
  if (Paying_ || Bank() < OpenAt) return;
  MsgSender::ShowVideo([this](bool watched) {
    if (!watched) return;
    WatchCount_(WatchCount_() + 1);
    if (WatchCount_() < Adverts) {
      PlayerPrefsMgr::Flush();  // an advert watched counts also after a kill
      Refresh();
      return;
    }
    // The third advert opens the bank: its whole value is paid and the bank emptied at once, in
    // one write, so a kill while the coins fly loses nothing; the flight only shows them.
    {
      PlayerPrefsMgr::Payment payment;
      MsgSender::InCome(Bank());
      WatchCount_(0);
      MsgSender::SendInt(MsgID::DadadAddPig, -1);
      MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::OpenPig, 1, true);
    }
    if (!IsOpen()) return;
    Paying_ = true;
    Refresh();
    CoinFlight(ImagePos_, [this] {
      Paying_ = false;
      Refresh();
    });
  });
}

bool PigWnd::OnClose() {
  if (Bar_) TweenManager::Kill(Bar_);
  Pig_ = nullptr;
  ClaimBtn_ = nullptr;
  LookAdsBtn_ = nullptr;
  Bar_ = nullptr;
  return RewardWnd::OnClose();
}
