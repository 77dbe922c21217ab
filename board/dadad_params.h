#pragma once

#include <map>
#include <string>
#include <vector>

#include "board/cell_map.h"
#include "engine/vec2.h"

class BoardCells;
class LvData;
struct MoveState;

// Everything about the puzzle that outlives one board: the player's progress and tools, stars and
// best scores per level, the easy assistance, the board constants and run flags, and board-wide
// helpers. Persistent values live in the cached store; the rest is process memory.
class DadadParams {
 public:
  static constexpr int Width_ = 90;  // the side of a cell in UI units
  static constexpr int BOOM_KEY_ = 999;
  static constexpr int ICE_KEY_ = 100000;
  static int ICE_KEY(int i) { return i + 13 * ICE_KEY_; }

  // The easy assistance of the current load (the move in progress is each board's own, MoveState).
  static bool EAZY_();
  // Every load of the bound run has the easy assistance on, whatever the failures (the bot's
  // assisted player).
  static bool& ForceEazy_();

  // Persistent progress and stock: each reads or writes its store key on every call.
  static int CurLevel_();
  static void CurLevel_(int lv);
  static int MaxLevel_();
  static void MaxLevel_(int lv);
  static int ChuiziCount_();
  static void ChuiziCount_(int n);
  static int BoomCount_();
  static void BoomCount_(int n);
  static int LightCount_();
  static void LightCount_(int n);
  static int AddStepCount_();
  static void AddStepCount_(int n);
  static int AddTimeCount_();
  static void AddTimeCount_(int n);
  static int UseChuizi_();
  static void UseChuizi_(int n);
  static int UseLight_();
  static void UseLight_(int n);
  static int UseBoom_();
  static void UseBoom_(int n);

  // The best score of a level: raised to `score` when that is higher; the best is returned.
  static int MaxScore_(int lv, int score);
  // The stored best score of a level, 0 when it has none.
  static int BestScore(int lv);
  // The result of a level won, recorded by the level itself as it is won, whatever window or
  // button follows: level `lv`'s best score and stars are raised to `score` and `stars`, and the
  // level after the current one becomes current and unlocked. Written to the store at once.
  static void RecordWin(int lv, int score, int stars);
  // The level-end bonus scores on after the win: the best score and stars follow it (raised
  // only; the store's regular flush writes them).
  static void RecordScore(int lv, int score, int stars);
  static int GetStar(int level);
  // Records `star` when the level has none or fewer, rewriting the stored table.
  static void SetStar(int level, int star);
  static void SetFail(int lv, bool failed);
  static int FailCount(int lv);
  // The easy assistance of this load: after three failures in a row, one load in five is easy.
  static void RestEezy(int lv);

  // The board of `move` is not settling, and the current level is running, not won, and has moves
  // (or seconds) left: a level that has run out takes no further path while its fail check is on
  // its way.
  static bool CanTouch_(const MoveState& move);

  // A colour among 1..min(maxColor, 6) that is no key of `items`; -1 when there is none.
  static int RandomColor(int maxColor, const std::map<int, int>& items);
  // A cell that can take a blast mark: a dot of plain colour on a NORMAL, CLOUD or CLOUD2 cell
  // without a mark yet and without one on its way; -1 when there is none. `color` is not read.
  static int RandoBall(const BoardCells& cells, int color);
  // The burst of a removed dot of colour 1..6 at `pos` (root coordinates); other colours show none.
  static void BallSys(int color, engine::Vec2 pos);
  // The poison spread at the end of a settling: one neighbouring dot of some poison cell turns
  // into poison, through the board's cells, and DadadPOI tells the board which.
  static void Poison(BoardCells& cells);
  // The same on the current level without a board.
  static void Poison();

 private:
  struct RunValues;
  static RunValues& Run();
  static void LoadStars();
};
