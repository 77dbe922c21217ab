#pragma once

#include <functional>

#include "board/dadad_base.h"

// The small board of the how-to-play window: the current level laid out smaller, on which the
// hand draws a lesson's path or a tool strikes. It has the board's clearing, falling, blasts,
// tools and sixth-dot bonus, but no HUD, no level end and no praise, reports nothing to the tasks
// and takes no touches. It plays on the current level record, which the game window reads afresh
// when the demonstration closes.
class HowToDadad final : public DadadView, public DadadBase {
 public:
  // `wnd` is the how-to-play window's view; the board is centred on its `center`.
  HowToDadad(toolkit::UiComponent* wnd, toolkit::UiObject* center);
  ~HowToDadad() override;

  // Lays out the current level as it starts: its bombs count the level's full moves.
  void Refresh() override;
  void LoadEnd() override;
  void Vibrate(int, int) override {}  // the demonstration shakes no phone
  // The path the hand drew is let go: it clears, the board settles, then `settled` runs.
  void EndPath(std::function<void()> settled);
  // The parts of the board that run on the frame: the score's publication and the sixth-dot
  // bonus.
  void Tick(int tick);
  // The hand is over cell `cell`: the dot joins the path as a finger's would.
  void HandOver(int cell);
  // The lesson's tool strikes at `cell`, as a demonstration: it takes no stock.
  void Demonstrate(USE_ tool, int cell);

 private:
  // The panel behind the cells, in the window.
  toolkit::UiObject* Panel() const;

  toolkit::UiObject* Center_;
  // What EndPath runs once the board has settled. It waits here so that the callbacks handed to the
  // touch path and the clearing hold the board alone and, that small, allocate nothing.
  std::function<void()> Settled_;
};
