#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/cell_map.h"
#include "board/dadad_types.h"
#include "board/level_text.h"
#include "engine/node_pool.h"
#include "frame/pool.h"

// The values of a level record, all of which start afresh when the record is handed out again:
// a field added here is reset with the others.
struct LvState {
  DADAD_STATUS Mode_ = DADAD_STATUS::SCORE;
  int Lv_ = 0;
  int X_ = 0, Y_ = 0;
  int Min_ = 0;  // 0: a level of moves; otherwise a level of seconds
  int Max_ = 0;  // the moves or seconds the level starts with
  int MaxColor_ = 0;
  int Star1_ = 0, Star2_ = 0, Star3_ = 0;
  int Other_ = 0;             // melt points per ice cell, or bombs to clear
  CellMap<int> Boxs_;         // cell -> BOX_TYPE, every cell of the grid
  CellMap<int> Colors_;       // cell -> colour code, cells that hold a dot or piece
  std::map<int, int> Items_;  // goal key -> amount required
  std::map<int, int> Laves_;  // goal key -> pieces still to be spawned
  std::map<int, int> Booms_;  // cells that got a bomb when the level was loaded
  int BoomCount_ = 0;         // bombs still to be spawned by refills
  std::vector<int> ItemKeys_;
  int CurScore_ = 0;
  int CurStep_ = 0;
  int CurTime_ = 0;
  bool Start_ = false;
  bool IsWin_ = false;
  int StarsCredited_ = 0;  // stars the win has put into the star chest so far
  int NoMoveCount_ = 0;
  bool BegainTouch_ = false;

  bool operator==(const LvState&) const = default;
};

// The level being played: its description from the level text, the live cell table (what lies in
// each cell and the colour of the dot there), what has been collected, the score, the moves or
// seconds left, and the win and fail tests. The board's objects mirror this table; the table is
// the truth. A cell is `row * X_ + col`; an index outside the board has type NONE and colour 0.
//
// The record is pooled: Reset gives it a fresh state (every value of LvState), empties what it has
// collected and stops its timers, so a record handed out again knows nothing of its last level.
class LvData final : public IPoolable, public LvState {
 public:
  void Reset() override;

  // goal key -> amount collected. Its nodes come from a pool of the record's own that keeps them
  // when the record is cleared, so counting what a level collects allocates nothing once earlier
  // levels have grown the pool.
  engine::NodePool ConnectsNodes_;
  std::map<int, int, std::less<int>, engine::NodePoolAllocator<std::pair<const int, int>>> Connects_{
      engine::NodePoolAllocator<std::pair<const int, int>>(&ConnectsNodes_)};

  // Reads level `lv` ("cfg/dadad_levels/<lv>"; above 5000 a level drawn from 1000..4999). On a
  // failure the record is left empty and the error says where.
  bool SetValue(int lv, LevelError& error);
  // Reads a level text (the data marker already removed or not: the text is decoded here).
  bool Read(const std::string& text, LevelError& error);
  // Sets the record up as level `lv` from its text read before: what SetValue does once the file is
  // read, the colours drawn afresh. The record is left empty when the text's goals cannot be met.
  bool Set(int lv, const LevelText& text, LevelError& error);
  // The text of level `lv` exactly as numbered, read and parsed; nullopt with `error` set.
  static std::optional<LevelText> ReadText(int lv, LevelError& error);

  BOX_TYPE GetData(int i, int& color) const;   // the plain colour
  BOX_TYPE GetData_(int i, int& color) const;  // the stored colour, bomb mark included
  bool ContainKeyColor(int i) const;
  void RemoveColor(int i);
  void AddColor(int i, int color);
  void Box(int i, BOX_TYPE type);

  int XY_() const { return X_ * Y_; }
  // The cell `dc` columns and `dr` rows away from `cell`, or -1 off the board: rows never wrap.
  int Neighbour(int cell, int dc, int dr) const {
    const int c = cell % X_ + dc, r = cell / X_ + dr;
    return c < 0 || r < 0 || c >= X_ || r >= Y_ ? -1 : r * X_ + c;
  }
  bool IsStep_() const { return Min_ == 0; }
  int LastTime_() const { return BegainTouch_ ? CurTime_ : Max_; }
  static bool Block(BOX_TYPE type);
  static bool Cross(BOX_TYPE type);
  // The floor layers under a cell of this type: 1 for CLOUD and what covers it, 2 for CLOUD2 and
  // what covers it, 0 elsewhere. A floor level's goal is the sum of them.
  static int FloorLayers(BOX_TYPE type);
  // No cell but holes lies below `i` in its column, on the current level.
  static bool IsLow(int i);
  // The same on this level (which need not be current yet: a level being read draws with it).
  bool LowCell(int i) const;
  int RandomColor(bool initial, int i);
  // The colour of an assisted new dot on a level that does not collect colours alone.
  int EasyColor() const;

  void Start();
  void StartTouch();
  void AddStep(int n) { CurStep_ += n; }
  void AddTime(int t);
  void CollectItem(int key, int count);
  void SetScore(int s);
  int Stars_() const;
  bool Win_();
  // The moves (or, on a timed level, the seconds) are used up: none left, never fewer than none.
  bool UsedUp_() const { return IsStep_() ? CurStep_ <= 0 : CurTime_ <= 0; }
  // Whether the level is used up; a level used up while its board is not `settling` stops and is
  // checked again two seconds later (bought moves or seconds keep it going).
  bool Fail_(bool settling);

 private:
  void FailCheck();  // 2 s after running out: still out, bought more, or won meanwhile
  // Whether the play that `playId` names is still the one under way on this record.
  bool Playing(int playId) const;
  // The record keeps its timers from one use to the next; a reset stops them.
  std::shared_ptr<class Timer> WinTimer_;
  std::shared_ptr<class Timer> FailTimer_;
  int WinPlayId_ = 0;   // the play whose win the win timer announces
  int FailPlayId_ = 0;  // the play that ran out
  bool AddCollects(const std::vector<int>& kinds, const std::vector<int>& counts, bool pairForm,
                   LevelError& error, int line);
  void SetCloud();
  void SetIce();
  void SetBoom();
};

// The holder of the current level of the bound run.
class LoadMgr {
 public:
  static LvData*& LvData_();  // the level being played, or null before the first load; the pool owns it
  // Loads level `lv` as the current one. A level that cannot be read leaves the previous level
  // current, logs an error naming the level and the line, shows a text tip and answers false.
  static bool Load(int lv);
  // The same from the text of level `lv` read before (ReadText): no file is read.
  static bool Load(int lv, const LevelText& text);
  // Counts the plays: every load (a restart loads the level again) and every end of a play (the
  // game window closes), so that a delayed step of a level can tell whether its play goes on.
  static int& LoadId_();
  // The play under way ends (the level is left): what it still had waiting is dropped.
  static void EndPlay() { ++LoadId_(); }
};
