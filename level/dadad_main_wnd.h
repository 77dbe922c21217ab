#pragma once

#include <memory>

#include "ui/wnd_base.h"

class DadadCenter;
class GameCoreMgr;
class DadadUI;
class GuideCtrl;
class Hint;
class Mode;

// The window in which a level is played: the board with its HUD, the tool bar and the lessons of
// the first levels. Each showing (and each restart) loads the current level, lays the board out,
// gives the level's lesson when it has one due and starts the level.
class DadadMainWnd final : public WndBase {
 public:
  // `level` is the manager of the level played here: while it says the level is paused, the
  // level stands still.
  explicit DadadMainWnd(const GameCoreMgr* level = nullptr);
  ~DadadMainWnd() override;
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "DadadWnd"; }
  bool OnOpen() override;
  bool OnShow() override;
  void OnUpdate(int tick) override;
  void Close() override;
  bool OnClose() override;
  void ChangeLge() override;
  // In the level the back key pauses it, as the pause button does.
  bool OnBackKey() override;

  // Loads the current level and starts its intro; false (and nothing laid out) when the level
  // cannot be read.
  bool Refresh();
  // The last load of the window's level failed: the window has no level to play.
  bool Unreadable() const { return Unreadable_; }
  // The answer to DadadRefreshProps: the tool bar redraws its counts and disarms the tool.
  void RefreshProps();
  // After the lesson's check: with `tutorial` the level is laid out again for its lesson overlay;
  // in both cases the level starts.
  void InGuide(bool tutorial);
  void Heart_();
  // The top bar's "Level N": the level the player is on.
  void ShowLevel();

  DadadCenter* board() const { return DadadCtrl_.get(); }
  Hint* hint() const { return Hint_.get(); }
  DadadUI* toolBar() const { return DadadUI_.get(); }
  GuideCtrl* guide() const { return GuideCtrl_.get(); }
  Mode* hud() const { return Hud_; }

 private:
  std::unique_ptr<DadadUI> DadadUI_;
  std::unique_ptr<DadadCenter> DadadCtrl_;
  std::unique_ptr<GuideCtrl> GuideCtrl_;
  std::unique_ptr<Hint> Hint_;
  const GameCoreMgr* Level_;  // not owned: the manager lives for the run
  Mode* Hud_ = nullptr;       // the board's HUD, owned by the board
  bool Unreadable_ = false;
};
