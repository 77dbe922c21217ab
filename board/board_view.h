#pragma once

#include <functional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "board/dadad_types.h"
#include "engine/vec2.h"

class LvData;

// The cells one dot passes in a wave of settling, from where it starts to where it stops. A new
// dot starts one row above its cell, which is a negative index in the top row.
using FallPath = std::vector<int>;

// What the board shows, and how long the showing takes. The rules change the level's cells and
// dots only through BoardCells, which tells the view each change; and the rules' waits (a delayed
// step, the flight of the dots of a wave, a quiet spell) are asked of the view as well. The game
// window's board answers with its UI objects, tweens and timers; the headless board shows nothing
// and keeps a clock of its own, so that the same rules run without a window.
class BoardView {
 public:
  virtual ~BoardView() = default;

  // The level's cells and dots, as they change.
  virtual void Build(const LvData& lv) = 0;  // every cell of a level laid out afresh
  virtual void Teardown() = 0;               // the board is cleared: every object goes
  // A new dot; an entering one stays hidden until the flight of its wave places it.
  virtual void DotPut(int i, int color, bool entering) = 0;
  virtual void DotRemoved(int i) = 0;
  virtual void DotMoved(int from, int to) = 0;
  virtual void DotRecolored(int i, int color) = 0;  // the shuffle: shown when its flight lands
  virtual void CellTyped(int i, BOX_TYPE type) = 0;
  virtual void BlastShown(int i, int kind) = 0;  // 1 row, 2 column
  virtual void SixMarkShown(int i, bool on) = 0;
  virtual void IceShown(int i, int left) = 0;    // an ice dot that holds: the points it still needs
  virtual engine::Vec2 DotPos(int i) const = 0;  // where effects and flights of dot `i` start

  // Touch, the path and the blast preview.
  virtual int CellAt(engine::Vec2 pos) const = 0;  // the cell under a global point, or -1
  virtual void PathShown(int i, bool on, int color, PATH dir) = 0;
  virtual void PreviewShown(const std::set<int>& cells) = 0;  // empty: no preview
  virtual void ShuffleShown() = 0;  // every dot gathers in the centre and flies back
  // The row (kind 0), column (1) or both-ways (2) blast at cell `cell` sweeps its lines.
  virtual void BlastFired(int cell, int kind) = 0;
  // A tool's animation at cell `cell` (hammer, bomb or lightning); `hit` runs when the tool
  // strikes: the hammer 0.5 s after it starts, the bomb when it ends, the lightning when its
  // strike ends and before its sweep. The board's clear follows `hit`.
  virtual void ToolPlayed(USE_ tool, int cell, std::function<void()> hit) = 0;
  // The explosion of a bomb tool at cell `cell` (its particles).
  virtual void BombExploded(int cell) = 0;
  // A spark of the bonuses flies between two global points: from a cleared sixth dot to the
  // collector (it shines first, then flies), or from the collector or the HUD's stars to a dot.
  // `landed` runs when it arrives.
  virtual void SparkFlown(engine::Vec2 from, engine::Vec2 to, bool toCollector,
                          std::function<void()> landed) = 0;
  // The fireworks of a won level.
  virtual void VictoryPlayed() = 0;
  // The level-complete banner; `ended` runs when it has gone.
  virtual void BannerShown(std::function<void()> ended) = 0;
  virtual void Sound(std::string_view name) = 0;
  virtual void Vibrate(int ms, int amplitude) = 0;

  // Time. `Now` is in seconds. A step asked `Later` runs once after `seconds`, unless its owner
  // cancels its steps first.
  virtual double Now() const = 0;
  virtual void Later(const void* owner, float seconds, std::function<void()> step) = 0;
  virtual void Cancel(const void* owner) = 0;
  // The dots of a wave fly along their paths; `landed` runs once when the last one has arrived.
  virtual void PlayWave(std::span<const FallPath> paths, std::function<void()> landed) = 0;
  virtual void StopWave() = 0;  // the board is cleared: the flights drop their arrival

  // The board's effects. They only show: they change no cell and take nothing from the rules'
  // random generator (the effects draw from a stream of their own), and no rule waits for them.
  virtual void BurstShown(int i, int color) = 0;         // the dot of `i`, of plain colour `color`, goes
  virtual void DebrisShown(int i, BOX_TYPE before) = 0;  // the obstacle of `i`, of type `before`, is hit
};
