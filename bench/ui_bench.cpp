// The UI's frame: tweens, transitions and drawing into the offscreen surface of the board screen,
// of a screen with several open windows, and of a virtual list of 5000 rows scrolling.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/driver/driver_session.h"
#include "bench/alloc_counter.h"
#include "bench/bench_engine.h"
#include "platform/offscreen.h"
#include "platform/sdl_image_decoder.h"
#include "platform/sdl_text_engine.h"
#include "toolkit/ui_list.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_services.h"
#include "ui/wnd_base.h"

namespace {

namespace fs = std::filesystem;

// Another copy of the stop window: several windows stand open at once.
class CopyWnd final : public WndBase {
 public:
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "StopWnd"; }
};

// Times one frame of the whole UI drawn offscreen at 720 x 1280, after a warm-up that decodes every
// bitmap, lays out every text and grows every buffer to its size.
void DrawFrames(benchmark::State& state) {
  toolkit::UiRoot& root = *toolkit::UiRoot::Inst();
  Offscreen screen(720, 1280);
  for (int i = 0; i < 3; ++i) {
    root.Update(0.016f);
    screen.Render(root, 1);
  }
  AllocCounter allocs(state);
  for (auto _ : state) {
    root.Update(0.016f);
    screen.Render(root, 1);
  }
}

// Times the frames of the screen the driver shows six seconds after its start on a new store, run
// with `options` (given the store's path).
void DrawScreenAfterStart(benchmark::State& state, const char* name,
                          std::vector<std::string> (*options)(const fs::path& store)) {
  const fs::path store = fs::temp_directory_path() /
                         ("pelmora-bench-" + std::string(name) + "-" + std::to_string(getpid()) + ".db");
  std::string error;
  {
    DriverSession session(std::move(*ParseDriverOptions(options(store), error)));
    session.Handle("frames 1");
    session.Handle("wait 6");
    DrawFrames(state);
  }
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(store.string() + suffix, ec);
}

// One frame of the board screen of the first level (where the first launch goes), at rest: the
// lessons passed, the goal intro over.
void BM_BoardScreenFrame(benchmark::State& state) {
  DrawScreenAfterStart(state, "screen", PastLessonsOptions);
}
BENCHMARK(BM_BoardScreenFrame)->Unit(benchmark::kMillisecond);

// One frame of the first launch's screen: the how-to-play window over the board of the first
// level, as the browser build shows it once the consent question is answered (the figures of
// tools/web/figures.js time the same screen in the page).
void BM_FirstLaunchScreenFrame(benchmark::State& state) {
  DrawScreenAfterStart(state, "first", [](const fs::path& store) {
    return std::vector<std::string>{"--store", store.string()};
  });
}
BENCHMARK(BM_FirstLaunchScreenFrame)->Unit(benchmark::kMillisecond);

void BM_UiFrameWithWindows(benchmark::State& state) {
  const fs::path store = fs::temp_directory_path() / ("pelmora-bench-ui-" + std::to_string(getpid()) + ".db");
  std::string error;
  // Over the board of the first level, its lessons passed and its goal intro over.
  auto options = ParseDriverOptions(PastLessonsOptions(store), error);
  {
    DriverSession session(std::move(*options));
    session.Handle("frames 1");
    session.Handle("wait 6");
    session.Handle("send OpenStopWnd");
    CopyWnd second, third;
    second.Open();
    third.Open();
    session.Handle("send TextTip \"广告没有准备好,请保证网络通畅\"");
    session.Handle("wait 1");
    DrawFrames(state);
  }
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(store.string() + suffix, ec);
}
BENCHMARK(BM_UiFrameWithWindows)->Unit(benchmark::kMillisecond);

void BM_VirtualListScroll(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("pelmora-bench-list-" + std::to_string(getpid()));
  fs::create_directories(dir / "UI" / "Rows");
  std::ofstream(dir / "UI" / "Rows" / "package.json") << R"({"name": "Rows"})";
  std::ofstream(dir / "UI" / "Rows" / "Row.json") << R"({"kind": "label", "size": [700, 100], "children": [
    {"type": "graph", "name": "bg", "w": 700, "h": 96, "radius": 20, "fill": ["#FFF6E5", "#E9D8B8"]},
    {"type": "text", "name": "title", "x": 30, "y": 30, "w": 600, "h": 40, "size": 32, "color": "#3B2A60"}]})";
  BenchEngine host(dir);
  SdlTextEngine text;
  toolkit::UiServices::Get().text = &text;
  toolkit::Stage* stage = host.eng().CreateObject("Stage").AddComponent<toolkit::Stage>();
  stage->root().SetContentScale(1, 720, 1280);
  toolkit::UiPackage::AddPackage("UI/Rows");
  auto list = toolkit::UiList::Create();
  list->defaultItem = "ui://Rows/Row";
  list->SetSize(700, 1200);
  list->itemRenderer = [](int i, toolkit::UiObject* item) { item->SetText(std::to_string(i % 100)); };
  list->SetVirtual();
  list->SetNumItems(5000);
  stage->root().AddChild(list);
  Offscreen screen(720, 1280);
  float pos = 0;
  auto step = [&] {
    pos += 37;
    if (pos > list->maxScroll()) pos = 0;
    list->SetScrollPos(pos);
    stage->root().Update(0.016f);
    screen.Render(stage->root(), 1);
  };
  for (int i = 0; i < 400; ++i) step();  // every row text of the cycle (100 of them) laid out once
  {
    AllocCounter allocs(state);
    for (auto _ : state) step();
  }
  state.counters["alive_items"] = list->aliveCount();
  toolkit::UiServices::Get().text = nullptr;
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_VirtualListScroll)->Unit(benchmark::kMicrosecond);

}  // namespace
