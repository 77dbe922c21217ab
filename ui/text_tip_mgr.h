#pragma once

#include <memory>

#include "frame/game_core_mgr.h"
#include "toolkit/transition.h"
#include "toolkit/ui_object.h"

// The floating text tip: one label above every window, reused for every tip.
class TextTipMgr final : public GameCoreMgr, public IUpdatable {
 public:
  ~TextTipMgr() override;
  void InitMgr() override;
  void OnUpdate(int) override {}
  toolkit::UiObject* label() const { return TipLabel_.get(); }

 private:
  IMsgResult* OnTip(IMsg* msg);
  void FitToText();

  std::shared_ptr<toolkit::UiObject> TipLabel_;
  toolkit::Transition* TipTrans_ = nullptr;
  float baseHeight_ = 0;  // the pill's height in its package
};
