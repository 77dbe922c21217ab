#include "ui/wnd_base.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/app_param.h"
#include "frame/msg_sender.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"
#include "ui/mtext.h"
#include "ui/wnd_mgr.h"

using namespace toolkit;

namespace {

// The windows that could not be built, with why: each is logged once a run.
struct AbandonedWindows {
  std::set<std::string> said;
};

}  // namespace

void WndTransitions::PlayIn() {
  if (!hasIn) return;
  // One of the entries the view has, drawn at random; its position picks the matching exit.
  std::array<int, std::tuple_size_v<decltype(InTrans_)>> present{};
  int count = 0;
  for (size_t i = 0; i < InTrans_.size(); ++i)
    if (InTrans_[i]) present[static_cast<size_t>(count++)] = static_cast<int>(i);
  if (count == 0) {
    TransIndex_ = 0;
    return;
  }
  TransIndex_ = present[static_cast<size_t>(engine::Engine::Inst().random().Range(0, count))];
  InTrans_[static_cast<size_t>(TransIndex_)]->Play();
}

void WndTransitions::PlayOut(std::function<void()> done) {
  Transition* t = hasOut ? OutTrans_[static_cast<size_t>(TransIndex_)] : nullptr;
  if (t)
    t->Play(std::move(done));
  else if (done)
    done();
}

WndBase::~WndBase() = default;

void WndBase::ClearBindings() {
  CoinBtn_ = nullptr;
  CoinIcon_ = nullptr;
  HeartBtn_ = nullptr;
  HeartCountText_ = nullptr;
  HeartTrans_ = nullptr;
  UnlimitImg_ = nullptr;
  HeartIcon_ = nullptr;
  BottomPanel_ = nullptr;
  TitleText_ = nullptr;
  CloseBtn_ = nullptr;
  Occluder_.reset();
}

void WndBase::Open() {
  // An opening during the exit animation of a close: the close is finished now and the window
  // opens afresh, instead of showing a view that the animation's end would then take away.
  // The flag goes first: a window whose close opens it again (the shop's tab chosen when it
  // closes) must not finish the same close over and over.
  if (Closing_) {
    Closing_ = false;
    OnClose();
  }
  // A piece the window needs that its package lacks (or has of another kind) stops this window
  // alone: it is logged and stays closed, and the game goes on.
  try {
    if (!IsOpen() && !Build()) return;
    Trans_.PlayIn();
    Show();
  } catch (const MissingPiece& e) {
    Abandon(e.what());
  }
}

bool WndBase::Build() {
  Trans_ = WndTransitions{};
  ClearBindings();
  CloseDelay_ = false;
  UiPackage::AddPackage("UI/" + PkgName_());
  View_ = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject(PkgName_(), WndName_()));
  if (!View_) {
    // The package already logged what is missing; the window stays closed.
    engine::Engine::Inst().log().Error("窗口无法打开：" + PkgName_() + "/" + WndName_());
    return false;
  }
  // The view is laid out mirrored while the language reads right to left, unless its package
  // keeps it as it is (the splash's logo).
  if (View_->mirror == toolkit::Mirror::Inherit) View_->mirror = toolkit::Mirror::Root;
  // A window mostly stands still: what its children drew is drawn again as it is while none of
  // them changes.
  View_->SetKeepDrawing(true);
  Opening_ = std::make_shared<const Opening>();
  WndMgr::Inst()->Add(this);
  // Full screen below the top inset, placed by its centre.
  View_->SetSize(static_cast<float>(AppParam::GUIBaseWidth()), static_cast<float>(AppParam::GUIBaseHeight()));
  View_->SetPivot(0.5f, 0.5f, true);
  View_->SetXY(AppParam::offxy());
  InitCoinBtn();
  InitBtmPanel();
  InitInTrans();
  InitOutTrans();
  OnOpen();
  return true;
}

void WndBase::Abandon(const std::string& why) {
  // Said once a run for each window and reason: a window asked for again and again (at every
  // level's end) does not fill the log.
  if (engine::PerRun<AbandonedWindows>().said.insert(PkgName_() + "/" + WndName_() + " " + why).second)
    engine::Engine::Inst().log().Error("窗口无法打开：" + PkgName_() + "/" + WndName_() + " (" + why + ")");
  Closing_ = false;
  ++OutSeq_;
  EndOpening();
  if (IsOpen()) WndMgr::Inst()->Remove(this);
  View_.reset();
  ClearBindings();
}

void WndBase::EndOpening() {
  // What the opening handed out ends with it: its callbacks do nothing, and the delays it set on
  // the window (under either address of the object) are dropped.
  Opening_.reset();
  TweenManager::Kill(this);
  TweenManager::Kill(dynamic_cast<const void*>(this));
}

void WndBase::Show() {
  View_->SetVisible(true);
  if (UiComponent* parent = View_->parent()) parent->SetChildIndex(View_.get(), parent->numChildren() - 1);
  WndMgr::Inst()->BringToFront(this);
  View_->SetXY(AppParam::offxy());
  OnShow();
}

bool WndBase::OnOpen() {
  ChangeLge();
  RefreshTheme(false);
  return true;
}

void WndBase::InitInTrans() {
  Trans_.InTrans_ = {View_->GetTransition("up_in"), View_->GetTransition("left_in")};
  Trans_.hasIn = true;
}

void WndBase::InitOutTrans() {
  Trans_.OutTrans_ = {View_->GetTransition("down_out"), View_->GetTransition("right_out")};
  Trans_.hasOut = true;
}

void WndBase::Close() {
  if (!IsOpen()) return;
  BlockInput();
  Closing_ = true;
  Trans_.PlayOut([this, seq = ++OutSeq_] {
    if (seq == OutSeq_) OnClose();
  });
}

bool WndBase::OnClose() {
  Closing_ = false;
  ++OutSeq_;
  EndOpening();
  if (IsOpen()) {
    WndMgr::Inst()->Remove(this);
    View_.reset();
    BottomPanel_ = nullptr;
  }
  return true;
}

void WndBase::Hide() {
  if (!IsOpen()) return;
  EnsureOccluder();
  Trans_.PlayOut([this] { OnHide(); });
}

bool WndBase::OnHide() {
  if (IsOpen()) View_->SetVisible(false);
  if (auto occluder = Occluder_.lock()) occluder->Dispose();
  Occluder_.reset();
  return true;
}

void WndBase::EnsureOccluder() {
  if (!IsOpen()) return;  // a closed window has nothing to cover
  if (auto occluder = Occluder_.lock(); occluder && !occluder->isDisposed()) return;
  UiObjectPtr occluder = UiPackage::CreateObject("UtilsPkg", "_Occlude");
  if (!occluder) throw std::logic_error("the package UtilsPkg has no _Occlude");
  occluder->SetSize(10000, 10000);
  View_->AddChild(occluder);
  Occluder_ = occluder;
}

void WndBase::BlockInput() {
  EnsureOccluder();
  if (auto occluder = Occluder_.lock()) occluder->SetTouchable(true);
}

void WndBase::UnblockInput() {
  EnsureOccluder();
  if (auto occluder = Occluder_.lock()) occluder->SetTouchable(false);
}

bool WndBase::IsInteractive() {
  EnsureOccluder();
  auto occluder = Occluder_.lock();
  return occluder && !occluder->touchable();
}

bool WndBase::AcceptsInput() const {
  if (!IsOpen() || CloseDelay_) return false;
  auto occluder = Occluder_.lock();
  return !occluder || occluder->isDisposed() || !occluder->touchable();
}

bool WndBase::CloseOnBackKey() {
  if (AcceptsInput()) {
    BlockInput();
    Close();
  }
  return true;
}

bool WndBase::OnBackKey() {
  return CloseBtn_ ? CloseOnBackKey() : false;
}

void WndBase::InitBtmPanel() {
  if (auto* panel = View_->GetChildAs<UiComponent>("_BtmPanel")) BottomPanel_ = panel;
  if (BottomPanel_) TitleText_ = BottomPanel_->GetChild("title");
  InitCloseBtn();
  RefreshTheme(true);
}

void WndBase::InitCloseBtn() {
  if (!BottomPanel_) return;
  if (auto* close = BottomPanel_->GetChildAs<UiButton>("_CloseBtn")) {
    CloseBtn_ = close;
    CloseBtn_->onClick().Add([this](EventContext& e) { OnCloseBtn(e); });
  }
}

void WndBase::OnCloseBtn(EventContext&) {
  if (CloseDelay_) return;
  EnsureOccluder();
  CloseDelay_ = true;
  TweenManager::DelayedCall(0.2f).SetTarget(View_.get()).OnComplete([this] {
    Close();
    CloseDelay_ = false;
  });
}

void WndBase::SetTitle(std::string_view key, bool) {
  if (TitleText_) SetMText(TitleText_, key);
}

void WndBase::InitCoinBtn() {
  if (auto* coin = View_->GetChildAs<UiButton>("_CoinBtn")) {
    CoinBtn_ = coin;
    BindCoinBtn();
  }
  if (UiObject* setting = View_->GetChild("_Setting"))
    setting->onClick().Add([](EventContext&) { MsgSender::SendNil(MsgID::OpenSettingWnd); });
  if (auto* heart = View_->GetChildAs<UiButton>("_HeartBtn")) {
    HeartBtn_ = heart;
    SetHeart();
  }
}

void WndBase::BindCoinBtn() {
  CoinBtn_->onClick().Add([this](EventContext&) { OnCoinBtn(); });
  // Nobody answers only before the coin manager is up: the button then stays empty.
  if (IMsgResult* coins = MsgSender::SendNil(MsgID::GetCoin)) CoinBtn_->SetText(coins->ToStr());
  CoinIcon_ = CoinBtn_->RequireChild("icon");
  FindCoinIcon();
}

void WndBase::FindCoinIcon() {
  if (CoinIcon_ && IsOpen()) CoinIconPos_ = CoinIcon_->LocalToGlobal({1, 1});
}

void WndBase::OnCoinBtn() {
  MsgSender::SendNil(MsgID::OpenShop);
}

void WndBase::SetHeart() {
  HeartBtn_->onClick().Add([](EventContext&) { MsgSender::SendNil(MsgID::OpenDadadHeart); });
  HeartIcon_ = HeartBtn_->RequireChild("icon");
  HeartTrans_ = HeartBtn_->GetTransition("tran");
  if (!HeartTrans_) throw MissingPiece("the lives button has no transition tran");
  HeartCountText_ = HeartBtn_->RequireChild("title2");
  UnlimitImg_ = HeartBtn_->RequireChild("_Unlimit");
  RefreshHeart(1);
}

void WndBase::RefreshCoin(int coins) {
  if (!CoinBtn_) return;
  CoinBtn_->SetText(std::to_string(coins));
  UiObject* icon = CoinIcon_;
  icon->TweenScale({1.8f, 1.8f}, 0.1f).SetEase(Ease::Linear).OnComplete([icon] {
    icon->TweenScale({1, 1}, 0.1f).SetEase(Ease::Linear);
  });
}

void WndBase::RefreshHeart(int mode) {
  if (!HeartBtn_) return;
  // Nobody answers only before the lives manager is up: the button then stays as it is.
  IMsgResult* heart = MsgSender::SendNil(MsgID::GetHeart);
  if (!heart) return;
  const int count = heart->ToInt();
  IMsgResult* wait = MsgSender::SendNil(MsgID::GetHeartTime);
  const int seconds = wait ? wait->ToInt() : 0;
  UnlimitImg_->SetVisible(false);
  auto minutesSeconds = [](int s) {
    s = std::max(s, 0);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", s / 60, s % 60);
    return std::string(buf);
  };
  if (count > 5) {
    // Unlimited lives: the mark in the heart, and beside it the time the period has left.
    IMsgResult* left = MsgSender::SendNil(MsgID::GetUnlimitTime);
    HeartBtn_->SetText(minutesSeconds(left ? left->ToInt() : 0));
    HeartCountText_->SetText("");
    UnlimitImg_->SetVisible(true);
    return;
  }
  HeartCountText_->SetText(std::to_string(count));
  HeartBtn_->SetText(count == 5 ? std::string("5/5") : minutesSeconds(seconds));
  if (mode == 2) HeartTrans_->Play();
}
