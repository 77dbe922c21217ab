#include "level/dadad_continue_wnd.h"

#include "board/lv_data.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "frame/task_type.h"
#include "ui/mtext.h"

using namespace toolkit;

namespace {

// The one free continue of a kind of level: true the first time it is asked, then never again.
bool TakeFree(const char* key) {
  if (PlayerPrefsMgr::GetInt(key, 0) != 0) return false;
  PlayerPrefsMgr::SetInt(key, 1);
  return true;
}

}  // namespace

bool DadadContinueWnd::OnOpen() {
  SetTitle("继续？");
  LookAdsBtn_ = View_->RequireChild("_LookAdsBtn");
  ContinueBtn_ = View_->RequireChild("_ContinueBtn");
  Ctrl_ = View_->GetController("_Status");
  if (!Ctrl_) throw toolkit::MissingPiece("the continue window has no controller _Status");
  DescLab_ = View_->RequireChild("_DescLab");
  Bar_ = View_->RequireChildAs<UiProgressBar>("_Bar");
  // The paid offer is an advert and says so, as the advert tag does; the free one is free.
  SetMText(LookAdsBtn_, "广告");
  SetMText(ContinueBtn_, "免费[大]");

  const LvData* lv = LoadMgr::LvData_();
  const bool moves = !lv || lv->IsStep_();
  const bool free = TakeFree(moves ? "DADAD_STEP" : "DADAD_TIME");
  ContinueBtn_->SetVisible(free);
  LookAdsBtn_->SetVisible(!free);
  if (moves) {
    Ctrl_->SetSelectedIndex(1);
    MTextFormat(DescLab_, "观看广告,增加{0}步！", 5);
  } else {
    Ctrl_->SetSelectedIndex(0);
    MTextFormat(DescLab_, "观看广告,增加{0}秒！", 30);
  }

  Continue_ = false;
  Watching_ = false;
  Tick_ = Countdown;
  Bar_->SetMax(Countdown);
  Bar_->SetValue(Countdown);
  ContinueBtn_->onClick().Add([this](EventContext&) {
    Continue_ = true;
    Close();
  });
  LookAdsBtn_->onClick().Add([this](EventContext&) {
    if (Watching_) return;
    // The countdown holds while the advert plays, so a watched advert never finds the offer gone.
    Watching_ = true;
    MsgSender::ShowVideo([this](bool watched) {
      Watching_ = false;
      // A failed advert changes nothing: the countdown goes on.
      if (!watched || !IsOpen()) return;
      Continue_ = true;
      Close();
    });
  });
  return WndBase::OnOpen();
}

void DadadContinueWnd::OnUpdate(int tick) {
  if (Tick_ <= 0 || Watching_) return;
  Tick_ -= tick;
  Bar_->SetValue(std::max(Tick_, 0));
  if (Tick_ <= 0) Close();
}

bool DadadContinueWnd::OnClose() {
  if (IsOpen()) {
    Tick_ = 0;
    if (Continue_) MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::LJ_Continue, 1, true);
    const bool go = Continue_;
    Continue_ = false;
    if (CallBackBool cb = std::move(Cbv_)) {
      Cbv_ = nullptr;
      cb(go);
    }
  }
  return WndBase::OnClose();
}
