#pragma once

#include <memory>

#include "ui/wnd_base.h"

class DadadCenter;
class DadadUI;
class Hint;
class Mode;

// The window in which a level is played: the board with its HUD. Each showing (and each restart)
// loads the current level, lays the board out and starts the level.
class DadadMainWnd final : public WndBase {
 public:
  DadadMainWnd();
  ~DadadMainWnd() override;
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "DadadWnd"; }
  bool OnOpen() override;
  bool OnShow() override;
  void OnUpdate(int tick) override;
  void Close() override;
  bool OnClose() override;
  void ChangeLge() override;

  void Refresh();
  // The answer to DadadRefreshProps: the tool bar redraws its counts and disarms the tool.
  void RefreshProps();
  void InGuide(bool tutorial);
  void Heart_();

  DadadCenter* board() const { return DadadCtrl_.get(); }
  Hint* hint() const { return Hint_.get(); }
  DadadUI* toolBar() const { return DadadUI_.get(); }
  Mode* hud() const { return Hud_; }

 private:
  std::unique_ptr<DadadUI> DadadUI_;
  std::unique_ptr<DadadCenter> DadadCtrl_;
  std::unique_ptr<Hint> Hint_;
  Mode* Hud_ = nullptr;  // the board's HUD, owned by the board
};
