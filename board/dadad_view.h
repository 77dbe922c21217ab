#pragma once

#include <functional>
#include <vector>

#include "board/board_view.h"
#include "board/cell_map.h"
#include "toolkit/ui_component.h"

class BoardCells;
class BoardFx;
class ItemPath;
class UIBox;
class UIColor;
class UISelect;

// The game window's side of a board: one cell object per cell, one dot object per dot and one
// connector per cell, in the layers of the window's "_GridCollects"; the flights of falling dots
// on the clock's 16 ms timers; the delayed steps on the tween engine. The objects come from their
// pools and go back to them when the board is cleared.
class DadadView : public BoardView {
 public:
  explicit DadadView(toolkit::UiComponent* wnd);
  ~DadadView() override;

  virtual UIBox* AddBox(int i, int type);
  virtual UIColor* AddItem(int i, int color);
  virtual void AddSelect(int i);

  void Build(const LvData& lv) override;
  void Teardown() override;
  void DotPut(int i, int color, bool entering) override;
  void DotRemoved(int i) override;
  void DotMoved(int from, int to) override;
  void DotRecolored(int i, int color) override;
  void CellTyped(int i, BOX_TYPE type) override;
  void BlastShown(int i, int kind) override;
  void SixMarkShown(int i, bool on) override;
  void IceShown(int i, int left) override;
  engine::Vec2 DotPos(int i) const override;
  int CellAt(engine::Vec2 pos) const override;
  void PathShown(int i, bool on, int color, PATH dir) override;
  void PreviewShown(const std::set<int>& cells) override;
  void ShuffleShown() override;
  void BlastFired(int cell, int kind) override;
  void ToolPlayed(USE_ tool, int cell, std::function<void()> hit) override;
  void BombExploded(int cell) override;
  void SparkFlown(engine::Vec2 from, engine::Vec2 to, bool toCollector,
                  std::function<void()> landed) override;
  void VictoryPlayed() override;
  void BannerShown(std::function<void()> ended) override;
  void Sound(std::string_view name) override;
  void Vibrate(int ms, int amplitude) override;
  double Now() const override;
  void Later(const void* owner, float seconds, std::function<void()> step) override;
  void Cancel(const void* owner) override;
  void PlayWave(std::span<const FallPath> paths, std::function<void()> landed) override;
  void StopWave() override;
  void BurstShown(int i, int color) override;
  void DebrisShown(int i, BOX_TYPE before) override;

  CellMap<UIBox*> Boxs_;
  CellMap<UIColor*> Colors_;
  CellMap<UISelect*> Selects_;

  toolkit::UiComponent* Wnd_;
  toolkit::UiComponent* Root_ = nullptr;
  toolkit::UiComponent* BoxRoot_ = nullptr;
  toolkit::UiComponent* ItemRoot_ = nullptr;
  toolkit::UiComponent* SelectRoot_ = nullptr;
  toolkit::UiComponent* TouchArea_ = nullptr;

 protected:
  // The board's cells, which a dot object reaches when it is given a blast mark. Set by the board.
  BoardCells* Cells_ = nullptr;

 private:
  // Where the effects of cell `i` stand: the cell object's point, in global coordinates.
  engine::Vec2 CellGlobal(int i) const;
  // The board's scale on screen (a large board is shrunk to fit).
  float BoardScale() const;
  // Keeps an effect started by this board until it is over, so that clearing the board ends it.
  template <class Fx>
  Fx* Start();
  void StopEffects();

  std::vector<ItemPath*> flying_;  // the flights of the wave whose arrivals are still awaited
  std::function<void()> landed_;
  std::vector<BoardFx*> effects_;      // the effects of tools, blasts and sparks on screen
  std::vector<BoardFx*> stopping_;     // the effects being stopped (kept for its capacity)
  bool bannerUp_ = false;              // the level-complete banner plays
  std::function<void()> bannerEnded_;  // called when the banner has played
};

// The board's extent: the global positions of the leftmost and topmost cells (V1) and of the
// rightmost and bottommost cells (V2), and half a cell down for an even number of rows (Infer).
void GetPos2(const CellMap<UIBox*>& boxGrids, engine::Vec2& V1, engine::Vec2& V2, engine::Vec2& Infer);
