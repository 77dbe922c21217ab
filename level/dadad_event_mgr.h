#pragma once

#include <memory>

#include "frame/game_core_mgr.h"
#include "level/dadad_continue_wnd.h"
#include "level/dadad_fail_window.h"
#include "level/dadad_main_wnd.h"
#include "level/dadad_over_window.h"
#include "level/dadad_props.h"
#include "level/dadad_quit.h"
#include "level/how_to_play_wnd.h"

// The manager of a played level: it opens and closes the game window and forwards the board's
// messages to the open board. The level's state lives in the level record; this holds none.
class DadadEventMgr final : public GameCoreMgr {
 public:
  int Tag_() const override { return 1; }
  void InitMgr() override;
  IMsgResult* Start(IMsg* msg) override;
  IMsgResult* Restart(IMsg* msg) override;
  IMsgResult* Close(IMsg* msg) override;

  DadadMainWnd* SpotWnd() const { return SpotWnd_.get(); }
  HowToPlayWnd* HowToPlay() const { return HowToPlay_.get(); }
  // The board of the open game window, or null.
  DadadCenter* Board() const;

 private:
  void InitSubMgr();
  // The result, continue, quit and tool windows, each created on first use and kept.
  void InitResultWnds();
  // The game window's level cannot be read: the window closes and the menu opens.
  IMsgResult* LeaveUnreadable(IMsg* msg);

  // The how-to-play window counts only while it is open and not hidden.
  bool HowToPlayShowing() const { return HowToPlay_ && HowToPlay_->Showing(); }

  std::unique_ptr<HowToPlayWnd> HowToPlay_;
  std::unique_ptr<DadadQuit> QuitWnd_;
  std::unique_ptr<DadadMainWnd> SpotWnd_;
  std::unique_ptr<DadadOverWindow> OverWnd_;
  std::unique_ptr<DadadFailWindow> FailWnd_;
  std::unique_ptr<DadadContinueWnd> ContinueWnd_;
  std::unique_ptr<DadadProps> PropsWnd_;
};
