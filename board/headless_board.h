#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "board/board_view.h"
#include "board/dadad_base.h"

// A view that shows nothing. Its clock is its own: a step asked for later waits in a queue until
// the board is told to settle, and a wave of falling dots lands as soon as it has been asked to fly.
class HeadlessView : public BoardView {
 public:
  void Build(const LvData&) override {}
  void Teardown() override {}
  void DotPut(int, int, bool) override {}
  void DotRemoved(int) override {}
  void DotMoved(int, int) override {}
  void DotRecolored(int, int) override {}
  void CellTyped(int, BOX_TYPE) override {}
  void BlastShown(int, int) override {}
  void SixMarkShown(int, bool) override {}
  void IceShown(int, int) override {}
  engine::Vec2 DotPos(int i) const override;
  int CellAt(engine::Vec2) const override { return -1; }  // its input comes as cells
  void PathShown(int, bool, int, PATH) override {}
  void PreviewShown(const std::set<int>&) override {}
  void ShuffleShown() override {}
  void Sound(std::string_view) override {}
  void Vibrate(int, int) override {}
  double Now() const override { return Now_; }
  void Later(const void* owner, float seconds, std::function<void()> step) override;
  void Cancel(const void* owner) override;
  void PlayWave(std::span<const FallPath> paths, std::function<void()> landed) override;
  void StopWave() override { Cancel(this); }
  void BurstShown(int, int) override {}
  void DebrisShown(int, BOX_TYPE) override {}

  // Steps still waiting.
  bool Pending() const { return !Steps_.empty(); }

 protected:
  // Takes the earliest step (the first asked among those due together).
  std::function<void()> TakeNext(double& due);

  double Now_ = 0;

 private:
  struct Step {
    double due;
    uint64_t order;
    const void* owner;
    std::function<void()> run;
  };
  std::vector<Step> Steps_;
  uint64_t Order_ = 0;
};

// The rules of the board without a window, on the current level: the same collaborators that the
// game window's board runs, with a view that shows nothing. Every wait of the rules (a delayed
// step, the flight of a wave, the quiet spell before the score is published, the second of rest
// before the deadlock check) passes on the board's own clock as soon as nothing else is left to
// do, so that a move settles in one call. It needs the engine (for its random generator) and the
// game's bus, pools, clock and store, but no window and no UI package.
class HeadlessBoard final : public HeadlessView, public DadadBase {
 public:
  HeadlessBoard();
  ~HeadlessBoard() override;

  bool IsGuide_() const override { return false; }
  void LoadEnd() override;

  // A finger down on the first cell of `path`, over every next one and lifted on the last. The
  // path is cleared at once; its settling waits for Settle.
  void Drag(const std::vector<int>& path);
  // Lets time pass until the board rests: every waiting step has run, the score is published and
  // the deadlock check has run.
  void Settle();
  // A move to rest.
  void Play(const std::vector<int>& path) {
    Drag(path);
    Settle();
  }

 private:
  void PassTo(double t);
};
