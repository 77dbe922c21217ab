#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "board/board_basics.h"
#include "board/board_steps.h"

class BoardHud;
class Fall;
class Tools;

// The level-end bonus. After a win the banner shows; then each move left (at most 8, always 3 on
// a timed level) turns a random plain dot into a blaster, 0.5 s apart; the blasters go off one by
// one and then all together; the board settles and the result window opens. While the level is
// paused the bonus stands still: a step that falls due waits for the board's next tick, which
// comes when the level runs again.
class Win {
 public:
  // `tools` fire the blasters and `fall` settles the board after them; `hud`, the board's HUD slot,
  // counts the moves down and is where the sparks start; `held` answers whether the level is paused.
  Win(const BoardBasics& board, Fall& fall, Tools& tools, const std::unique_ptr<BoardHud>& hud,
      std::function<bool()> held)
      : Board_(board),
        FallMgr_(fall),
        ToolsMgr_(tools),
        ModeMgr_(hud),
        Held_(std::move(held)),
        Steps_(board.view, board.on) {}

  // The answer to DadadWin: starts the bonus.
  void Winer();
  // The frame: the steps held by a pause run, and the conversion waits for the board to rest once
  // the banner has gone.
  void OnUpdate(int tick);
  // The board is cleared: the bonus stops where it is.
  void Clear();

  bool running() const { return Running_ || Due_; }
  // The banner has gone and the conversion waits for the board to rest.
  bool waiting() const { return Waiting_ >= 0; }
  // Moves left as the HUD counts them down.
  int index() const { return Index_; }

 private:
  void Convert(int c);
  void Blasters();
  void Fire(int k);
  void FireOne(int code);
  void Over();
  // `step`, run at once while the level runs and at the next tick when it is paused.
  template <class Step>
  auto Unheld(Step step) {
    return [this, step] {
      if (Held_())
        Waits_.emplace_back(step);
      else
        step();
    };
  }

  BoardBasics Board_;
  Fall& FallMgr_;
  Tools& ToolsMgr_;
  const std::unique_ptr<BoardHud>& ModeMgr_;
  std::function<bool()> Held_;
  int Index_ = 0;
  std::vector<int> Data_;    // the blasters: cell * 100 + mark
  std::vector<int> Volley_;  // the blasters firing at once (kept for its capacity)
  int Waiting_ = -1;         // conversions to make once the board rests; -1: none waits
  bool Running_ = false;
  bool Due_ = false;                          // DadadWin came during a pause: the bonus starts on resume
  std::vector<std::function<void()>> Waits_;  // the steps that fell due during a pause
  BoardSteps Steps_;
};
