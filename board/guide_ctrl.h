#pragma once

#include <functional>
#include <string>

namespace toolkit {
class Controller;
class UiComponent;
class UiObject;
}  // namespace toolkit

class BoardCells;
class DadadView;

// The lessons of the first six levels inside the game window. Each runs once, on the level's
// first play: the how-to-play window demonstrates it, then in levels 1 to 3 a mask covers the
// board except the cells of the path to draw, which alone take touches, step by step; in levels 4
// to 6 the lesson's tool is free for that play. The tool bar reveals the tools one by one as their
// lessons are passed. Built with the game window's board and lives as long as it.
class GuideCtrl {
 public:
  // `wnd` is the game window's view, `board` the objects of its board and `cells` the board's cells.
  GuideCtrl(toolkit::UiComponent* wnd, DadadView& board, BoardCells& cells);

  // The level whose lesson is running, 0 when none.
  static int& GuideLv_();
  // Whether the touch path must refuse cell `cell`: during the lessons of levels 1 to 3 every
  // cell outside the path of the current step.
  static bool CanNotMove(int cell);
  // The store key that says the lesson of level `lv` was given.
  static std::string Key(int lv);

  // At the start of a level, after the goal intro: runs the current level's lesson when it has one
  // that was never given, and calls `callback` with true once the how-to-play window has closed;
  // otherwise calls it with false at once.
  void InGuide(std::function<void(bool)> callback);
  // Shows the lesson for the moves made so far: the mask and the path of the next step, or the
  // end of the lesson once its steps are made.
  void Refresh();
  // Reveals the tools whose lessons were given ("_Lock" of the tool bar: page 1 hammer, 2 and
  // bomb, 3 and lightning).
  void Lock();

 private:
  void ShowStep(int step);
  void End();
  // Every lifted dot and path connector goes back to the board's own layer.
  void PutBack();

  DadadView& Board_;
  BoardCells& Cells_;
  toolkit::UiComponent* GuideRoot_ = nullptr;  // the mask layer of the board
  toolkit::UiObject* Mask_ = nullptr;
  toolkit::UiComponent* RootA_ = nullptr;  // the dots above the mask
  toolkit::UiComponent* RootB_ = nullptr;  // the path connectors above the mask
  toolkit::UiObject* Tools_ = nullptr;     // the tool bar
  toolkit::Controller* LockCtrl_ = nullptr;
};
