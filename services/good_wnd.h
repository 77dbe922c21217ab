#pragma once

#include "ui/wnd_base.h"

// Asks the player to rate the game: the rate button opens the app's store page (SendGood) and
// closes the question; the close button or the back key only closes it.
class GoodWnd final : public WndBase {
 public:
  std::string PkgName_() const override { return "Falling"; }
  std::string WndName_() const override { return "_GoodWnd"; }
  uint8_t GetAdsPos() override { return 0; }
  bool OnOpen() override;
  void ChangeLge() override;
  bool OnBackKey() override { return CloseOnBackKey(); }
};
