/*
 * Loads named effects once per run and plays them through pooled objects. Start builds the graph
 * on first use, shows it and sets a timer that returns the object to the pool, and Reset undoes
 * the start but keeps the graph for the next one. The random stream, the loaded templates and the
 * lines already logged share one per-run state.
 */
#include "frame/particle_effect.h"

#include <map>
#include <optional>
#include <set>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "toolkit/particle_content.h"
#include "toolkit/tween.h"
#include "toolkit/ui_graph.h"
#include "toolkit/ui_root.h"

namespace {

struct EffectState {
  std::optional<engine::Random> random;
  // An empty optional records a file that could not be loaded, so it is not tried again in this
  // run.
  std::map<std::string, std::optional<engine::EffectTemplate>, std::less<>> effects;
  std::set<std::string, std::less<>> reported;
};

EffectState& State() {
  return engine::PerRun<EffectState>();
}

}  // namespace

engine::Random& EffectRandom() {
  EffectState& s = State();
  // Seeded on first use, and with 1 when there is no engine.
  if (!s.random) s.random.emplace(engine::Engine::Exists() ? engine::Engine::Inst().seed() : 1u);
  return *s.random;
}

uint32_t EffectSeed() {
  return static_cast<uint32_t>(EffectRandom().Range(1, 0x7FFFFFFF));
}

void EffectLibrary::ReportOnce(const std::string& line) {
  if (!State().reported.insert(line).second) return;
  if (engine::Engine::Exists()) engine::Engine::Inst().log().Error(line);
}

const engine::EffectTemplate* EffectLibrary::Find(std::string_view resourcePath) {
  auto& effects = State().effects;
  auto found = effects.find(resourcePath);
  if (found == effects.end()) {
    std::string error;
    std::optional<engine::EffectTemplate> loaded;
    if (engine::Engine::Exists())
      loaded = engine::EffectTemplate::Load(engine::Engine::Inst().assets(), resourcePath, error);
    if (!loaded) ReportOnce(error.empty() ? "特效不存在：" + std::string(resourcePath) : error);
    found = effects.emplace(std::string(resourcePath), std::move(loaded)).first;
  }
  // Map nodes do not move, so the pointer stays good while later effects are loaded into the same
  // state.
  return found->second ? &*found->second : nullptr;
}

// ParticleEffect ---------------------------------------------------------------------------------

ParticleEffect::~ParticleEffect() {
  if (Graph_) Graph_->Dispose();
}

bool ParticleEffect::Build() {
  if (Graph_) return true;
  const engine::EffectTemplate* t = EffectLibrary::Find(Asset_);
  if (!t) return false;
  Graph_ = toolkit::UiGraph::Create();
  Graph_->name = Asset_;
  Graph_->SetShape(toolkit::Shape::None);
  Graph_->SetTouchable(false);
  auto content = std::make_shared<toolkit::ParticleContent>(*t, EffectSeed(), false);
  // The raw pointer is taken before the move empties `content`; Graph_ then keeps the object
  // alive.
  Content_ = content.get();
  Graph_->SetContent(std::move(content));
  return true;
}

bool ParticleEffect::Start(engine::Vec2 pos, float scaleX, float scaleY) {
  toolkit::UiRoot* root = toolkit::UiRoot::Inst();
  if (!root || !Build()) {
    // The object is already back in the pool when false is returned, so the caller must not touch
    // it again.
    PoolMgr::Return(this);
    return false;
  }
  root->AddChild(Graph_);
  Graph_->SetXY(pos);
  Graph_->SetScale(scaleX, scaleY);
  Graph_->SetVisible(true);
  Content_->Play();
  Playing_ = true;
  // The timer is tied to this object so that Reset can kill it. Otherwise an effect returned after
  // 10 s of 30 and started again would be cut off by the old timer 20 s later.
  toolkit::TweenManager::DelayedCall(Seconds_).SetTarget(this).OnComplete([this] { PoolMgr::Return(this); });
  return true;
}

void ParticleEffect::Reset() {
  toolkit::TweenManager::Kill(this);
  Playing_ = false;
  // There is no graph when the build failed, and then Content_ is null too.
  if (!Graph_) return;
  Content_->Stop();
  Graph_->RemoveFromParent();
}

void Victory_Left::Spawn(float x, float y, float scaleX, float scaleY) {
  PoolMgr::Get<Victory_Left>()->Start({x, y}, scaleX, scaleY);
}

void Victory_Right::Spawn(float x, float y, float scaleX, float scaleY) {
  PoolMgr::Get<Victory_Right>()->Start({x, y}, scaleX, scaleY);
}
