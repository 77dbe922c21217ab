#pragma once

#include <memory>

#include "frame/game_core_mgr.h"

class MenuWnd;

// Opens the home screen and switches between its tab pages and the game.
class MenuMgr final : public GameCoreMgr {
 public:
  MenuMgr();
  ~MenuMgr() override;
  void InitMgr() override;
  MenuWnd* menu() const { return MenuWnd_.get(); }

 private:
  std::unique_ptr<MenuWnd> MenuWnd_;
};
