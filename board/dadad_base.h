#pragma once

#include <memory>

#include "board/board_basics.h"
#include "board/board_cells.h"
#include "board/board_hud.h"
#include "board/boom.h"
#include "board/boom_xy.h"
#include "board/dadad_view.h"
#include "board/fall.h"
#include "board/move_state.h"
#include "board/no_move.h"
#include "board/six.h"
#include "board/tools.h"
#include "board/touch.h"
#include "board/win.h"

class GameCoreMgr;
class LvData;
class Speaker;

// The board of a level: the collaborators that implement the rules, working on the cells of the
// current level through BoardCells. What the board shows, and how long the showing takes, is its
// view's: the game window's board shows it with UI objects, the headless board shows nothing. The
// table of the level is the truth.
//
// The board owns its parts and the move in progress, and hands each part what it works with and
// the other parts it calls; the parts never reach the board. The board's owners reach the parts
// through the board's operations, and see them through its read-only views.
class DadadBase {
 public:
  // The view must outlive the board's collaborators: a board that is its own view derives from it
  // first. `guide` for the how-to-play board.
  DadadBase(BoardView& view, bool guide);
  virtual ~DadadBase();

  bool IsGuide_() const { return Guide_; }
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
  // The board is built and live.
  bool On() const { return On_; }
  // The move in progress: the tool bar arms its tools here.
  MoveState& moveState() { return Move_; }
  const MoveState& moveState() const { return Move_; }

  // The manager of the level played on this board, or null (a board without a level flow never
  // pauses). Not owned: the manager lives for the run.
  void SetLevel(const GameCoreMgr* level) { Level_ = level; }
  // The HUD, installed by the window that shows the board.
  void SetHud(std::unique_ptr<BoardHud> hud) { ModeMgr_ = std::move(hud); }

  // A marked sixth dot was cleared at the global point `at` (the answer to DadadSix).
  void SixPlay(engine::Vec2 at) { SixMgr_.SixPlay(at); }
  // The level was won (the answer to DadadWin): the level-end bonus starts.
  void LevelWon() { Winer_.Winer(); }

  // What the parts report, for the board's owners and tests.
  const Boom& boomMgr() const { return BoomMgr_; }
  const NoMove& noMoveMgr() const { return NoMoveMgr_; }
  const Six& sixMgr() const { return SixMgr_; }
  const Tools& toolsMgr() const { return ToolsMgr_; }
  const Win& winer() const { return Winer_; }

 protected:
  // The parts a board of its own kind drives: its input, its demonstration, its checks.
  Touch& touch() { return TouchMgr_; }
  Boom& boom() { return BoomMgr_; }
  Fall& fall() { return FallMgr_; }
  Six& six() { return SixMgr_; }
  Tools& tools() { return ToolsMgr_; }
  NoMove& noMove() { return NoMoveMgr_; }
  BoardHud* hud() const { return ModeMgr_.get(); }
  Speaker* speaker() const { return SpeakMgr_.get(); }
  Good* good() const { return GoodMgr_.get(); }
  // The path meter and the praise banner of a board with a window.
  void SetWindowParts(std::unique_ptr<Speaker> meter, std::unique_ptr<Good> praise);

 private:
  BoardView& View_;
  const bool Guide_;
  bool On_ = false;
  MoveState Move_;
  BoardCells BoardCells_;
  const BoardBasics Basics_;
  const GameCoreMgr* Level_ = nullptr;

  // The slots of the window's parts, empty on a board without a window.
  std::unique_ptr<BoardHud> ModeMgr_;  // the HUD
  std::unique_ptr<Speaker> SpeakMgr_;  // the path meter
  std::unique_ptr<Good> GoodMgr_;      // the praise banner

  // The collaborators, each built with the parts it calls. The blasts call the tools, which are
  // built after them (the tools clear with the clearing engine, which fires the blasts): the
  // blasts keep the reference and use it only once the board is built.
  Move MoveMgr_;
  NoMove NoMoveMgr_;
  Six SixMgr_;
  BoomXY BoomXYMgr_;
  Boom BoomMgr_;
  Fall FallMgr_;
  Tools ToolsMgr_;
  Touch TouchMgr_;
  Win Winer_;
};

// The board of the game window: the rules shown with the window's UI objects.
class DadadCenter final : public DadadView, public DadadBase {
 public:
  explicit DadadCenter(toolkit::UiComponent* wnd);
  ~DadadCenter() override;

  void LoadEnd() override;
  void ChangeLge();
  // The answer to a poison spread into cell `i`.
  void Poi(int i);
  // The praise banner on page `page` (the answer to DadadGood).
  void ShowGood(int page);
  // The deadlock check's search, for the hint.
  NoMove& noMove() { return DadadBase::noMove(); }

 private:
  // Scales and places the board to fit the window between the HUD and the tool bar.
  void Fit(const LvData& lv);
};
