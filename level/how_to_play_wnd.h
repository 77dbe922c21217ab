#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "board/level_text.h"
#include "ui/wnd_base.h"

class HandCtrl;
class HowToDadad;

// The demonstration before a lesson: a small board of the current level on which the hand draws
// the path to take (levels 1 to 3) or a tool strikes (levels 4 to 6), again and again until the
// player closes the window; the level then starts with its lesson.
class HowToPlayWnd final : public WndBase {
 public:
  HowToPlayWnd();
  ~HowToPlayWnd() override;
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "HowToPlay"; }
  uint8_t GetAdsPos() override { return 0; }
  bool OnOpen() override;
  bool OnShow() override;
  void OnUpdate(int tick) override;
  bool OnClose() override;
  // The back key closes the demonstration as its button does.
  bool OnBackKey() override { return CloseOnBackKey(); }
  void ChangeLge() override;

  // What runs when the window closes (the lesson's start).
  void SetValue(std::function<void(bool)> callback);
  // Open and not hidden: the demonstration board takes the board's messages.
  bool Showing() const;
  HowToDadad* board() const { return Dadad_.get(); }
  // What the demonstration of level `lv` teaches, in the player's words (a localisation key).
  static const char* LessonText(int lv);

 private:
  // The demonstration: the hand draws step `Index_`, or the lesson's tool strikes.
  void PlayCbv();
  // After a demonstration: the level record is set up again from the level's text, and 3 s later
  // the next one starts.
  void ReplayWait();

  std::unique_ptr<HowToDadad> Dadad_;
  std::unique_ptr<HandCtrl> HanCtrl_;
  toolkit::Transition* Tran_ = nullptr;
  bool InGuiding_ = false;
  int Index_ = 1;
  std::function<void(bool)> Cbv_;
  int Waits_ = 0;  // the tween target of the window's own delays
  // The text of level TextLv_, read at the first replay of an opening and kept until it closes.
  std::optional<LevelText> Text_;
  int TextLv_ = 0;
};
