#pragma once

#include <memory>

#include "board/dadad_types.h"
#include "frame/pool.h"
#include "toolkit/transition.h"
#include "toolkit/ui_component.h"

class BoardCells;

// The cell object: the floor, box, ice or poison look of one cell ("_UIGrid"). Pooled: the UI
// component is made on first use and kept.
class UIBox : public IPoolable {
 public:
  ~UIBox() override;
  static UIBox* Get(int i, toolkit::UiComponent* layer);
  void Place(int i, toolkit::UiComponent* layer);
  virtual void SetValue(int type);
  void ShowBackground(bool on);
  void PlayPoison();
  // The centre of the object in root coordinates: where effects and flights start and end.
  engine::Vec2 GlobalPos() const;
  void Reset() override;

  std::shared_ptr<toolkit::UiComponent> Grid_;
  toolkit::Controller* Ctrl_ = nullptr;
  toolkit::UiObject* Arrow_ = nullptr;
  toolkit::UiObject* Background_ = nullptr;
  toolkit::Transition* PoiTran_ = nullptr;
  bool Active_ = false;
  int Index_ = 0, Col_ = 0, Row_ = 0;
  int Value_ = 0;
  int Type_ = 0;
  engine::Vec2 Pos_;

 protected:
  // The package component of this kind of object.
  virtual const char* ComponentName() const { return "_UIGrid"; }
  virtual void Build();
  void EnsureBuilt();
};

// The dot object ("_UIItemGrid").
class UIColor final : public UIBox {
 public:
  static UIColor* Get(int i, toolkit::UiComponent* layer);
  void SetValue(int value) override;
  void SetIce(int left, bool animate);
  void ShowBombSteps();
  void SetTouching(bool on);
  void SetSixMark(bool on);
  // Gives the dot a blast mark (1 row, 2 column, 0 either at random): the board's cells keep it
  // and show it on the dot.
  void SetBlast(int kind);
  // The look of a blast mark the board gave this dot.
  void ShowBlast(int kind);
  // Takes cell `cell`, at once or by a 0.5 s tween; a dot no longer on the board goes back to the
  // pool instead.
  void MoveTo(int cell, bool animate);
  // The reshuffle: after 0.5 s the dot flies to `centre` in 0.5 s, takes its cell's colour in the
  // level and flies back.
  void ShuffleTween(engine::Vec2 centre);
  void Reset() override;

  toolkit::Transition* Fall_ = nullptr;
  toolkit::Transition* Touching_ = nullptr;
  toolkit::Transition* BigTran_ = nullptr;
  toolkit::UiComponent* Ice_ = nullptr;
  toolkit::UiObject* IceTex_ = nullptr;
  toolkit::Transition* IceTran_ = nullptr;
  toolkit::UiComponent* Boom_ = nullptr;
  toolkit::Controller* BoomCtrl_ = nullptr;
  toolkit::UiObject* Select_ = nullptr;
  toolkit::UiComponent* SixBoom_ = nullptr;
  toolkit::Controller* SixCtrl_ = nullptr;
  toolkit::Controller* SixColorCtrl_ = nullptr;
  toolkit::UiObject* Icon_ = nullptr;
  bool IsBoom_ = false;
  int IceShown_ = -1;
  bool SixMark_ = false;  // shown; the board's cells keep the marks
  int Blast_ = 0;
  BoardCells* Cells_ = nullptr;  // the cells of the board that placed the dot

 protected:
  const char* ComponentName() const override { return "_UIItemGrid"; }
  void Build() override;
};

// The path connector of a cell ("_UISelect").
class UISelect final : public IPoolable {
 public:
  ~UISelect() override;
  static UISelect* Get(int i, toolkit::UiComponent* layer);
  void Place(int i, toolkit::UiComponent* layer);
  void Show(bool on, int color, PATH dir);
  void Reset() override;

  std::shared_ptr<toolkit::UiComponent> Select_;
  toolkit::Controller* ColorCtrl_ = nullptr;
  toolkit::Controller* StatusCtrl_ = nullptr;
  int Index_ = 0, Col_ = 0, Row_ = 0;
  engine::Vec2 Pos_;
};

// A cell's position in the board's layers: cells are centred on (col * 90, row * 90).
engine::Vec2 CellPos(int col, int row);
