#pragma once

#include <map>
#include <memory>

#include "board/board_hud.h"
#include "board/cell_map.h"
#include "engine/vec2.h"
#include "toolkit/ui_component.h"

class UIBox;
class UIColor;
class UISelect;
class Boom;
class Fall;
class Move;
class Touch;
class Good;
class NoMove;
class BoomXY;
class Hint;
class LvData;

// The board: the visual twin of the current level. It owns one cell object per cell, one dot
// object per dot and one connector per cell in the layers of the window's "_GridCollects", and the
// collaborators that implement the rules. The table of the level is the truth; these objects
// mirror it.
class DadadBase {
 public:
  explicit DadadBase(toolkit::UiComponent* wnd);
  virtual ~DadadBase();

  virtual bool IsGuide_() const = 0;
  virtual void Refresh();
  virtual void Clear();
  virtual void LoadEnd() = 0;
  virtual UIBox* AddBox(int i, int type);
  virtual UIColor* AddItem(int i, int color);
  virtual void AddSelect(int i);

  LvData* LvData_() const;

  bool On_ = false;
  CellMap<UIBox*> Boxs_;
  CellMap<UIColor*> Colors_;
  CellMap<UISelect*> Selects_;

  std::unique_ptr<Boom> BoomMgr_;
  std::unique_ptr<Fall> FallMgr_;
  std::unique_ptr<Move> MoveMgr_;
  std::unique_ptr<Touch> TouchMgr_;
  std::unique_ptr<BoardHud> ModeMgr_;  // the HUD, installed by the window that shows the board
  std::unique_ptr<Good> GoodMgr_;
  std::unique_ptr<NoMove> NoMoveMgr_;
  std::unique_ptr<BoomXY> BoomXYMgr_;

  toolkit::UiComponent* Wnd_;
  toolkit::UiComponent* Root_ = nullptr;
  toolkit::UiComponent* BoxRoot_ = nullptr;
  toolkit::UiComponent* ItemRoot_ = nullptr;
  toolkit::UiComponent* SelectRoot_ = nullptr;
  toolkit::UiComponent* TouchArea_ = nullptr;
};

// The board of the game window.
class DadadCenter final : public DadadBase {
 public:
  explicit DadadCenter(toolkit::UiComponent* wnd);
  ~DadadCenter() override;

  bool IsGuide_() const override { return false; }
  void LoadEnd() override;
  void Clear() override;
  void OnUpdate(int tick);
  void ChangeLge();
  // The answer to a poison spread into cell `i`.
  void Poi(int i);
};

// The board's extent: the global positions of the leftmost and topmost cells (V1) and of the
// rightmost and bottommost cells (V2), and half a cell down for an even number of rows (Infer).
void GetPos2(const CellMap<UIBox*>& boxGrids, engine::Vec2& V1, engine::Vec2& V2, engine::Vec2& Infer);
