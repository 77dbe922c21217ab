#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "board/board_basics.h"
#include "board/board_view.h"
#include "engine/vec2.h"
#include "frame/pool.h"

class BoardCells;
class BoardHud;
class Boom;
class NoMove;
class UIColor;
class Timer;

// One moving dot's way through the cells it passes, animated on a 16 ms timer. Pooled.
class ItemPath final : public IPoolable {
 public:
  static ItemPath* Get();
  void AddPoint(int cell);
  int Rows_() const;
  void SetSpeed(int rows);
  void Play(UIColor* dot, std::function<void()> callback);
  void Reset() override;

  UIColor* Item_ = nullptr;
  std::vector<int> List_;
  int Last_ = 0;
  std::shared_ptr<Timer> Timer_;
  std::function<void()> Done_;
  engine::Vec2 Target_;
  int TargetCol_ = 0, TargetRow_ = 0;
  int Step_ = 0;
  int Dir_ = 0;
  bool Running_ = false;
  float Speed_ = 12;

 private:
  void OnTick();
  void Aim(size_t step);
  void Finish();
};

// The moves of one wave, computed on the level's tables.
class Move {
 public:
  explicit Move(BoardCells& cells) : Cells_(cells) {}
  void MOVE_VER(int i);
  void MOVE_CROSS(int i, bool cross);
  void Clear();
  // The cells each dot that moved this wave passed, in the order the dots first moved.
  std::span<const FallPath> Marks() const { return {Marks_.data(), Count_}; }

 private:
  bool CAN_UP_MOVE(int i, int& top) const;
  bool UP_EMPTY(int i) const;
  bool CAN_CROSS_MOVE(int i, int& top) const;
  void CROSS_MOVE(int i);
  void MOVE_DATA(int top, int i);
  void RANDOM_ADD(int i);
  // Records the hop of the dot now in `from` into `to`.
  void Mark_(int from, int to);

  BoardCells& Cells_;
  std::vector<FallPath> Marks_;  // the first Count_ are this wave's; the rest keep their storage
  size_t Count_ = 0;
};

// Settling after a clear: waves of drops, refills and slides until nothing moves; then the turn
// ends in a fixed order.
class Fall {
 public:
  // `moves` computes the waves, `boom` clears the falling pieces that reach the bottom, `noMove` is
  // armed when the board rests; `hud`, the board's HUD slot, sees the pieces collected.
  Fall(const BoardBasics& board, Move& moves, Boom& boom, NoMove& noMove,
       const std::unique_ptr<BoardHud>& hud)
      : Board_(board), MoveMgr_(moves), BoomMgr_(boom), NoMoveMgr_(noMove), ModeMgr_(hud) {}
  ~Fall();
  void BoomEnd(std::function<void()> callback);
  void Falling();
  void Clear();
  int loopIndex() const { return LoopIndex_; }

 private:
  void Abandon();
  bool Loop(int loopIndex);
  void MoveWave();
  void MoveEnd();

  std::function<void()> Cbv_;
  BoardBasics Board_;
  Move& MoveMgr_;
  Boom& BoomMgr_;
  NoMove& NoMoveMgr_;
  const std::unique_ptr<BoardHud>& ModeMgr_;
  bool B_ = false;
  int LoopIndex_ = 0;   // the wave, 0 first
  int generation_ = 0;  // settlings started: delayed steps of an older one do nothing
};

// Empty: a NORMAL, CLOUD or CLOUD2 cell without a colour entry.
bool IsEmptyCell(int i);
