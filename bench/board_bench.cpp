// The board: loading and laying out a level; one released path through the clear and the whole
// settle to rest; a headless player drawing random valid paths until a level ends; a move to rest
// on the headless board, the rules without the window; and the deadlock check and the shuffle
// search on the largest board the level format allows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/driver/driver_session.h"
#include "bench/alloc_counter.h"
#include "bench/bench_engine.h"
#include "board/dadad_base.h"
#include "board/dadad_params.h"
#include "board/headless_board.h"
#include "board/lv_data.h"
#include "board/no_move.h"
#include "board/touch.h"
#include "board/ui_box.h"
#include "frame/mgr_root.h"
#include "frame/msg_bus.h"
#include "frame/player_prefs_mgr.h"
#include "frame/time_mgr.h"
#include "level/dadad_event_mgr.h"

namespace {

namespace fs = std::filesystem;

// The board of the current level laid out again and the level started.
void ResetBoard();

// A game past its splash, on the first level's board.
struct BoardGame {
  BoardGame()
      : store(fs::temp_directory_path() / ("pelmora-bench-board-" + std::to_string(getpid()) + ".db")) {
    std::string error;
    session = std::make_unique<DriverSession>(*ParseDriverOptions(PastLessonsOptions(store), error));
    session->Handle("frames 1");
    session->Handle("wait 6");  // the splash, then the first level's goal intro
  }
  ~BoardGame() {
    session.reset();
    std::error_code ec;
    for (const char* s : {"", "-wal", "-shm"}) fs::remove(store.string() + s, ec);
  }
  DadadCenter* Board() {
    for (const auto& m : MgrRoot::Inst()->GameMgrs())
      if (auto* level = dynamic_cast<DadadEventMgr*>(m.get())) return level->SpotWnd()->board();
    return nullptr;
  }
  // A valid path of three or more dots (depth first from each cell), or empty.
  std::vector<int> FindPath() {
    const LvData* lv = LoadMgr::LvData_();
    std::vector<int> best;
    for (int start = 0; start < lv->XY_() && best.size() < 3; ++start) {
      std::vector<int> path{start};
      Extend(path, best);
    }
    return best.size() >= 3 ? best : std::vector<int>{};
  }
  void Extend(std::vector<int>& path, std::vector<int>& best) {
    const LvData* lv = LoadMgr::LvData_();
    int c0 = 0;
    const BOX_TYPE t0 = lv->GetData(path.front(), c0);
    if (!LvData::Cross(t0) || c0 < 1 || c0 > 6) return;
    if (path.size() > best.size()) best = path;
    if (best.size() >= 5) return;
    const int last = path.back();
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) {
        const int col = last % lv->X_ + dc, row = last / lv->X_ + dr;
        if ((dr == 0 && dc == 0) || col < 0 || row < 0 || col >= lv->X_ || row >= lv->Y_) continue;
        const int n = row * lv->X_ + col;
        int c = 0;
        if (std::find(path.begin(), path.end(), n) != path.end() || !LvData::Cross(lv->GetData(n, c)) ||
            c != c0)
          continue;
        path.push_back(n);
        Extend(path, best);
        path.pop_back();
      }
  }
  // Touches along the path as a finger would, a frame between points.
  void Drag(const std::vector<int>& path) {
    DadadCenter* board = Board();
    const LvData* lv = LoadMgr::LvData_();
    engine::Input& input = session->engine().input();
    for (size_t k = 0; k < path.size(); ++k) {
      const toolkit::Vec2 p = board->BoxRoot_->LocalToGlobal(CellPos(path[k] % lv->X_, path[k] / lv->X_));
      input.Touch(k == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Moved, 0, p.x, p.y);
      session->RunFrames(1, 16);
      if (k + 1 == path.size()) input.Touch(engine::TouchPhase::Ended, 0, p.x, p.y);
    }
  }

  fs::path store;
  std::unique_ptr<DriverSession> session;
};

DadadCenter* CurrentBoard() {
  for (const auto& m : MgrRoot::Inst()->GameMgrs())
    if (auto* level = dynamic_cast<DadadEventMgr*>(m.get())) return level->SpotWnd()->board();
  return nullptr;
}

// The open board settles.
bool Falling() {
  const DadadCenter* board = CurrentBoard();
  return board && board->moveState().FALLING_;
}

void ResetBoard() {
  CurrentBoard()->Refresh();
  LoadMgr::LvData_()->Start();
}

void BM_LoadAndLayOutLevel(benchmark::State& state) {
  BoardGame game;
  DadadCenter* board = game.Board();
  for (auto _ : state) {
    LoadMgr::Load(static_cast<int>(state.range(0)));
    board->Refresh();
  }
}
BENCHMARK(BM_LoadAndLayOutLevel)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// One released path, from the release through the clear to the board at rest: frames until quiet
// and the heap allocations of those frames (the drawing of the path happens outside the count).
void BM_ClearAndSettle(benchmark::State& state) {
  BoardGame game;
  auto restart = [] {
    LoadMgr::Load(1);
    ResetBoard();
  };
  for (int i = 0; i < 20; ++i) {  // the pools grow to their peak
    std::vector<int> path = game.FindPath();
    if (path.empty() || LoadMgr::LvData_()->IsWin_ || !LoadMgr::LvData_()->Start_)
      restart();
    else
      game.Drag(path);
    while (Falling()) game.session->RunFrames(1, 16);
  }
  int64_t frames = 0, moves = 0, made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<int> path = game.FindPath();
    if (path.empty() || LoadMgr::LvData_()->IsWin_ || !LoadMgr::LvData_()->Start_) {
      restart();
      state.ResumeTiming();
      continue;
    }
    game.Drag(path);
    state.ResumeTiming();
    const int64_t before = gHeapAllocations.load();
    while (Falling()) {
      game.session->RunFrames(1, 16);
      ++frames;
    }
    made += gHeapAllocations.load() - before;
    ++moves;
  }
  state.counters["frames_to_rest"] = moves ? static_cast<double>(frames) / static_cast<double>(moves) : 0;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(made) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_ClearAndSettle)->Unit(benchmark::kMillisecond);

// Frames of settling only: between the release of a path and the rest of the board. The moves
// that start each settle happen outside the timing and the allocation count.
void BM_SettleFrame(benchmark::State& state) {
  BoardGame game;
  auto next = [&] {
    std::vector<int> path = game.FindPath();
    if (path.empty() || LoadMgr::LvData_()->IsWin_ || !LoadMgr::LvData_()->Start_) {
      LoadMgr::Load(1);
      game.Board()->Refresh();
      LoadMgr::LvData_()->Start();
      path = game.FindPath();
    }
    game.Drag(path);
  };
  for (int i = 0; i < 20; ++i) {  // the pools grow to their peak
    next();
    while (Falling()) game.session->RunFrames(1, 16);
  }
  int64_t frames = 0, made = 0;
  for (auto _ : state) {
    if (!Falling()) {
      state.PauseTiming();
      next();
      state.ResumeTiming();
    }
    const int64_t before = gHeapAllocations.load();
    game.session->RunFrames(1, 16);
    made += gHeapAllocations.load() - before;
    ++frames;
  }
  state.counters["allocs"] = frames ? static_cast<double>(made) / static_cast<double>(frames) : 0;
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_SettleFrame)->Unit(benchmark::kMicrosecond);

void BM_HeadlessPlayer(benchmark::State& state) {
  BoardGame game;
  int64_t moves = 0;
  for (auto _ : state) {
    // The level's own road: the window of the last win goes, the level is opened, its goal intro
    // plays, then it starts.
    state.PauseTiming();
    game.session->Handle("key back");
    game.session->Handle("wait 1");
    DadadParams::CurLevel_(static_cast<int>(state.range(0)));
    game.session->Handle("send OpenDadadWnd");
    game.session->Handle("wait 5");
    state.ResumeTiming();
    while (LoadMgr::LvData_()->Start_ && !LoadMgr::LvData_()->IsWin_) {
      std::vector<int> path = game.FindPath();
      if (path.empty()) break;  // no move left: the reshuffle would take over here
      const int before = LoadMgr::LvData_()->CurStep_;
      game.Drag(path);
      while (Falling()) game.session->RunFrames(1, 16);
      game.session->RunFrames(2, 16);
      if (LoadMgr::LvData_()->CurStep_ == before) break;  // the board took no path: nothing more to time
      ++moves;
    }
  }
  state.counters["moves_per_second"] =
      benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessPlayer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A path on the current level from the first dot at or after `cursor` that has a neighbour of its
// colour with another one beyond: three dots, lengthened to five where the colour goes on. The
// cursor moves on, so that the moves spread over the board. No allocation once `path` has grown.
bool NextPath(const LvData& lv, int& cursor, std::vector<int>& path) {
  auto joins = [&lv](int cell, int colour) {
    int c = 0;
    return cell >= 0 && LvData::Cross(lv.GetData(cell, c)) && c == colour;
  };
  auto unused = [&path](int cell) { return std::find(path.begin(), path.end(), cell) == path.end(); };
  // The first neighbour of the path's last dot that can join it, or -1.
  auto step = [&](int colour) {
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc)
        if (const int n = lv.Neighbour(path.back(), dc, dr); joins(n, colour) && unused(n)) return n;
    return -1;
  };
  for (int k = 0; k < lv.XY_(); ++k) {
    const int start = (cursor + k) % lv.XY_();
    int colour = 0;
    lv.GetData(start, colour);
    if (colour < 1 || colour > 6 || !joins(start, colour)) continue;
    path.assign(1, start);
    for (int n; path.size() < 5 && (n = step(colour)) >= 0;) path.push_back(n);
    if (path.size() < 3) continue;
    cursor = start + 1;
    return true;
  }
  return false;
}

// One move to rest on the headless board of a 9 x 9 level of five colours with a few obstacles:
// the path drawn and released, the clear, every wave of the settling, the poison, the score and
// the deadlock check (with its reshuffle when one is due). The choice of the path is not timed.
void BM_HeadlessMoveToRest(benchmark::State& state) {
  const fs::path assets = fs::temp_directory_path() / ("pelmora-bench-rules-" + std::to_string(getpid()));
  fs::create_directories(assets / "cfg" / "dadad_levels");
  {
    std::ofstream level(assets / "cfg" / "dadad_levels" / "1.txt");
    level << "mode 0\nsize 9/9\nlimit 0/30\ncolor x 5\nstar 0/0/2000000000\nother 3\n";
    for (int row = 0; row < 9; ++row)
      for (int col = 0; col < 9; ++col) {
        const bool box = row == 4 && (col == 2 || col == 6), poison = row == 6 && col == 4;
        level << (box ? "15" : poison ? "18" : "10") << (col == 8 ? "\n" : " ");
      }
  }
  BenchEngine host(assets);
  host.eng().mainObject().AddComponent<PlayerPrefsMgr>();
  host.eng().mainObject().AddComponent<TimeMgr>();
  MsgBus bus;
  HeadlessBoard board;
  auto restart = [&] {
    LoadMgr::Load(1);
    board.Refresh();
    LoadMgr::LvData_()->Start();
  };
  restart();
  std::vector<int> path;
  path.reserve(9);
  int cursor = 0;
  auto next = [&] {
    // The poison spreads over the board in time: a board it has overgrown starts again.
    while (LoadMgr::LvData_()->Colors_.size() < 40 || !NextPath(*LoadMgr::LvData_(), cursor, path)) restart();
  };
  for (int i = 0; i < 200; ++i) {  // the buffers grow to their peak
    next();
    board.Play(path);
  }
  bus.OnUpdate(16);
  int64_t moves = 0;
  {
    AllocCounter allocs(state);
    for (auto _ : state) {
      state.PauseTiming();
      next();
      state.ResumeTiming();
      board.Play(path);
      ++moves;
    }
  }
  state.counters["moves_per_second"] =
      benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  std::error_code ec;
  fs::remove_all(assets, ec);
}
BENCHMARK(BM_HeadlessMoveToRest)->Unit(benchmark::kMicrosecond);

// The largest board the level format allows (316 x 316 cells, the most below 100000), on the
// headless board, with its dots coloured by `colour(row, col)` (0: a box and no dot).
struct LargestBoard {
  static constexpr int kSide = 316;
  template <class Colour>
  explicit LargestBoard(Colour colour)
      : assets(fs::temp_directory_path() / ("pelmora-bench-largest-" + std::to_string(getpid()))) {
    fs::create_directories(assets / "cfg" / "dadad_levels");
    {
      std::ofstream level(assets / "cfg" / "dadad_levels" / "1.txt");
      level << "mode 0\nsize " << kSide << "/" << kSide
            << "\nlimit 0/30\ncolor x 6\nstar 0/0/2000000000\nother 3\n";
      for (int row = 0; row < kSide; ++row)
        for (int col = 0; col < kSide; ++col) {
          const int c = colour(row, col);
          level << (c ? "10," : "14,") << c << (col + 1 == kSide ? "\n" : " ");
        }
    }
    host = std::make_unique<BenchEngine>(assets);
    host->eng().mainObject().AddComponent<PlayerPrefsMgr>();
    host->eng().mainObject().AddComponent<TimeMgr>();
    bus = std::make_unique<MsgBus>();
    board = std::make_unique<HeadlessBoard>();
    LoadMgr::Load(1);
    board->Refresh();
    LoadMgr::LvData_()->Start();
    start = LoadMgr::LvData_()->Colors_;
  }
  ~LargestBoard() {
    board.reset();
    bus.reset();
    host.reset();
    std::error_code ec;
    fs::remove_all(assets, ec);
  }
  // The dots take their first colours again, and whatever the check left waiting is done.
  void Restore() {
    board->Settle();
    LoadMgr::LvData_()->Colors_ = start;
  }

  fs::path assets;
  std::unique_ptr<BenchEngine> host;
  std::unique_ptr<MsgBus> bus;
  std::unique_ptr<HeadlessBoard> board;
  CellMap<int> start;
};

// Four colours laid out so that no two touching dots share one: no dot has a partner anywhere.
int Apart(int row, int col) {
  return 1 + (row % 2) * 2 + col % 2;
}

// The deadlock check on a board whose only move is at its very end: the group search visits every
// dot (each its own group of one) before it finds the move.
void BM_DeadlockCheckLargestBoard(benchmark::State& state) {
  constexpr int last = LargestBoard::kSide - 1;
  LargestBoard big([](int row, int col) { return row == last && col >= last - 2 ? 5 : Apart(row, col); });
  NoMove& check = big.board->noMove();
  check.NoMoveC();  // the buffers grow to their size
  {
    AllocCounter allocs(state);
    for (auto _ : state) check.NoMoveC();
  }
  state.counters["cells"] = LargestBoard::kSide * LargestBoard::kSide;
}
BENCHMARK(BM_DeadlockCheckLargestBoard)->Unit(benchmark::kMillisecond);

// The shuffle search on a board without a move: the scan of every dot, the test that a shuffle can
// help, the shuffle of every colour and the scan that finds the move it made. The colours are put
// back between checks, outside the timing.
void BM_ShuffleSearchLargestBoard(benchmark::State& state) {
  LargestBoard big(Apart);
  NoMove& check = big.board->noMove();
  check.NoMoveC();
  big.Restore();
  int64_t shuffles = 0, checks = 0;
  {
    AllocCounter allocs(state);
    for (auto _ : state) {
      check.NoMoveC();
      shuffles += check.lastShuffles();
      ++checks;
      state.PauseTiming();
      big.Restore();
      state.ResumeTiming();
    }
  }
  state.counters["shuffles_per_check"] =
      checks ? static_cast<double>(shuffles) / static_cast<double>(checks) : 0;
}
BENCHMARK(BM_ShuffleSearchLargestBoard)->Unit(benchmark::kMillisecond);

// The check on a board whose dots boxes keep apart: no shuffle can help, and the level is lost
// without one.
void BM_DeadlockCheckLargestBoardThatCannotMove(benchmark::State& state) {
  LargestBoard big([](int row, int col) { return row % 2 == 0 && col % 2 == 0 ? 1 + (row + col) % 3 : 0; });
  NoMove& check = big.board->noMove();
  check.NoMoveC();
  {
    AllocCounter allocs(state);
    for (auto _ : state) check.NoMoveC();
  }
}
BENCHMARK(BM_DeadlockCheckLargestBoardThatCannotMove)->Unit(benchmark::kMillisecond);

}  // namespace
