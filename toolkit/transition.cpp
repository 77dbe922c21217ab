/*
 * Plays timelines of property changes on a component's children. Play resolves the targets,
 * records where each item starts and puts the transition on a list held per run.
 * AdvanceTransitions then moves the listed transitions forward once per update, and ApplyAt turns
 * elapsed time into property values. A transition leaves the list when its last round ends or Stop
 * is called, before its completion callback runs, so that callback can start it again.
 */
#include "toolkit/transition.h"

#include <algorithm>

#include "engine/run_state.h"
#include "toolkit/ui_component.h"

namespace toolkit {
namespace {

// The transitions playing now, advanced by the UI's frame update, and the copy that one update
// walks.
struct PlayingTransitions {
  // Plain pointers, not owned. Play stops the transition before adding it, so a restart does not
  // list it twice.
  std::vector<Transition*> playing;
  std::vector<Transition*> walked;
};

std::vector<Transition*>& Playing() {
  return engine::PerRun<PlayingTransitions>().playing;
}

// How many of the four floats ApplyAt interpolates for a property; the rest stay zero.
int Arity(TransitionProp p) {
  switch (p) {
    case TransitionProp::XY:
    case TransitionProp::Scale:
      return 2;
    case TransitionProp::Color:
      return 3;
    default:
      return 1;
  }
}

}  // namespace

// total_ is the latest item end: items at 0 + 0.5 and 0.3 + 0.4 seconds give 0.7.
Transition::Transition(std::string name, std::vector<TransitionItem> items)
    : name_(std::move(name)), items_(std::move(items)), bound_(items_.size()) {
  for (const TransitionItem& it : items_) total_ = std::max(total_, it.time + it.duration);
}

// Runs once, on the first Play with an owner, so base keeps the position the target had then,
// however far later plays move it. A name without a child leaves a null target, which Play and
// ApplyAt skip.
void Transition::Bind() {
  if (bound_ok_ || !owner_) return;
  bound_ok_ = true;
  for (size_t i = 0; i < items_.size(); ++i) {
    UiObject* target = items_[i].target.empty() ? owner_ : owner_->GetChild(items_[i].target);
    bound_[i].target = target;
    if (target) bound_[i].base = {target->x(), target->y(), 0, 0};
  }
}

// Needs a non-null target. The layout matches what Apply expects; a single value, y included, sits
// in element 0.
std::array<float, 4> Transition::Read(size_t i) const {
  const UiObject* t = bound_[i].target;
  switch (items_[i].prop) {
    case TransitionProp::XY:
      return {t->x(), t->y(), 0, 0};
    case TransitionProp::X:
      return {t->x(), 0, 0, 0};
    case TransitionProp::Y:
      return {t->y(), 0, 0, 0};
    case TransitionProp::Scale:
      return {t->scale().x, t->scale().y, 0, 0};
    case TransitionProp::Alpha:
      return {t->alpha(), 0, 0, 0};
    case TransitionProp::Rotation:
      return {t->rotation(), 0, 0, 0};
    case TransitionProp::Visible:
      return {t->visible() ? 1.0f : 0.0f, 0, 0, 0};
    case TransitionProp::Color: {
      const Color c = t->color().value_or(Color{});
      return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), 0};
    }
  }
  return {};
}

void Transition::Apply(size_t i, const std::array<float, 4>& v) {
  UiObject* t = bound_[i].target;
  const TransitionItem& item = items_[i];
  // Absolute items get a zero base, so the same additions serve both kinds.
  const float bx = item.relative ? bound_[i].base[0] : 0, by = item.relative ? bound_[i].base[1] : 0;
  switch (item.prop) {
    case TransitionProp::XY:
      t->SetXY(bx + v[0], by + v[1]);
      break;
    case TransitionProp::X:
      // The other coordinate is passed through, so separate X and Y items can move one target
      // together.
      t->SetXY(bx + v[0], t->y());
      break;
    case TransitionProp::Y:
      t->SetXY(t->x(), (item.relative ? bound_[i].base[1] : 0) + v[0]);
      break;
    case TransitionProp::Scale:
      t->SetScale(v[0], v[1]);
      break;
    case TransitionProp::Alpha:
      t->SetAlpha(v[0]);
      break;
    case TransitionProp::Rotation:
      t->SetRotation(v[0]);
      break;
    case TransitionProp::Visible:
      t->SetVisible(v[0] > 0.5f);
      break;
    case TransitionProp::Color:
      // Clamped before the cast because an ease may overshoot, and converting a float outside the
      // byte's range is undefined. Alpha is set to 255.
      t->SetColor({static_cast<uint8_t>(std::clamp(v[0], 0.0f, 255.0f)),
                   static_cast<uint8_t>(std::clamp(v[1], 0.0f, 255.0f)),
                   static_cast<uint8_t>(std::clamp(v[2], 0.0f, 255.0f)), 255});
      break;
  }
}

void Transition::ApplyAt(float time) {
  for (size_t i = 0; i < items_.size(); ++i) {
    const TransitionItem& item = items_[i];
    // An item whose time has not come leaves its target untouched.
    if (!bound_[i].target || time < item.time) continue;
    const std::array<float, 4>& from = item.from ? *item.from : bound_[i].start;
    if (item.duration <= 0 || item.prop == TransitionProp::Visible) {
      Apply(i, item.to);
      continue;
    }
    // Progress stops at 1, so a finished item keeps writing its end value. An item at 0.5 lasting
    // 2 seconds has progress 0.25 at time 1.
    const float k = Evaluate(item.ease, std::min(1.0f, (time - item.time) / item.duration));
    std::array<float, 4> v{};
    for (int c = 0; c < Arity(item.prop); ++c) v[c] = from[c] + (item.to[c] - from[c]) * k;
    Apply(i, v);
  }
}

void Transition::Play(std::function<void()> onComplete, int times, float delay) {
  // Ends a play in progress without jumping to the end or calling its callback.
  Stop(false, false);
  Bind();
  for (size_t i = 0; i < items_.size(); ++i)
    if (bound_[i].target) {
      bound_[i].start = Read(i);
      if (items_[i].relative) {
        // A relative item without a start value starts from where the target stands now.
        bound_[i].start[0] -= bound_[i].base[0];
        if (items_[i].prop == TransitionProp::XY) bound_[i].start[1] -= bound_[i].base[1];
        // For Y, element 0 holds y but has just lost the base x, so it is computed afresh.
        if (items_[i].prop == TransitionProp::Y)
          bound_[i].start[0] = bound_[i].target->y() - bound_[i].base[1];
      }
    }
  onComplete_ = std::move(onComplete);
  timesLeft_ = times == 0 ? 1 : times;
  elapsed_ = 0;
  delay_ = delay;
  playing_ = true;
  // Items that start at once take their first value now, before the first frame is drawn.
  if (delay_ <= 0) ApplyAt(0);
  Playing().push_back(this);
}

void Transition::Stop(bool setToEnd, bool callComplete) {
  if (!playing_) return;
  playing_ = false;
  auto& playing = Playing();
  playing.erase(std::remove(playing.begin(), playing.end(), this), playing.end());
  // A time beyond the last end brings timed items to progress 1.
  if (setToEnd) ApplyAt(total_ + 1);
  // Moved to a local first, so a callback that calls Play can set a new onComplete_ without
  // destroying the function being run.
  auto done = std::move(onComplete_);
  onComplete_ = nullptr;
  if (callComplete && done) done();
}

void Transition::Advance(float dt) {
  if (!playing_) return;
  if (delay_ > 0) {
    delay_ -= dt;
    if (delay_ > 0) return;
    // Time left over after the delay counts towards the timeline: 0.3 of delay and a dt of 0.5
    // leave 0.2.
    dt = -delay_;
    delay_ = 0;
  }
  elapsed_ += dt;
  ApplyAt(std::min(elapsed_, total_));
  if (elapsed_ < total_) return;
  // Negative counts loop without being decremented. With 2, the first end leaves 1 and replays,
  // the second leaves 0 and finishes. Later rounds reuse the recorded start values and do not
  // repeat the delay.
  if (timesLeft_ < 0 || --timesLeft_ > 0) {
    elapsed_ = 0;  // the next round
    return;
  }
  playing_ = false;
  auto& playing = Playing();
  playing.erase(std::remove(playing.begin(), playing.end(), this), playing.end());
  if (auto done = std::move(onComplete_)) done();
}

void AdvanceTransitions(float dt) {
  // A completion callback may start or stop transitions: walk a copy.
  std::vector<Transition*>& now = engine::PerRun<PlayingTransitions>().walked;
  now = Playing();
  // The search skips transitions stopped earlier in this walk, comparing pointers before any is
  // dereferenced. Ones newly started by a callback are not in the copy and wait for the next
  // update.
  for (Transition* t : now)
    if (std::find(Playing().begin(), Playing().end(), t) != Playing().end()) t->Advance(dt);
}

void ResetTransitions() {
  // Dereferences no transition and runs no completion callback.
  Playing().clear();
}

}  // namespace toolkit
