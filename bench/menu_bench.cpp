// The home screen: a frame of the game while the level map scrolls from one end to the other, and
// opening the menu, built from its package and shown again.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/driver/driver_session.h"
#include "bench/alloc_counter.h"
#include "economy/menu_mgr.h"
#include "economy/menu_wnd.h"
#include "frame/mgr_root.h"
#include "frame/msg_sender.h"

namespace {

namespace fs = std::filesystem;

// A game on its second start, on the menu (today's sign-in done, so the calendar stays shut).
struct HomeGame {
  HomeGame() : store(fs::temp_directory_path() / ("pelmora-bench-menu-" + std::to_string(getpid()) + ".db")) {
    std::string error;
    session = std::make_unique<DriverSession>(*ParseDriverOptions(
        {"--store", store.string(), "--pref", "_ONCE_LOAD=int:1", "--pref", "_SignDay=int:1", "--pref",
         "_SignDate=int:20260101", "--pref", "_DADAD_LEVEL=int:8", "--pref", "_DADAD_MAX_LEVEL=int:1500"},
        error));
    session->Handle("frames 1");
    session->Handle("wait 3");
  }
  ~HomeGame() {
    session.reset();
    std::error_code ec;
    for (const char* s : {"", "-wal", "-shm"}) fs::remove(store.string() + s, ec);
  }
  MenuMgr* Mgr() {
    for (const auto& m : MgrRoot::Inst()->GameMgrs())
      if (auto* menu = dynamic_cast<MenuMgr*>(m.get())) return menu;
    return nullptr;
  }
  fs::path store;
  std::unique_ptr<DriverSession> session;
};

// One game frame a step, the map 60 units further each frame, from the top of the map to its end
// and round again. The game's other managers run as well (their background: the advert reload
// once a minute).
void BM_MenuMapScrollFrame(benchmark::State& state) {
  HomeGame game;
  MenuWnd* menu = game.Mgr()->menu();
  toolkit::UiList* list = menu->List_;
  float pos = 0;
  int mostAlive = 0;
  auto step = [&] {
    pos += 60;
    if (pos > list->maxScroll()) pos = 0;
    list->SetScrollPos(pos);
    game.session->RunFrames(1, 16);
    mostAlive = std::max(mostAlive, list->aliveCount());
  };
  // Warm up over the whole map once: every level number laid out, every pool at its peak.
  const int wholeMap = static_cast<int>(list->maxScroll() / 60) + 2;
  for (int i = 0; i < wholeMap; ++i) step();
  {
    AllocCounter allocs(state);
    for (auto _ : state) step();
  }
  state.counters["alive_rows_max"] = mostAlive;
  state.counters["map_frames"] = wholeMap;
}
// Two passes over the map after the warm-up pass: about three minutes of game time, short of the
// four minutes without a touch after which the phone dims and the stop window opens.
BENCHMARK(BM_MenuMapScrollFrame)->Unit(benchmark::kMicrosecond)->Iterations(8000);

// The same frames without scrolling: what the rest of the game costs meanwhile.
void BM_MenuStillFrame(benchmark::State& state) {
  HomeGame game;
  for (int i = 0; i < 400; ++i) game.session->RunFrames(1, 16);  // past the menu's first tweens
  AllocCounter allocs(state);
  for (auto _ : state) game.session->RunFrames(1, 16);
}
BENCHMARK(BM_MenuStillFrame)->Unit(benchmark::kMicrosecond)->Iterations(8000);

// Opening the menu from the closed state: the view built from its package, the map laid out on
// the current level, the meters read.
void BM_MenuOpenFirstBuild(benchmark::State& state) {
  HomeGame game;
  MenuWnd* menu = game.Mgr()->menu();
  for (auto _ : state) {
    state.PauseTiming();
    // Leave the menu for the level and come back to the closed menu.
    menu->Close();
    game.session->RunFrames(2, 16);
    MsgSender::SendNil(MsgID::DadadClose);
    game.session->RunFrames(30, 16);
    state.ResumeTiming();
    menu->Open();
  }
}
BENCHMARK(BM_MenuOpenFirstBuild)->Unit(benchmark::kMillisecond);

// Showing the menu again while it stands open behind another screen (hidden).
void BM_MenuReShow(benchmark::State& state) {
  HomeGame game;
  MenuWnd* menu = game.Mgr()->menu();
  {
    AllocCounter allocs(state);
    for (auto _ : state) {
      state.PauseTiming();
      menu->Hide();
      game.session->RunFrames(1, 16);
      state.ResumeTiming();
      menu->Open();
    }
  }
}
BENCHMARK(BM_MenuReShow)->Unit(benchmark::kMicrosecond);

}  // namespace
