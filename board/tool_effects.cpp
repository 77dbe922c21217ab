/*
 * Plays a board effect once and tells the board when to act. A Play stores the callback in Cb_,
 * then Show takes or creates the component and puts it on the UI root. The end of a transition or
 * a timer leads to Done, which returns the effect to its pool and runs what is left in Cb_. Reset
 * cuts that path at any point.
 */
#include "board/tool_effects.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/msg_sender.h"
#include "toolkit/transition.h"
#include "toolkit/tween.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"

using namespace toolkit;

BoardFx::~BoardFx() {
  if (View_) View_->Dispose();
}

toolkit::Transition* BoardFx::Tran(const char* name) const {
  return View_ ? View_->GetTransition(name) : nullptr;
}

namespace {

// The effects whose component is missing, said once a run each.
struct MissingEffects {
  std::set<std::string, std::less<>> said;
};

}  // namespace

bool BoardFx::Show(engine::Vec2 pos, float scale, const char* sound) {
  MsgSender::PlayClipSound(sound);
  if (!View_ || View_->isDisposed()) {
    View_ = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject("Dadad", ComponentName()));
    if (!View_) {
      // emplace reports an insertion only for a name not yet in the set, so a missing component is
      // logged at its first play and not at each one.
      if (engine::PerRun<MissingEffects>().said.emplace(ComponentName()).second)
        engine::Engine::Inst().log().Error(std::string("特效组件不存在：Dadad/") + ComponentName());
      return false;
    }
    View_->SetTouchable(false);
    View_->SetPivot(0.5f, 0.5f, true);
  }
  if (UiRoot* root = UiRoot::Inst()) root->AddChild(View_);  // on top of everything
  View_->SetXY(pos);
  View_->SetScale(scale, scale);
  // Reset leaves the kept component hidden, and a transition stopped midway may leave it turned or
  // faded, so each start sets these again.
  View_->SetRotation(0);
  View_->SetAlpha(1);
  View_->SetVisible(true);
  return true;
}

void BoardFx::DoneAfter(float seconds) {
  // The effect is the call's target so that Kill(this) in Reset can cancel it.
  TweenManager::DelayedCall(seconds).SetTarget(this).OnComplete([this] { Done(); });
}

void BoardFx::Done() {
  // Moved to a local first, because Reset drops Cb_; once the effect is back in its pool, no
  // member is touched.
  auto cb = std::move(Cb_);
  Cb_ = nullptr;
  PoolMgr::Return(this);
  if (cb) cb();
}

void BoardFx::PlayToDone(const char* name) {
  if (Transition* t = Tran(name))
    t->Play([this] { Done(); });
  else
    Done();
}

void BoardFx::Reset() {
  Cb_ = nullptr;
  TweenManager::Kill(this);
  if (View_) {
    TweenManager::Kill(View_.get());
    for (const char* name : {"tran", "light", "t1"})
      if (Transition* t = View_->GetTransition(name)) t->Stop(false, false);
    View_->SetVisible(false);
    View_->RemoveFromParent();
  }
  if (auto ended = std::move(Ended_)) ended(this);
  Ended_ = nullptr;
}

void UIXY::Play(engine::Vec2 pos, int kind, float scale, BlastSpan span, std::function<void()> hit) {
  Cb_ = kind == 4 ? std::move(hit) : nullptr;  // a blast's sweep calls nothing
  if (!Show(pos, scale)) return DoneAfter(0);
  // The beams reach from the cell to the board's edges: the component's centre is the cell.
  const float cx = View_->width() / 2, cy = View_->height() / 2;
  if (UiObject* row = View_->GetChild("_Row")) {
    row->SetSize(span.left + span.right, row->height());
    row->SetXY(cx - span.left, cy - row->height() / 2);
    // The pivot sits on the cell, so scaling grows the beam from there: left 100 and right 300
    // give 100 / 400 = 0.25. The floor of 1 avoids a division by zero.
    row->SetPivot(span.left / std::max(1.0f, span.left + span.right), 0.5f);
  }
  if (UiObject* col = View_->GetChild("_Col")) {
    col->SetSize(col->width(), span.up + span.down);
    col->SetXY(cx - col->width() / 2, cy - span.up);
    col->SetPivot(0.5f, span.up / std::max(1.0f, span.up + span.down));
  }
  Controller* page = View_->GetController("_Status");
  if (kind == 4) {
    if (page) page->SetSelectedIndex(2);
    auto strike = [this] {
      // The strike has landed: the clear, then the sweep.
      if (auto cb = std::move(Cb_)) cb();
      // Emptied so that Done, after the sweep, does not run the hit a second time.
      Cb_ = nullptr;
      PlayToDone("tran");
    };
    if (Transition* light = Tran("light"))
      light->Play(strike);
    else
      strike();
    return;
  }
  if (page) page->SetSelectedIndex(kind);
  PlayToDone("tran");
}

void UIBoom3X3::Play(engine::Vec2 pos, float scale, std::function<void()> hit) {
  Cb_ = std::move(hit);
  if (!Show(pos, scale)) return DoneAfter(0);
  PlayToDone("tran");
}

void UIBoomChuiZi::Play(engine::Vec2 pos, float scale, std::function<void()> hit) {
  Cb_ = std::move(hit);
  // The result can be ignored: without a component Tran gives null, and the timer below still
  // brings the callback.
  Show(pos, scale);
  if (Transition* tran = Tran("tran")) tran->Play();
  DoneAfter(0.5f);  // the strike, however long the animation
}
