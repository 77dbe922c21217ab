#pragma once

#include "board/cell_map.h"
#include "board/dadad_types.h"

class BoardView;
class LvData;

// The one place where the board's rules change the cells and dots of the current level. Each
// operation changes the level record and tells the view (when there is one) what changed, so that
// the board's objects cannot drift from the record. It also keeps the marks a dot carries, the
// blast mark and the sixth-dot mark, which move with their dot and go with it.
class BoardCells {
 public:
  explicit BoardCells(BoardView* view = nullptr) : View_(view) {}

  // A new dot of stored colour `color` in the empty cell `i`; `entering` when it drops in and is
  // placed by the flight of its wave.
  void PutDot(int i, int color, bool entering);
  // The dot of cell `i` goes with its marks. A dot with the sixth-dot mark starts the sixth-dot
  // bonus (DadadSix with the dot's position).
  void RemoveDot(int i);
  // The dot of `from` moves into the empty cell `to` with its stored colour and its marks.
  void MoveDot(int from, int to);
  // The dot of `i` takes a new stored colour in place; its marks stay.
  void Recolor(int i, int color);
  void SetType(int i, BOX_TYPE type);

  // A blast mark for the dot of `i`: 1 row, 2 column, 0 one of them at random.
  void SetBlast(int i, int kind);
  int Blast(int i) const;
  // A blast mark on its way to the dot of `i` (a spark carries it): its kind is drawn now (0: at
  // random), it moves and goes with its dot, and the dot counts as marked for the choice of the
  // next dot to mark. Answers the aim that LandBlast sets down.
  int AimBlast(int i, int kind);
  // The aimed mark reaches its dot, wherever the dot is now; a dot gone meanwhile gets nothing.
  void LandBlast(int aim);
  // Every mark still on its way lands at once.
  void LandBlasts();
  bool Aimed(int i) const { return Aims_.count(i) != 0; }
  void SetSixMark(int i, bool on);
  int SixMark() const { return SixMark_; }  // the marked cell, or -1
  // The dot of the ice cell `i` was hit and holds: it shows the `left` melt points it still needs
  // and loses its marks.
  void HitIce(int i, int left);

  bool HasDot(int i) const;
  // The board is cleared: its marks go, and a sixth-dot mark still set starts the bonus as its dot
  // leaves the board.
  void Clear();

 private:
  void SpendSixMark(int i);

  struct Aim {
    int id;
    int kind;
  };

  BoardView* View_;
  CellMap<int> Blasts_;  // cell -> blast mark of its dot
  CellMap<Aim> Aims_;    // cell -> the mark on its way to the dot there
  int NextAim_ = 0;
  int SixMark_ = -1;
};
