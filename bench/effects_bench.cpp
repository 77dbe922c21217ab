// Effects: 2000 live particles advanced and drawn offscreen; and five row- or column-long bursts
// of effects at once, again and again, over the game's board, with their heap allocations once the
// pools are warm.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/driver/driver_session.h"
#include "bench/alloc_counter.h"
#include "bench/bench_engine.h"
#include "board/board_effects.h"
#include "board/dadad_params.h"
#include "board/tool_effects.h"
#include "frame/msg_bus.h"
#include "platform/offscreen.h"
#include "toolkit/particle_content.h"
#include "toolkit/ui_graph.h"
#include "toolkit/ui_root.h"

namespace {

namespace fs = std::filesystem;

void BM_Particles2000(benchmark::State& state) {
  BenchEngine host;
  toolkit::Stage* stage = host.eng().CreateObject("Stage").AddComponent<toolkit::Stage>();
  toolkit::UiRoot& root = stage->root();
  root.SetContentScale(1, 720, 1280);
  // Two thousand particles that live for the whole run, drifting, turning and fading slowly.
  engine::ParticleTemplate t;
  t.rate = 0;
  t.burst = 2000;
  t.maxParticles = 2000;
  t.lifeMin = t.lifeMax = 3600;
  t.speedMin = 5;
  t.speedMax = 40;
  t.emitWidth = 600;
  t.emitHeight = 1000;
  t.sizeStart = 18;
  t.sizeEnd = 12;
  t.spinMin = -90;
  t.spinMax = 90;
  t.shape = engine::ParticleShape::Star;
  t.colorStart = {1, 0.9f, 0.5f, 1};
  t.colorEnd = {1, 0.5f, 0.2f, 0.5f};
  engine::EffectTemplate effect;
  effect.emitters.push_back(t);
  auto graph = toolkit::UiGraph::Create();
  graph->SetShape(toolkit::Shape::None);
  graph->SetXY(360, 640);
  auto content = std::make_shared<toolkit::ParticleContent>(effect, 1);
  toolkit::ParticleContent* particles = content.get();
  graph->SetContent(std::move(content));
  root.AddChild(graph);
  Offscreen screen(720, 1280);
  for (int i = 0; i < 3; ++i) {
    root.Update(0.016f);
    screen.Render(root, 1);
  }
  const bool draw = state.range(0) != 0;
  {
    AllocCounter allocs(state);
    for (auto _ : state) {
      root.Update(0.016f);
      if (draw) screen.Render(root, 1);
    }
  }
  state.counters["particles"] = particles->liveParticles();
}
// Argument 1: updated and drawn; 0: updated only (the particle system's own share).
BENCHMARK(BM_Particles2000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The game on the first level's board; every half second five lines of a 9 x 9 board (three rows
// and two columns) burst at once, dot by dot in their colours, with a blast line on each, debris on
// every third cell and a bomb in the middle. About five such volleys play at a time.
void BM_FiveLineBurstsAtOnce(benchmark::State& state) {
  const fs::path store = fs::temp_directory_path() / ("pelmora-bench-fx-" + std::to_string(getpid()) + ".db");
  std::string error;
  {
    DriverSession session(*ParseDriverOptions({"--store", store.string()}, error));
    session.Handle("frames 1");
    session.Handle("wait 2.5");
    toolkit::UiRoot& root = *toolkit::UiRoot::Inst();
    Offscreen screen(720, 1280);
    int frame = 0;
    auto volley = [] {
      const engine::Vec2 corner{0, 360};
      for (int line = 0; line < 5; ++line) {
        const bool row = line < 3;
        const int fixed = row ? line * 4 : 1 + (line - 3) * 6;
        for (int k = 0; k < 9; ++k) {
          const int col = row ? k : fixed, r = row ? fixed : k;
          const engine::Vec2 pos =
              corner + engine::Vec2{45.0f + 80 * static_cast<float>(col), 80.0f * static_cast<float>(r)};
          DadadParams::BallSys(1 + (col + r) % 6, pos);
          if (k % 3 == 0) BoxDebris::PlayDebris(k % 2 ? BOX_TYPE::BOX : BOX_TYPE::CLOUD, pos);
        }
        PoolMgr::Get<UIXY>()->Play(corner + engine::Vec2{360, 80.0f * static_cast<float>(fixed)}, row ? 0 : 1,
                                   1, BlastSpan{360, 360, 360, 360}, nullptr);
      }
      Bom::Get(corner + engine::Vec2{360, 320}, 100);
    };
    const bool bursts = state.range(0) != 0;
    auto step = [&] {
      if (bursts && frame++ % 30 == 0) volley();
      // The frame's managers' tick starts with the bus giving the last frame's results back.
      MsgBus::Inst()->OnUpdate(16);
      root.Update(0.016f);
      screen.Render(root, 1);
    };
    // Warm: every pool, tween and buffer at its peak.
    for (int i = 0; i < 400; ++i) step();
    {
      AllocCounter allocs(state);
      for (auto _ : state) step();
    }
    int graphs = 0, particles = 0;
    for (const auto& c : root.children())
      if (auto* g = dynamic_cast<toolkit::UiGraph*>(c.get())) {
        ++graphs;
        if (auto* p = dynamic_cast<toolkit::ParticleContent*>(g->content())) particles += p->liveParticles();
      }
    state.counters["effects"] = graphs;
    state.counters["particles"] = particles;
  }
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(store.string() + suffix, ec);
}
// Argument 1: the bursts over the board; 0: the board alone, for comparison.
BENCHMARK(BM_FiveLineBurstsAtOnce)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
