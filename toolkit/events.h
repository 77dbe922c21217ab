#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "toolkit/geometry.h"

namespace toolkit {

class UiObject;

enum class EventType {
  Click,
  TouchBegin,
  TouchMove,
  TouchEnd,
  Changed,
  DragStart,
  DragMove,
  DragEnd,
  kCount
};

// What a listener learns about an event. Touch events bubble from the object that was touched up
// to the root; `chain` lists every object on that way that listens to the event, in calling order.
struct EventContext {
  EventType type = EventType::Click;
  UiObject* sender = nullptr;     // the object whose listener runs
  UiObject* initiator = nullptr;  // the object the event started at
  Vec2 pos;                       // in root (design) coordinates
  int touchId = 0;
  const std::vector<UiObject*>* chain = nullptr;
  bool stopped = false;
  void StopPropagation() { stopped = true; }
};

using EventCallback = std::function<void(EventContext&)>;

class EventListener {
 public:
  // Returns an id for Remove.
  int Add(EventCallback cb) {
    callbacks_.emplace_back(nextId_, std::move(cb));
    return nextId_++;
  }
  // Replaces every callback by this one.
  void Set(EventCallback cb) {
    callbacks_.clear();
    Add(std::move(cb));
  }
  void Remove(int id) {
    for (size_t i = 0; i < callbacks_.size(); ++i)
      if (callbacks_[i].first == id) {
        callbacks_.erase(callbacks_.begin() + static_cast<long>(i));
        return;
      }
  }
  void Clear() { callbacks_.clear(); }
  bool empty() const { return callbacks_.empty(); }
  void Call(EventContext& ctx) {
    // A callback may add or remove callbacks: call a copy of the list.
    auto callbacks = callbacks_;
    for (auto& [id, cb] : callbacks) {
      cb(ctx);
      if (ctx.stopped) return;
    }
  }

 private:
  std::vector<std::pair<int, EventCallback>> callbacks_;
  int nextId_ = 1;
};

}  // namespace toolkit
