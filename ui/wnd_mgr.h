#pragma once

#include <memory>
#include <vector>

#include "frame/mgr.h"
#include "frame/msg_handler.h"
#include "toolkit/ui_component.h"
#include "ui/wnd_base.h"

// Owns the layer under which every window's view lives, keeps the open windows in opening order,
// ticks them, fans out the coin, lives and language refreshes, reports the top window's banner
// placement, plays the click sound for clicks inside the UI and counts idle time.
class WndMgr final : public MsgHandlerBase, public IMgr, public IUpdatable {
 public:
  static WndMgr* Inst();  // the window manager of the bound run, or null
  ~WndMgr() override;

  void InitMgr() override;
  void OnUpdate(int tick) override;

  void Add(WndBase* wnd);
  void Remove(WndBase* wnd);
  // An open window shown again comes to the front: last in the open list, as its view is last in
  // the layer, so that the window on top is the one that takes the touches and the back key.
  void BringToFront(WndBase* wnd);
  WndBase* TopWnd() const { return Wnds_.empty() ? nullptr : Wnds_.back(); }
  // The window the player sees in front: the one whose shown view is drawn last, or null. A
  // hidden window, or one opened earlier and brought forward again, is judged by what is drawn.
  WndBase* FrontWnd() const;
  const std::vector<WndBase*>& Wnds() const { return Wnds_; }
  toolkit::UiComponent* Layer() const { return Layer_.get(); }

 private:
  void ResetIdle();
  // The back key goes to the window in front; when no window takes it, the exit window asks
  // whether to quit.
  void OnBackKey();

  std::shared_ptr<toolkit::UiComponent> Layer_;
  std::vector<WndBase*> Wnds_;  // not owned: windows belong to their managers
  int AdsPosMs_ = 0;
  int IdleMs_ = 0;
  bool IdleNotified_ = false;
};
