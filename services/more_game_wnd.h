#pragma once

#include <vector>

#include "frame/msg.h"
#include "ui/wnd_base.h"

// The maker's other apps, each with its icon: a tap opens its store page with this game's
// referrer; the text at the bottom says how many are installed and leads to the tasks.
class MoreGameWnd2 final : public WndBase {
 public:
  std::string PkgName_() const override { return "UtilsPkg"; }
  std::string WndName_() const override { return "MoreGameWnd2"; }
  uint8_t GetAdsPos() override { return 0; }
  bool UseBatching() override { return true; }
  bool OnOpen() override;
  bool OnClose() override;
  void ChangeLge() override;
  void OnUpdate(int tick) override;
  // Recomputes the lists and redraws the window (RefashMoreGame).
  void Init();

  // The referrer every store page of a promoted app gets, from this app's package name.
  static std::string ReferrerSuffix(std::string_view packageName);

  CallBackBool Callback_;  // called with true at the close; may be empty

 private:
  std::vector<int> order_;  // display position -> index in the display list
  bool toTasks_ = false;
};
