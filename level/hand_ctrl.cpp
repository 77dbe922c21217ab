#include "level/hand_ctrl.h"

#include <stdexcept>

#include "board/howtoplay_ctrl.h"
#include "board/ui_box.h"
#include "level/how_to_dadad.h"
#include "toolkit/transition.h"
#include "toolkit/tween.h"
#include "toolkit/ui_package.h"

using namespace toolkit;

namespace {

constexpr float kHandScale = 0.3f;
constexpr float kFadeIn = 0.2f;  // seconds the hand takes to appear on the first dot
constexpr float kStep = 0.5f;    // seconds from one dot to the next

}  // namespace

HandCtrl::HandCtrl(UiComponent* wnd, HowToDadad* board) : Mgr_(wnd), Board_(board) {
  UiPackage::AddPackage("UI/UtilsPkg");
  Hand_ = UiPackage::CreateObject("UtilsPkg", "Guide");
  if (!Hand_) throw std::logic_error("the package UtilsPkg has no Guide");
  Hand_->SetScale(kHandScale, kHandScale);
  Hand_->SetTouchable(false);
  Hand_->SetVisible(false);
  Mgr_->AddChild(Hand_);
}

HandCtrl::~HandCtrl() {
  TweenManager::Kill(Hand_.get());
  if (!Hand_->isDisposed()) Hand_->Dispose();
}

void HandCtrl::Move(int step, std::function<void(const std::vector<int>&)> callback) {
  Cbv_ = std::move(callback);
  TweenManager::Kill(Hand_.get());
  Hand_->SetAlpha(0);
  Hand_->SetVisible(true);
  Mgr_->SetChildIndex(Hand_.get(), Mgr_->numChildren() - 1);  // above the board
  List_ = HowtoplayCtrl::Get(step);
  Point(0);
}

void HandCtrl::Stop() {
  TweenManager::Kill(Hand_.get());
  Hand_->SetVisible(false);
  Cbv_ = nullptr;
}

void HandCtrl::Point(size_t i) {
  if (i >= List_.size()) {
    Hand_->SetVisible(false);
    if (auto done = std::move(Cbv_)) done(List_);
    return;
  }
  const int cell = List_[i];
  auto box = Board_->Boxs_.find(cell);
  if (box == Board_->Boxs_.end()) return;  // no such cell on this board: the hand stops
  // The hand's origin is its fingertip.
  const Vec2 at = Hand_->XYPlacing(Mgr_->GlobalToLocal(box->second->GlobalPos()));
  Tweener* tween = nullptr;
  if (i == 0) {
    Hand_->SetXY(at);
    tween = &Hand_->TweenFade(1, kFadeIn);
  } else {
    tween = &Hand_->TweenMove(at, kStep);
  }
  // The callback holds no more than fits in the function's own storage: it looks the cell up again.
  tween->OnComplete([this, i] {
    if (auto* hand = dynamic_cast<UiComponent*>(Hand_.get()))
      if (Transition* press = hand->GetTransition("press")) press->Play();
    Board_->HandOver(List_[i]);
    Point(i + 1);
  });
}
