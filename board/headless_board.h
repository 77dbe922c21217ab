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
  void Teardown() override { Cancel(&Shows_); }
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
  // The animations of tools and bonuses take their time on the board's clock.
  void BlastFired(int, int) override {}
  void ToolPlayed(USE_, int, std::function<void()> hit) override {
    Later(&Shows_, kToolSeconds, std::move(hit));
  }
  void BombExploded(int) override {}
  void SparkFlown(engine::Vec2, engine::Vec2, bool toCollector, std::function<void()> landed) override {
    Later(&Shows_, toCollector ? kCollectorSeconds : kSparkSeconds, std::move(landed));
  }
  void VictoryPlayed() override {}
  void BannerShown(std::function<void()> ended) override { Later(&Shows_, kBannerSeconds, std::move(ended)); }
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

  // How long the animations take here: a tool until it strikes, a spark to the collector (it
  // shines 0.7 s, then flies 0.5 s) and to a dot, and the level-complete banner.
  static constexpr float kToolSeconds = 0.5f;
  static constexpr float kCollectorSeconds = 1.2f;
  static constexpr float kSparkSeconds = 0.5f;
  static constexpr float kBannerSeconds = 1.5f;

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
  char Shows_ = 0;  // the owner of the animations' steps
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

  void LoadEnd() override;

  // A finger down on the first cell of `path`, over every next one and lifted on the last. The
  // path is cleared at once; its settling waits for Settle. With a tool armed, the tool is used
  // on the last cell.
  void Drag(const std::vector<int>& path);
  // Lets time pass until the board rests: every waiting step has run, the score is published, the
  // sixth-dot marks are handed out, the level-end bonus has waited for the board, and the deadlock
  // check has run.
  void Settle();
  // A move to rest.
  void Play(const std::vector<int>& path) {
    Drag(path);
    Settle();
  }

  // The parts that the tests and the benchmarks drive directly: the deadlock check run at once, and
  // blasts fired without a path.
  using DadadBase::noMove;
  using DadadBase::tools;

 private:
  void PassTo(double t);
};
