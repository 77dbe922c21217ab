#include "toolkit/tween.h"

#include <algorithm>

#include "engine/run_state.h"

namespace toolkit {
namespace {

// How many running tweens each target has, in an open-addressed table that only grows (to the
// peak number of targets tweened at once): killing the tweens of an object that has none (an
// object disposed, a dot placed after its flight) does not walk every running tween, which made
// a frame of many such calls quadratic in the tweens.
class TargetCounts {
 public:
  void Add(const void* target) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    Slot& s = slots_[Find(target)];
    if (!s.target) s.target = target, ++used_;
    ++s.count;
  }
  void Remove(const void* target) {
    if (slots_.empty()) return;
    size_t i = Find(target);
    if (!slots_[i].target || --slots_[i].count > 0) return;
    // Backward-shift deletion: the slots after it that belong nearer move up, leaving no holes in
    // any probe sequence.
    const size_t mask = slots_.size() - 1;
    for (size_t j = (i + 1) & mask; slots_[j].target; j = (j + 1) & mask) {
      const size_t home = Home(slots_[j].target);
      if (((j - home) & mask) >= ((j - i) & mask)) slots_[i] = slots_[j], i = j;
    }
    slots_[i] = {};
    --used_;
  }
  bool Has(const void* target) const { return !slots_.empty() && slots_[Find(target)].target; }
  void Clear() {
    slots_.clear();
    used_ = 0;
  }

 private:
  struct Slot {
    const void* target = nullptr;
    int count = 0;
  };
  size_t Home(const void* target) const {
    auto h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(target));
    h ^= h >> 17;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 20) & (slots_.size() - 1);
  }
  // The slot of `target`, or the empty slot where it would go.
  size_t Find(const void* target) const {
    const size_t mask = slots_.size() - 1;
    size_t i = Home(target);
    while (slots_[i].target && slots_[i].target != target) i = (i + 1) & mask;
    return i;
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), {});
    for (const Slot& s : old)
      if (s.target) slots_[Find(s.target)] = s;
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

struct Pool {
  std::vector<std::unique_ptr<Tweener>> all;
  std::vector<Tweener*> free;
  std::vector<Tweener*> active;
  TargetCounts targets;  // of the tweens running (active and not killed)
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

Tweener& Tweener::SetTarget(const void* target) {
  if (active_ && !killed_ && target != target_) {
    TargetCounts& counts = ThePool().targets;
    if (target_) counts.Remove(target_);
    if (target) counts.Add(target);
  }
  target_ = target;
  return *this;
}

void Tweener::MarkKilled() {
  killed_ = true;
  if (active_ && target_) ThePool().targets.Remove(target_);
}

void Tweener::Kill(bool complete) {
  if (!active_ || killed_) return;
  MarkKilled();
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
  Pool& p = ThePool();
  if (!p.targets.Has(target)) return;
  // Killing may run callbacks that start tweens: walk by index.
  for (size_t i = 0; i < p.active.size(); ++i)
    if (p.active[i]->target_ == target) p.active[i]->Kill(complete);
}

bool TweenManager::IsTweening(const void* target) {
  return target && ThePool().targets.Has(target);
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
      t->MarkKilled();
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
  p.targets.Clear();
}

}  // namespace toolkit
