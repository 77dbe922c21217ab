#include "level/how_to_play_wnd.h"

#include "board/dadad_params.h"
#include "board/howtoplay_ctrl.h"
#include "board/lv_data.h"
#include "engine/engine.h"
#include "level/hand_ctrl.h"
#include "level/how_to_dadad.h"
#include "toolkit/transition.h"
#include "toolkit/tween.h"
#include "ui/mtext.h"

using namespace toolkit;

namespace {

constexpr float kReplaySeconds = 3;  // between one demonstration and the next
constexpr float kToolSeconds = 3;    // a tool's strike and settling, before the replay wait

}  // namespace

const char* HowToPlayWnd::LessonText(int lv) {
  switch (lv) {
    case 1:
      return "连接3个或更多同色的点来消除它们";
    case 2:
      return "连接6个点，就会得到一个能消除整行或整列的点";
    case 3:
      return "把带箭头的点连进路径，消除它的整行或整列";
    case 4:
      return "锤子能消除你点击的那一个点";
    case 5:
      return "炸弹能炸掉你点击处周围3×3的区域";
    case 6:
      return "闪电能消除你点击处的一整行和一整列";
    default:
      return "";
  }
}

namespace {

// The tool each tool lesson demonstrates.
USE_ LessonTool(int lv) {
  return lv == 4 ? USE_::CHUIZI : lv == 5 ? USE_::BOOM : lv == 6 ? USE_::LIGHT : USE_::NONE;
}

}  // namespace

HowToPlayWnd::HowToPlayWnd() = default;
HowToPlayWnd::~HowToPlayWnd() {
  TweenManager::Kill(&Waits_);
}

bool HowToPlayWnd::OnOpen() {
  UiObject* background = View_->GetChild("_Background");
  UiObject* center = background ? background : View_.get();
  if (auto* bg = dynamic_cast<UiComponent*>(background))
    if (UiObject* image = bg->GetChild("_Image")) center = image;
  Dadad_ = std::make_unique<HowToDadad>(View_.get(), center);
  HanCtrl_ = std::make_unique<HandCtrl>(View_.get(), Dadad_.get());
  if (UiObject* ok = View_->GetChild("_OkBtn")) ok->onClick().Add([this](EventContext&) { Close(); });
  Tran_ = View_->GetTransition("tran");
  return WndBase::OnOpen();
}

void HowToPlayWnd::ChangeLge() {
  if (!View_) return;
  if (UiObject* title = View_->GetChild("title")) SetMText(title, "游戏玩法！");
  if (auto* collects = View_->GetChildAs<UiComponent>("_Collects"))
    if (UiObject* text = collects->GetChild("title")) SetMText(text, LessonText(DadadParams::CurLevel_()));
}

bool HowToPlayWnd::OnShow() {
  // Shown again while open: the demonstration starts over.
  TweenManager::Kill(&Waits_);
  HanCtrl_->Stop();
  UnblockInput();
  InGuiding_ = true;
  Index_ = 1;
  ChangeLge();  // the lesson's text is the current level's
  Dadad_->Refresh();
  if (UiObject* collects = View_->GetChild("_Collects")) collects->SetAlpha(0);
  if (Tran_)
    Tran_->Play([this] { PlayCbv(); });
  else
    PlayCbv();
  return WndBase::OnShow();
}

void HowToPlayWnd::SetValue(std::function<void(bool)> callback) {
  Cbv_ = std::move(callback);
}

bool HowToPlayWnd::Showing() const {
  return IsOpen() && View_->visible();
}

void HowToPlayWnd::PlayCbv() {
  if (!Showing() || !Dadad_) return;
  const int lv = DadadParams::CurLevel_();
  if (Index_ <= HowtoplayCtrl::Steps(lv)) {
    HanCtrl_->Move(Index_, [this](const std::vector<int>&) { Dadad_->EndPath([this] { ReplayWait(); }); });
  } else if (const USE_ tool = LessonTool(lv); tool != USE_::NONE) {
    Dadad_->Demonstrate(tool, HowtoplayCtrl::ToolCell_);
    TweenManager::DelayedCall(kToolSeconds).SetTarget(&Waits_).OnComplete([this] { ReplayWait(); });
  }
}

void HowToPlayWnd::ReplayWait() {
  if (!Showing()) return;
  const int lv = DadadParams::CurLevel_();
  if (!Text_ || TextLv_ != lv) {
    LevelError error;
    Text_ = LvData::ReadText(lv, error);
    TextLv_ = lv;
  }
  // A text that cannot be read is loaded the usual way, which says why.
  if (Text_)
    LoadMgr::Load(lv, *Text_);
  else
    LoadMgr::Load(lv);
  TweenManager::DelayedCall(kReplaySeconds).SetTarget(&Waits_).OnComplete([this] {
    if (!Showing() || !Dadad_) return;
    const int lv = DadadParams::CurLevel_();
    if (Index_ < HowtoplayCtrl::Steps(lv)) {
      ++Index_;
      // The lesson's next step, on the board as it is.
    } else {
      Index_ = 1;
      Dadad_->Refresh();
    }
    PlayCbv();
  });
}

void HowToPlayWnd::OnUpdate(int tick) {
  if (!Showing() || !Dadad_) return;
  Dadad_->Tick(tick);
}

bool HowToPlayWnd::OnClose() {
  TweenManager::Kill(&Waits_);
  HanCtrl_.reset();
  Dadad_.reset();  // the board goes off; its objects go back to their pools
  Text_.reset();
  // The view closes for good: a hidden window would stay the window manager's top window, and the
  // level's back key and banner would follow it.
  WndBase::OnClose();
  if (auto done = std::move(Cbv_)) done(InGuiding_);
  InGuiding_ = false;
  return true;
}
