#pragma once

#include <memory>

#include "board/board_cells.h"
#include "board/board_hud.h"
#include "board/dadad_view.h"
#include "board/move_state.h"

class BoardView;
class GameCoreMgr;
class Boom;
class Fall;
class Move;
class Touch;
class Good;
class NoMove;
class BoomXY;
class LvData;
class Speaker;
class Tools;
class Six;
class Win;

// The board of a level: the collaborators that implement the rules, working on the cells of the
// current level through BoardCells. What the board shows, and how long the showing takes, is its
// view's: the game window's board shows it with UI objects, the headless board shows nothing. The
// table of the level is the truth.
class DadadBase {
 public:
  // The view must outlive the board's collaborators: a board that is its own view derives from it
  // first.
  explicit DadadBase(BoardView& view);
  virtual ~DadadBase();

  virtual bool IsGuide_() const = 0;
  // Lays out the current level afresh and arms the deadlock check.
  virtual void Refresh();
  // Every object goes, nothing of a clear or a settling in progress calls back any more, and no
  // move is in progress.
  virtual void Clear();
  virtual void LoadEnd() = 0;
  // The frame tick: the score's publication, the sixth-dot marks, the level-end bonus, the HUD's
  // clock and the deadlock check.
  void OnUpdate(int tick);

  LvData* LvData_() const;
  // The level is paused: the board's tick stands still, and the level-end bonus waits with it.
  bool Held() const;
  BoardView& View() const { return View_; }
  BoardCells& Cells() { return BoardCells_; }
  const BoardCells& Cells() const { return BoardCells_; }
  // The move in progress: the tool bar arms its tools here.
  MoveState& moveState() { return Move_; }
  const MoveState& moveState() const { return Move_; }

  bool On_ = false;
  // The manager of the level played on this board, or null (a board without a level flow never
  // pauses). Not owned: the manager lives for the run.
  const GameCoreMgr* Level_ = nullptr;

  std::unique_ptr<Boom> BoomMgr_;
  std::unique_ptr<Fall> FallMgr_;
  std::unique_ptr<Move> MoveMgr_;
  std::unique_ptr<Touch> TouchMgr_;
  std::unique_ptr<BoardHud> ModeMgr_;  // the HUD, installed by the window that shows the board
  std::unique_ptr<Good> GoodMgr_;      // the praise banner of a board with a window
  std::unique_ptr<NoMove> NoMoveMgr_;
  std::unique_ptr<BoomXY> BoomXYMgr_;
  std::unique_ptr<Tools> ToolsMgr_;
  std::unique_ptr<Six> SixMgr_;
  std::unique_ptr<Win> Winer_;
  std::unique_ptr<Speaker> SpeakMgr_;  // the path meter of a board with a window

 private:
  BoardView& View_;
  MoveState Move_;
  BoardCells BoardCells_;
};

// The board of the game window: the rules shown with the window's UI objects.
class DadadCenter final : public DadadView, public DadadBase {
 public:
  explicit DadadCenter(toolkit::UiComponent* wnd);
  ~DadadCenter() override;

  bool IsGuide_() const override { return false; }
  void LoadEnd() override;
  void ChangeLge();
  // The answer to a poison spread into cell `i`.
  void Poi(int i);

 private:
  // Scales and places the board to fit the window between the HUD and the tool bar.
  void Fit(const LvData& lv);
};
