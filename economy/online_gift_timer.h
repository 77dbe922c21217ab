#pragma once

#include "toolkit/ui_button.h"
#include "toolkit/ui_component.h"

// The wait of the online gift: free every ten minutes of the app's running time. The wait is not
// stored: every start of the app begins a new one, at the timer's first use.
class OnlineGiftTimer {
 public:
  static constexpr int Wait = 600;  // seconds between two free gifts

  // Seconds of running time until the gift is free (0 or less: it is free now).
  static int TimeLeft();
  static bool IsReady() { return TimeLeft() <= 0; }
  // The gift was taken: the next one is free ten minutes from now.
  static void Restart();
  // Draws the gift's button: "领取" on page 1 when ready, else the time left on page 0. The same
  // button is redrawn at most once a second. A button with the digit images "_T0" to "_T3" shows
  // the time with them (a clock that lays out no text every second); another shows it as its title.
  static void UpdateButton(toolkit::UiComponent* button, toolkit::Controller* controller);

 private:
  struct State;
  static State& Run();
  static int Now();
};
