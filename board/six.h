#pragma once

#include "board/board_basics.h"
#include "board/board_steps.h"
#include "engine/vec2.h"

// The sixth-dot bonus. A path of six dots marks its sixth dot; when that dot is cleared a spark
// flies from it to the collector, and from there, once the board rests, on to a random plain dot,
// which becomes a row or column blaster. At most one mark is handed out a frame.
class Six {
 public:
  // Where the sparks gather, in global coordinates.
  static constexpr engine::Vec2 StartV2_{65, 80};

  explicit Six(const BoardBasics& board) : Board_(board), Steps_(board.view, board.on) {}

  // A marked sixth dot was cleared at the global point `v2` (the answer to DadadSix).
  void SixPlay(engine::Vec2 v2);
  // The frame: hands out one waiting mark while the board rests.
  void OnUpdate(int tick);
  // Forgets the waiting marks and the sparks on their way.
  void Clear();

  int count() const { return Count_; }
  // Sparks on their way to the collector or to a dot.
  int flying() const { return Flying_; }

 private:
  void HandOut();

  BoardBasics Board_;
  int Count_ = 0;
  int Flying_ = 0;
  BoardSteps Steps_;
};
