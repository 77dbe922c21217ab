/*
 * Runs one engine inside the bound game run: it registers itself there, keeps the scene's objects
 * and passes frames, messages and app events on to them. Entry points that call into components
 * bind the run first, so that Inst() works inside their handlers. Only the queue of posted
 * messages is guarded by a mutex; the rest of the state has no lock and belongs to one thread.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <stdexcept>

namespace engine {
Engine::Engine(EngineSetup setup)
    : log_(setup.log ? std::move(setup.log) : std::make_unique<Log>()),
      clock_(std::move(setup.clock)),
      store_(std::move(setup.store)),
      assets_(std::move(setup.assets)),
      audio_(setup.audio ? std::move(setup.audio) : MakeSilentAudio()),
      seed_(setup.seed),
      random_(setup.seed),
      info_(std::move(setup.info)) {
  // run_ was set by its member initializer before this body, from the run bound at that moment.
  if (!run_) throw std::logic_error("an engine starts inside a bound game run");
  if (run_->engine) throw std::logic_error("only one engine runs in a game run");
  if (!clock_ || !store_ || !assets_)
    throw std::invalid_argument("an engine needs a clock, a store and assets");
  run_->engine = this;
  // mainObject() returns the front element, so this object must stay first.
  objects_.push_back(std::make_unique<GameObject>("main"));
}

Engine::~Engine() {
  // Components may reach the engine and their run's state while they are destroyed.
  RunState::Scope bind(*run_);
  objects_.clear();
  run_->engine = nullptr;
}

Engine& Engine::Inst() {
  RunState* run = RunState::Current();
  assert(run && run->engine && "no engine is running in the bound run");
  return *run->engine;
}

bool Engine::Exists() {
  RunState* run = RunState::Current();
  return run && run->engine;
}

GameObject& Engine::CreateObject(std::string name) {
  objects_.push_back(std::make_unique<GameObject>(std::move(name)));
  return *objects_.back();
}

GameObject* Engine::FindObject(std::string_view name) {
  for (auto& o : objects_)
    if (o->name() == name) return o.get();
  return nullptr;
}

void Engine::PostMessage(std::string object, std::string method, std::string arg) {
  std::lock_guard lock(postedMutex_);
  posted_.push_back({std::move(object), std::move(method), std::move(arg)});
}

void Engine::DeliverMessages() {
  RunState::Scope bind(*run_);
  {
    std::lock_guard lock(postedMutex_);
    if (posted_.empty()) return;
    // Swapping under the lock lets handlers run without it, so one may call PostMessage without
    // deadlock; its message waits for the next delivery.
    delivering_.swap(posted_);
  }
  // A message whose object does not exist is dropped; among equal names the first created gets it.
  for (const Posted& p : delivering_)
    if (GameObject* target = FindObject(p.object)) target->SendMessage(p.method, p.arg);
  delivering_.clear();
}

void Engine::Frame(double dtSeconds) {
  RunState::Scope bind(*run_);
  // A frame never lasts longer than kMaxFrameSeconds, so that the game's millisecond counts stay
  // in range; NaN and negative durations count as none.
  const int64_t dtUs = dtSeconds > 0 ? std::llround(std::min(dtSeconds, kMaxFrameSeconds) * 1e6) : 0;
  // Counted before the pause test, as real time runs on while paused.
  realUs_ += dtUs;
  if (paused_) return;  // a paused app runs no frames
  deltaUs_ = dtUs;
  timeUs_ += dtUs;
  unscaledUs_ += dtUs;
  ++frameCount_;
  input_.BeginFrame();
  DeliverMessages();
  // Walks by index, since Update may create objects and reallocate the vector; new ones are
  // updated in this same frame.
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->Update();
  input_.EndFrame();
}

void Engine::SetFocus(bool hasFocus) {
  RunState::Scope bind(*run_);
  hasFocus_ = hasFocus;
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->NotifyFocus(hasFocus);
}

void Engine::SetPaused(bool paused) {
  if (paused_ == paused) return;
  RunState::Scope bind(*run_);
  // Set before the notices, so a component that asks paused() sees the new state.
  paused_ = paused;
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->NotifyPause(paused);
}

void Engine::Quit() {
  RunState::Scope bind(*run_);
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->NotifyQuit();
}

}  // namespace engine
