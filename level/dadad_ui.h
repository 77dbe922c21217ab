#pragma once

#include <array>
#include <utility>

#include "board/dadad_types.h"

namespace toolkit {
class Controller;
class Transition;
class UiComponent;
class UiObject;
}  // namespace toolkit

class BoardHud;
struct MoveState;

// The game window's tool bar: the five tool buttons with their stock, the pause button, the hint
// line shown while a tool is armed and the "+N" of added moves or time. A hammer, bomb or
// lightning tapped here is armed for the board's next touch; extra moves and time act at once.
// The parts are children of the window's view and live as long as it does.
class DadadUI {
 public:
  // `move` is the board's move in progress, on which the tools are armed; `hud` shows the moves or
  // time added.
  DadadUI(toolkit::UiComponent* wnd, MoveState& move, BoardHud* hud);

  // The counts, which of the moves and time buttons shows, and the armed tool put down.
  void Refresh();
  // Shows "+n" over the moves or time display.
  void PlayAdd(int n);

  // The tool armed on the board.
  USE_ USE_STATUS_() const;
  void USE_STATUS_(USE_ tool);

 private:
  // A tool button, its "_Status" controller and its "tran" transition; any may be missing from a
  // package that lacks the button, and then the button is left out.
  struct Button {
    toolkit::UiComponent* btn = nullptr;
    toolkit::Controller* status = nullptr;
    toolkit::Transition* tran = nullptr;
  };
  static Button Find(toolkit::UiComponent* tool, const char* name);
  // Each tool button with its stock.
  std::array<std::pair<Button*, int>, 5> Stock();
  // The button of the tool whose lesson runs, or null.
  Button* LessonButton();

  void OnStep();
  void OnTime();
  // The hammer, the bomb and the lightning: arms or puts down `tool` of button `b`.
  void OnTool(USE_ tool, Button& b);
  // Every tool button on `page` (0 normal, 1 dimmed), an empty one dimmed in any case; page 1
  // shows the armed tool's hint line for its first uses.
  void SwitchStatus(int page);
  // Moves (`step`) or time added from the stock.
  void AddMoves(bool step);

  toolkit::UiComponent* Wnd_;
  MoveState& Move_;
  BoardHud* Hud_;
  toolkit::UiComponent* Add_ = nullptr;
  toolkit::Transition* AddTran_ = nullptr;
  toolkit::Transition* StepTran_ = nullptr;
  toolkit::UiObject* Gtxt_ = nullptr;
  Button AddStep_, AddTime_, Chuizi_, Boom_, Light_;
};
