#include "toolkit/tween.h"

#include <algorithm>

#include "engine/run_state.h"

namespace toolkit {
namespace {

struct Pool {
  std::vector<std::unique_ptr<Tweener>> all;
  std::vector<Tweener*> free;
  std::vector<Tweener*> active;
};

// The run's tweens.
Pool& ThePool() {
  return engine::PerRun<Pool>();
}

}  // namespace

void Tweener::Start(int count, const float* from, const float* to, float duration) {
  count_ = count;
  for (int i = 0; i < 4; ++i) {
    from_[i] = i < count ? from[i] : 0;
    to_[i] = i < count ? to[i] : 0;
    value_[i] = from_[i];
  }
  duration_ = duration;
  delay_ = 0;
  elapsed_ = 0;
  ease_ = Ease::QuadOut;
  target_ = nullptr;
  onUpdate_ = nullptr;
  onComplete_ = nullptr;
  active_ = true;
  killed_ = false;
}

void Tweener::Apply(float t) {
  const float k = Evaluate(ease_, t);
  for (int i = 0; i < count_; ++i) value_[i] = from_[i] + (to_[i] - from_[i]) * k;
}

void Tweener::Kill(bool complete) {
  if (!active_ || killed_) return;
  killed_ = true;
  if (complete) {
    Apply(1);
    if (onUpdate_) onUpdate_(*this);
    if (auto done = std::move(onComplete_)) done();
  }
}

Tweener& TweenManager::Take() {
  Pool& p = ThePool();
  Tweener* t;
  if (p.free.empty()) {
    p.all.push_back(std::make_unique<Tweener>());
    t = p.all.back().get();
  } else {
    t = p.free.back();
    p.free.pop_back();
  }
  p.active.push_back(t);
  return *t;
}

Tweener& TweenManager::To(float from, float to, float duration) {
  Tweener& t = Take();
  t.Start(1, &from, &to, duration);
  return t;
}

Tweener& TweenManager::To(Vec2 from, Vec2 to, float duration) {
  Tweener& t = Take();
  const float f[2] = {from.x, from.y}, e[2] = {to.x, to.y};
  t.Start(2, f, e, duration);
  return t;
}

Tweener& TweenManager::DelayedCall(float seconds) {
  Tweener& t = Take();
  t.Start(0, nullptr, nullptr, 0);
  t.SetDelay(seconds);
  return t;
}

void TweenManager::Kill(const void* target, bool complete) {
  if (!target) return;
  // Killing may run callbacks that start tweens: walk by index.
  Pool& p = ThePool();
  for (size_t i = 0; i < p.active.size(); ++i)
    if (p.active[i]->target_ == target) p.active[i]->Kill(complete);
}

bool TweenManager::IsTweening(const void* target) {
  for (Tweener* t : ThePool().active)
    if (t->target_ == target && !t->killed_) return true;
  return false;
}

int TweenManager::running() {
  int n = 0;
  for (Tweener* t : ThePool().active) n += !t->killed_;
  return n;
}

void TweenManager::Update(float dt) {
  Pool& p = ThePool();
  const size_t count = p.active.size();  // tweens started by callbacks run from the next frame
  for (size_t i = 0; i < count; ++i) {
    Tweener* t = p.active[i];
    if (t->killed_) continue;
    float step = dt;
    if (t->delay_ > 0) {
      t->delay_ -= dt;
      if (t->delay_ > 0) continue;
      step = -t->delay_;  // the part of this frame after the delay
      t->delay_ = 0;
    }
    t->elapsed_ += step;
    const float progress = t->duration_ > 0 ? std::min(1.0f, t->elapsed_ / t->duration_) : 1.0f;
    t->Apply(progress);
    if (t->onUpdate_) t->onUpdate_(*t);
    if (progress >= 1.0f && !t->killed_) {
      t->killed_ = true;
      if (auto done = std::move(t->onComplete_)) done();
    }
  }
  // Recycle the finished ones, keeping the order of the rest.
  size_t kept = 0;
  for (size_t i = 0; i < p.active.size(); ++i) {
    Tweener* t = p.active[i];
    if (t->killed_) {
      t->active_ = false;
      t->onUpdate_ = nullptr;
      t->onComplete_ = nullptr;
      p.free.push_back(t);
    } else {
      p.active[kept++] = t;
    }
  }
  p.active.resize(kept);
}

void TweenManager::Reset() {
  Pool& p = ThePool();
  p.active.clear();
  p.free.clear();
  p.all.clear();
}

}  // namespace toolkit
