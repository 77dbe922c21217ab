#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "board/board_basics.h"
#include "board/dadad_types.h"
#include "engine/vec2.h"

class BoardHud;
class Boom;
class BoomXY;
class Fall;
class Good;
class Speaker;
class Tools;

enum class TouchStatus { ADD = 0, REMOE = 1, BOOM = 2, REMOVE_ALL = 3, SELECT_ON = 4, SELECT_OFF = 5 };

// Turns finger movement over the board into a path of same-coloured neighbouring dots, shows it
// while it grows and shrinks, and hands a released path of three or more dots to the clearing.
class Touch {
 public:
  // The parts a released path or tool goes to. A board with a window also has the slots of the HUD,
  // the path meter and the praise banner filled (a slot left empty shows nothing).
  struct Parts {
    Boom& boom;
    Fall& fall;
    BoomXY& blasts;
    Tools& tools;
    const std::unique_ptr<BoardHud>& hud;
    const std::unique_ptr<Speaker>& meter;
    const std::unique_ptr<Good>& praise;
  };
  Touch(const BoardBasics& board, const Parts& parts) : Board_(board), Parts_(parts) {}

  // A finger begins or moves at a global point of the window.
  void OnTouch(engine::Vec2 pos);
  // A finger begins or moves over cell `cell`: the input of a board without a window.
  void OnTouchCell(int cell);
  // The finger is lifted at a global point of the window.
  void OnRelease(engine::Vec2 pos);
  // The finger is lifted over cell `cell`: the input of a board without a window.
  void OnReleaseCell(int cell);

  int Area_(engine::Vec2 pos) const;
  int InArea_(engine::Vec2 pos) const;
  void Add(int i);
  PATH AddTarget() const;
  PATH PATH_(int start, int end) const;
  void SwitchOn(int i, bool on);
  void TouchCbv(TouchStatus status, int i);
  void TouchEnd(const std::function<void(const std::vector<int>&)>& callback);
  void Reset();
  void Clear() { Reset(); }

  const std::vector<int>& path() const { return List_; }

 private:
  // The cell the finger is over after the hit test (-1: none, or input refused).
  void Over(int i);
  // The release: an armed tool is used at `toolCell` (the hit test of the release point, -1 for
  // none); otherwise the path is released.
  void Released(int toolCell);

  BoardBasics Board_;
  Parts Parts_;
  std::vector<int> List_;      // the path, in the order the dots joined
  std::vector<int> Released_;  // the path handed to the release's callback; keeps its capacity
  int LastIndex_ = -1;
  int Color_ = -1;
};
