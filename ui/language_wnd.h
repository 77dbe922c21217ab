#pragma once

#include "ui/wnd_base.h"

// The thirteen languages, each naming itself; the current one is selected. A choice is kept and
// every open window takes it at once; the window stays open.
class LanguageWnd final : public WndBase {
 public:
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "SetLanguage"; }
  bool OnOpen() override;
  void ChangeLge() override;
};
