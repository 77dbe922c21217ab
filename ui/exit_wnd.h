#pragma once

#include "ui/wnd_base.h"

// Asks whether to quit the app. Yes gives the advert manager its chance of an interstitial and
// then ends the app, whatever the advert did; no (or the back key) closes the question.
class ExitWnd final : public WndBase {
 public:
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "_ExitWnd"; }
  uint8_t GetAdsPos() override { return 6; }
  bool OnOpen() override;
  void ChangeLge() override;
  bool OnBackKey() override { return CloseOnBackKey(); }
};
