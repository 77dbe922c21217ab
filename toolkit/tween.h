#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/easing.h"
#include "toolkit/geometry.h"

namespace toolkit {

// One running tween of up to four values. Tweeners are pooled: a reference stays valid until the
// tween completes or is killed, and must not be kept beyond that.
class Tweener {
 public:
  Tweener& SetEase(Ease ease) {
    ease_ = ease;
    return *this;
  }
  Tweener& SetDelay(float seconds) {
    delay_ = seconds;
    return *this;
  }
  // The object the tween animates; Tween::Kill(target) ends every tween of it.
  Tweener& SetTarget(const void* target);
  Tweener& OnUpdate(std::function<void(const Tweener&)> cb) {
    onUpdate_ = std::move(cb);
    return *this;
  }
  Tweener& OnComplete(std::function<void()> cb) {
    onComplete_ = std::move(cb);
    return *this;
  }
  // Ends the tween; with `complete` it jumps to the end value and calls back first.
  void Kill(bool complete = false);

  float value(int i = 0) const { return value_[i]; }
  Vec2 vec2() const { return {value_[0], value_[1]}; }
  const void* target() const { return target_; }

 private:
  friend class TweenManager;
  void Start(int count, const float* from, const float* to, float duration);
  void Apply(float t);
  // The tween is over: it no longer counts among its target's running tweens.
  void MarkKilled();

  float from_[4]{}, to_[4]{}, value_[4]{};
  int count_ = 0;
  float duration_ = 0, delay_ = 0, elapsed_ = 0;
  Ease ease_ = Ease::QuadOut;
  const void* target_ = nullptr;
  std::function<void(const Tweener&)> onUpdate_;
  std::function<void()> onComplete_;
  bool active_ = false;
  bool killed_ = false;
};

// Runs every tween from the UI's frame update; tweeners come from a pool that only grows to the
// peak number of tweens running at once.
class TweenManager {
 public:
  static Tweener& To(float from, float to, float duration);
  static Tweener& To(Vec2 from, Vec2 to, float duration);
  static Tweener& DelayedCall(float seconds);
  static void Kill(const void* target, bool complete = false);
  static bool IsTweening(const void* target);

  static void Update(float dt);
  static int running();
  // Drops every tween of the run (its UI is gone).
  static void Reset();

 private:
  static Tweener& Take();
};

}  // namespace toolkit
