#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "board/board_basics.h"
#include "board/cell_map.h"

class BoardHud;
class BoomXY;
namespace toolkit {
class UiComponent;
class UiObject;
}  // namespace toolkit

// The clearing engine: hits the obstacles of a list of cells, removes the dots, counts what was
// collected and keeps the score (100 points a dot, published once removals pause for 0.2 s).
class Boom {
 public:
  // `blasts` fires the blasts of a path's marked dots; `hud`, the board's HUD slot, shows the score.
  Boom(const BoardBasics& board, BoomXY& blasts, const std::unique_ptr<BoardHud>& hud)
      : Board_(board), BoomXYMgr_(blasts), ModeMgr_(hud) {}
  ~Boom();

  // Clears a released path, then runs `cb`.
  void TouchBoom(const std::vector<int>& crr, std::function<void()> cb);
  // Clears a tool's area, then runs `cb`: the marked dots in it fire their blasts after it.
  void ToolsBoom(const std::vector<int>& crr, std::function<void()> cb);
  void Around(const std::vector<int>& crr, std::function<void()> cb);
  // A row or column blast: melt points for the line, then its cells are cleared.
  void OnlyBoom(const std::vector<int>& crr);
  void RECYCLE_LIST(const std::vector<int>& crr);
  void MARK_CRR(std::vector<int>& crr);
  void RECYCLE(int i, bool cross);
  void BoomBox(int i);
  void CrossBoom(int i);
  void Clear();
  void OnUpdate(int tick);

  int score() const { return Score_; }
  // Removals wait for their score to be published.
  bool publishing() const { return Update_; }

 private:
  void Remove(int i);

  BoardBasics Board_;
  BoomXY& BoomXYMgr_;
  const std::unique_ptr<BoardHud>& ModeMgr_;
  std::function<void()> Cbv_;
  CellMap<int> MARKS;                      // kept from clear to clear: no allocation in play
  std::vector<std::pair<int, int>> TOOL_;  // the marked dots of a tool's area: (cell, mark)
  std::vector<int> List_;                  // the cells of the list being cleared
  bool SOUND_POISON_ = false, SOUND_BOX_ = false, SOUND_CLOUD_ = false;
  int Score_ = 0;  // dots removed since the board was built
  bool Update_ = false;
  double UpdateTime_ = 0;  // the board's time of the last removal
};

// The praise banner after a big move: 7 dots nice, 8 great, 9 excellent, 10 or more amazing.
class Good {
 public:
  explicit Good(toolkit::UiComponent* wnd);
  void Show(int n);
  void ShowGood(int page);

 private:
  toolkit::UiObject* Good_ = nullptr;  // the window's child "_Good"
};
