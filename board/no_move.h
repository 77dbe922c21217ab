#pragma once

#include <utility>
#include <vector>

#include "board/board_basics.h"
#include "board/cell_map.h"
#include "board/ranked_draw.h"

class DadadView;

// The deadlock check, one second after every settling of a level still being played: a board on
// which no three dots of one colour touch is shuffled until a move exists, and the dots show their
// new colours; when no colour has three dots left, or no shuffle can ever join three (obstacles
// keep the dots apart), the level is lost at once. A board just laid out is never lost: before the
// player's first move, dots whose colours cannot make a move take fresh ones. Its group search
// also feeds the hint.
class NoMove {
 public:
  explicit NoMove(const BoardBasics& board) : Board_(board) {}

  // Random shuffles in one check; after them the colours are laid out so that three of one colour
  // touch (the board can have a move, or it would not have been shuffled).
  static constexpr int MaxShuffles = 200;

  // After a settling.
  void Arm() {
    Update_ = true;
    Tick_ = 0;
    Layout_ = false;
  }
  // After the board was laid out.
  void ArmLayout() {
    Arm();
    Layout_ = true;
  }
  void OnUpdate(int tick);
  // The check after a settling.
  void NoMoveC();
  // The check of a board just laid out: shuffled when it has no move, given fresh colours when its
  // colours cannot make one; never lost.
  void LayoutCheck();
  // A random group of three or more for the hint, or empty.
  const std::vector<int>& GetList();
  bool armed() const { return Update_; }
  // The shuffles the last check made (one more than the bound when it laid out the move).
  int lastShuffles() const { return LastShuffles_; }

 private:
  void RandomColor();
  // The group of `cell` into Arr_ (depth first, the neighbours in a fixed order), the cells met
  // marked; `colour` 0 joins every dot that a shuffle recolours.
  void Loop(int cell, int colour, bool first);
  void Tween();
  int PlainColor(int cell) const;
  // Whether some three dots touch one another: of one colour, or (`anyColour`) of any, that a
  // shuffle recolours (else no shuffle helps). The group found is left in Arr_.
  bool FindGroup(bool anyColour);
  // Some colour has three dots or more (CoCo_ counts them).
  bool ThreeOfAColour();
  // Every dot takes a colour drawn afresh (a bomb keeps its bomb); when chance joins no three, the
  // first three touching dots take one colour. Needs three dots that touch.
  void Recolour();
  // Three touching dots take the colour most dots have, by swapping colours with other dots.
  void MakeMove();

  BoardBasics Board_;
  std::vector<int> Cpp_;
  CellMap<bool> Mark_;
  CellMap<int> CoCo_;
  bool Update_ = false;
  bool Layout_ = false;  // armed by a layout, not by a settling
  int Tick_ = 0;
  int LoopIndex_ = 0;
  int LastShuffles_ = 0;
  std::vector<int> Arr_;
  std::vector<std::pair<int, int>> Stack_;  // the search's way back: (cell, next neighbour)
  RankedDraw Draw_;
};

// After ten seconds without a touch, the dots of one possible move wobble.
class Hint {
 public:
  // The dots of `view` wobble along a group that `noMove` finds.
  Hint(DadadView& view, NoMove& noMove) : View_(view), NoMoveMgr_(noMove) {}
  void OnUpdate(int tick);
  void OnTouch();
  void Play();
  void Stop();
  bool shown() const { return On_; }

 private:
  DadadView& View_;
  NoMove& NoMoveMgr_;
  int Tick_ = 0;
  bool On_ = false;
  std::vector<int> Crr_;
};
