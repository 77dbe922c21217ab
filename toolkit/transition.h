#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/bitmap.h"
#include "toolkit/easing.h"
#include "toolkit/geometry.h"

namespace toolkit {

class UiComponent;
class UiObject;

enum class TransitionProp { XY, X, Y, Scale, Alpha, Rotation, Visible, Color };

// One step of a transition: a property of one child animated over a stretch of the timeline.
struct TransitionItem {
  std::string target;  // a child's name; "" for the owner itself
  TransitionProp prop = TransitionProp::Alpha;
  float time = 0;                            // seconds from the start
  float duration = 0;                        // 0: set at `time`
  std::optional<std::array<float, 4>> from;  // nullopt: the value when the transition starts
  std::array<float, 4> to{};
  bool relative = false;  // positions are offsets from the target's position in the package
  Ease ease = Ease::QuadOut;
};

// A named timeline over a component's children. Plays once, a number of times or in a loop, and
// calls back when it completes.
class Transition {
 public:
  Transition(std::string name, std::vector<TransitionItem> items);

  const std::string& name() const { return name_; }
  // times: how often to play (-1 loops until stopped); delay: seconds before it starts.
  void Play(std::function<void()> onComplete = nullptr, int times = 1, float delay = 0);
  // Stops at once; with setToEnd every item jumps to its end value; with callComplete the
  // completion callback runs.
  void Stop(bool setToEnd = true, bool callComplete = false);
  bool playing() const { return playing_; }
  float totalDuration() const { return total_; }

  // Advances the timeline (from the UI's frame update).
  void Advance(float dt);

 private:
  friend class UiComponent;
  struct Bound {
    UiObject* target = nullptr;
    std::array<float, 4> start{};  // value at play start
    std::array<float, 4> base{};   // position in the package, for relative items
  };
  void Bind();
  void ApplyAt(float t);
  void Apply(size_t i, const std::array<float, 4>& v);
  std::array<float, 4> Read(size_t i) const;

  std::string name_;
  std::vector<TransitionItem> items_;
  std::vector<Bound> bound_;
  UiComponent* owner_ = nullptr;
  std::function<void()> onComplete_;
  float total_ = 0;
  float elapsed_ = 0;
  float delay_ = 0;
  int timesLeft_ = 0;
  bool playing_ = false;
  bool bound_ok_ = false;
};

}  // namespace toolkit

namespace toolkit {
// Advances every playing transition (the UI's frame update) / forgets them all (its UI is gone).
void AdvanceTransitions(float dt);
void ResetTransitions();
}  // namespace toolkit
