#pragma once

#include <utility>

#include "board/board_view.h"
#include "board/dadad_base.h"

// The waits of one of the board's collaborators: steps it asks the view to run later, and
// callbacks it hands to animations. Once the collaborator forgets them (the board is cleared), or
// while the board is not live, they do nothing.
class BoardSteps {
 public:
  explicit BoardSteps(DadadBase* dadad) : Dadad_(dadad) {}
  ~BoardSteps() { Dadad_->View().Cancel(this); }
  BoardSteps(const BoardSteps&) = delete;
  BoardSteps& operator=(const BoardSteps&) = delete;

  // `step`, wrapped so that it runs only for the board it was made for.
  template <class Step>
  auto Guard(Step step) {
    return [this, generation = generation_, step = std::move(step)]() mutable {
      if (generation == generation_ && Dadad_->On_) step();
    };
  }
  // Runs `step` `seconds` later.
  template <class Step>
  void After(float seconds, Step step) {
    Dadad_->View().Later(this, seconds, Guard(std::move(step)));
  }
  // Every step and callback handed out so far does nothing any more.
  void Forget() {
    ++generation_;
    Dadad_->View().Cancel(this);
  }

 private:
  DadadBase* Dadad_;
  int generation_ = 0;
};
