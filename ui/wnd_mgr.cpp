#include "ui/wnd_mgr.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/ads_flags.h"
#include "frame/lang_mgr.h"
#include "frame/msg_sender.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_services.h"

using namespace toolkit;

WndMgr* WndMgr::Inst() {
  return engine::FindInstanceOf<WndMgr>();
}

WndMgr::~WndMgr() {
  if (Inst() == this) engine::InstanceOf<WndMgr>() = nullptr;
  if (Layer_) Layer_->Dispose();
}

void WndMgr::InitMgr() {
  engine::InstanceOf<WndMgr>() = this;
  Layer_ = UiComponent::Create();
  Layer_->name = "WndLayer";
  // The layer covers the screen so that a touch anywhere counts as activity.
  Layer_->opaque = true;
  Layer_->relationX = RelationX::Width;
  Layer_->relationY = RelationY::Height;
  for (EventType type : {EventType::TouchBegin, EventType::TouchMove, EventType::TouchEnd})
    Layer_->on(type).Add([this](EventContext&) { ResetIdle(); });
  Layer_->onClick().Add([](EventContext& e) {
    // Clicks on anything inside a window reach the layer after that thing's own listener.
    if (e.chain && e.chain->size() > 1) MsgSender::PlayClipSound("通用-点击（界面）");
    // Every click tells the adverts that the player was here (the focus reactions read it).
    AdsFlags::Get().isTouch = true;
  });
  if (UiRoot* root = UiRoot::Inst()) {
    Layer_->SetSize(root->width(), root->height());
    root->AddChild(Layer_);
  }
  Listen(MsgID::RefashCoin, [this](IMsg* m) {
    const int coins = MsgAs<MsgInt>(m).Value_;
    for (size_t i = 0; i < Wnds_.size(); ++i) Wnds_[i]->RefreshCoin(coins);
    return MsgRstInt::One();
  });
  Listen(MsgID::ChangeLge, [this](IMsg*) {
    // Texts laid out from here on are shaped for the new language, and the views stand in its
    // direction; the packages' own texts follow it, then every window sets its texts again.
    UiServices::Get().language = LangMgr::CurLge();
    UiServices::Get().rightToLeft = LangMgr::ReadsRightToLeft(LangMgr::CurLge());
    RelocalizeTree(*Layer_);
    for (size_t i = 0; i < Wnds_.size(); ++i) {
      Wnds_[i]->ChangeLge();
      Wnds_[i]->FindCoinIcon();  // the coin button may have changed sides
    }
    return MsgRstInt::One();
  });
  Listen(MsgID::RefashHeart, [this](IMsg* m) {
    const int mode = MsgAs<MsgInt>(m).Value_;
    for (size_t i = 0; i < Wnds_.size(); ++i) Wnds_[i]->RefreshHeart(mode);
    return MsgRstInt::One();
  });
}

void WndMgr::Add(WndBase* wnd) {
  Layer_->AddChild(wnd->GetView()->shared_from_this());
  Wnds_.push_back(wnd);
}

void WndMgr::Remove(WndBase* wnd) {
  if (UiComponent* view = wnd->GetView()) view->Dispose();
  Wnds_.erase(std::remove(Wnds_.begin(), Wnds_.end(), wnd), Wnds_.end());
}

void WndMgr::BringToFront(WndBase* wnd) {
  auto it = std::find(Wnds_.begin(), Wnds_.end(), wnd);
  if (it != Wnds_.end()) std::rotate(it, it + 1, Wnds_.end());
}

void WndMgr::ResetIdle() {
  IdleMs_ = 0;
  IdleNotified_ = false;  // no idle hint is ever shown, so there is nothing to take down
}

WndBase* WndMgr::FrontWnd() const {
  for (int i = Layer_->numChildren() - 1; i >= 0; --i) {
    UiObject* view = Layer_->GetChildAt(i);
    if (!view->visible()) continue;
    for (WndBase* wnd : Wnds_)
      if (wnd->GetView() == view) return wnd;
  }
  return nullptr;
}

void WndMgr::OnBackKey() {
  if (WndBase* front = FrontWnd(); front && front->OnBackKey()) return;
  MsgSender::SendNil(MsgID::OpenExitWnd);
}

void WndMgr::OnUpdate(int tick) {
  // The key is down for one frame, and this runs once a frame: one press does one thing.
  if (engine::Engine::Exists() && engine::Engine::Inst().input().GetKeyDown(engine::Key::Back)) OnBackKey();
  // A window that closes during the walk shortens the list: its length is read at every step.
  for (size_t i = 0; i < Wnds_.size(); ++i) Wnds_[i]->OnUpdate(tick);
  AdsPosMs_ += tick;
  if (AdsPosMs_ > 100) {
    AdsPosMs_ = 0;
    if (WndBase* top = TopWnd()) MsgSender::SendInt(MsgID::AdsPos, top->GetAdsPos());
  }
  // Idle time counts up to the hint, which repeats every 2.2 s; however long the frames, the count
  // stays within one repeat of the hint.
  constexpr int kIdleHintMs = 30001, kIdleRepeatMs = 2200;
  IdleMs_ = static_cast<int>(std::min<int64_t>(int64_t{IdleMs_} + tick, kIdleHintMs + kIdleRepeatMs));
  if (IdleMs_ >= kIdleHintMs) {
    IdleMs_ -= kIdleRepeatMs;
    MsgSender::SendNil(MsgID::NoClicksForLongTime);
    IdleNotified_ = true;
  }
}
