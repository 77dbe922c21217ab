#pragma once

#include "level/level_end_wnd.h"

// The fail window: opening it costs a life; retry plays the level again, home returns to the menu.
class DadadFailWindow final : public LevelEndWnd {
 public:
  std::string WndName_() const override { return "_DadadFailWnd"; }
  bool OnOpen() override;
  bool OnClose() override;
};
