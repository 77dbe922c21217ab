#pragma once

#include <array>

#include "toolkit/ui_button.h"
#include "toolkit/ui_component.h"

// The path meter beside the game board ("_Speaker" of the board's window): two pairs of bars, one
// each side of the board, fill with the path's colour as the path grows, three dots a stage. Bars
// 0 and 2 are the lower pair (dots one to three), bars 1 and 3 the upper pair (four to six).
class Speaker {
 public:
  explicit Speaker(toolkit::UiComponent* wnd);

  // A path of `index` dots of colour `color` (a dot joined or left it).
  void SetBar(int index, int color);
  // The finger was lifted: the meter empties, the upper pair first.
  void Clear();
  // Empty at once: a board was laid out.
  void Reset();
  // Stands the meter beside the board, whose rectangle is given in the window's coordinates.
  void Place(float left, float top, float width, float height);

  int oldIndex() const { return OldIndex_; }

 private:
  void To(size_t bar, double value, float seconds);

  toolkit::UiComponent* Wnd_ = nullptr;
  std::array<toolkit::UiProgressBar*, 4> Bars_{};
  std::array<toolkit::Controller*, 4> Ctrls_{};
  int OldIndex_ = 0;
  int OldColor_ = 0;
};
