#pragma once

#include <vector>

#include "board/cell_map.h"

class DadadBase;
class DadadCenter;

// The deadlock check, one second after every settling: a board on which no three dots of one
// colour touch is shuffled until a move exists, or, when no colour has three dots left (or no
// shuffle can ever join three), the level is lost at once. Its group search also feeds the hint.
class NoMove {
 public:
  explicit NoMove(DadadBase* dadad) : Dadad_(dadad) {}

  static constexpr int MaxShuffles = 200;  // shuffles in one check before the board counts as lost

  void Arm() {
    Update_ = true;
    Tick_ = 0;
  }
  void OnUpdate(int tick);
  void NoMoveC();
  // A random group of three or more for the hint, or empty.
  const std::vector<int>& GetList();
  bool armed() const { return Update_; }

 private:
  void RandomColor();
  void Loop(int cell, int colour, bool first);
  void Tween();
  int PlainColor(int cell) const;

  DadadBase* Dadad_;
  std::vector<int> Cpp_;
  CellMap<bool> Mark_;
  CellMap<int> CoCo_;
  bool Update_ = false;
  int Tick_ = 0;
  int LoopIndex_ = 0;
  std::vector<int> App_;
  std::vector<int> Arr_;
};

// After ten seconds without a touch, the dots of one possible move wobble.
class Hint {
 public:
  explicit Hint(DadadCenter* dadad) : Dadad_(dadad) {}
  void OnUpdate(int tick);
  void OnTouch();
  void Play();
  void Stop();
  bool shown() const { return On_; }

 private:
  DadadCenter* Dadad_;
  int Tick_ = 0;
  bool On_ = false;
  std::vector<int> Crr_;
};
