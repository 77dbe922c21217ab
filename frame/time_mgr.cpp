/*
 * Keeps the run's game clock and drives its timers. Update reads engine time, derives the wall
 * clock from the last sync, and then visits the chain heads, one for each timer kind in use.
 * Index, Float and Share followers run on their head's time account, while each interval timer
 * keeps its own. Awake must come before AddInterTimer and Relink, which use the bound clock
 * without a null check.
 */
#include "frame/time_mgr.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/engine.h"

TimeMgr::~TimeMgr() {
  // The slot is cleared only while it holds this clock, so a newer one that has taken it over
  // stays bound.
  if (Inst() == this) engine::InstanceOf<TimeMgr>() = nullptr;
}

TimeMgr* TimeMgr::Inst() {
  return engine::FindInstanceOf<TimeMgr>();
}

int TimeMgr::MsTime() {
  TimeMgr* clock = Inst();
  return clock ? clock->msTime_ : 0;
}

void TimeMgr::Awake() {
  engine::InstanceOf<TimeMgr>() = this;
  Timers_.clear();
  engine::Engine& e = engine::Engine::Inst();
  e.targetFrameRate = e.info().screenRefreshRate;
  // Set before the first timer is added, because a new timer takes currentTime as its starting
  // point.
  currentTime = e.timeMs();
  SyncClock();
  // The head of the interval chain never fires: every real interval timer follows it.
  AddInterTimer(nullptr, INT_MAX, 1);
}

// The timer joins the end of its kind's chain or starts that chain. A follower's own Last_ is not
// read, so its first call gets the head's elapsed time, which can begin before the follower was
// added.
void TimeMgr::AddTimer(TimerFlags kind, CallBackIntFloat callback) {
  auto timer = std::make_shared<Timer>(kind, std::move(callback), currentTime, 0, -1);
  for (auto& head : Timers_) {
    if (head->Kind_ != kind) continue;
    Timer* last = head.get();
    while (last->Next_) last = last->Next_.get();
    last->Next_ = std::move(timer);
    return;
  }
  Timers_.push_back(std::move(timer));
}

std::shared_ptr<Timer> TimeMgr::AddInterTimer(CallBackIntFloat callback, int interval, int limit) {
  TimeMgr& clock = *Inst();
  auto timer = std::make_shared<Timer>(TimerFlags::InterTimer, std::move(callback), clock.currentTime,
                                       interval, limit);
  for (auto& head : clock.Timers_) {
    if (head->Kind_ != TimerFlags::InterTimer) continue;
    Timer* last = head.get();
    while (last->Next_) last = last->Next_.get();
    last->Next_ = timer;
    return timer;
  }
  clock.Timers_.push_back(timer);
  return timer;
}

void TimeMgr::Relink(const std::shared_ptr<Timer>& timer, int interval, int limit) {
  TimeMgr& clock = *Inst();
  timer->Last_ = clock.currentTime;
  timer->Interval_ = interval;
  timer->Limit_ = limit;
  timer->Fired_ = 0;
  for (auto& head : clock.Timers_) {
    if (head->Kind_ != TimerFlags::InterTimer) continue;
    Timer* last = head.get();
    // The whole chain is searched before appending: adding a timer that is still linked would cut
    // off the ones behind it.
    while (last->Next_) {
      if (last->Next_ == timer) {
        // Still linked (stopped but not yet due): it fires again from now on.
        return;
      }
      last = last->Next_.get();
    }
    // Unlinking leaves the timer's old Next_ in place; if kept, it could lead back into the chain
    // and close a loop.
    timer->Next_ = nullptr;
    last->Next_ = timer;
    return;
  }
}

void TimeMgr::SyncClock() {
  SetClock(static_cast<double>(engine::Engine::Inst().clock().UtcNowMs()));
}

// Base and engine time are taken together: with a base of 1,000,000 set at engine time 500, an
// Update at 2,500 gives msTimestamp 1,002,000 and Seconds 1002.
void TimeMgr::SetClock(double ms) {
  BaseMs_ = std::round(ms);
  SyncTime_ = engine::Engine::Inst().timeMs();
}

void TimeMgr::Update() {
  currentTime = engine::Engine::Inst().timeMs();
  msTimestamp = BaseMs_ + (currentTime - SyncTime_);
  msTime_ = static_cast<int>(currentTime);
  // Past 2038 whole seconds no longer fit an int: they stay at its largest value.
  Seconds = static_cast<int>(std::clamp(std::trunc(msTimestamp * 0.001), double{INT_MIN}, double{INT_MAX}));

  // Entries appended by a callback are first visited in the next frame.
  const size_t count = Timers_.size();
  for (size_t i = 0; i < count; ++i) {
    // This refers to the timer itself, not to its slot in the vector, so it survives a callback
    // that adds a head and makes the vector reallocate.
    Timer& head = *Timers_[i];
    const double elapsed = currentTime - head.Last_;
    switch (head.Kind_) {
      case TimerFlags::Index:
        RunIndex(head, elapsed);
        break;
      case TimerFlags::InterTimer:
        RunInterTimers(head);
        break;
      case TimerFlags::Float:
        RunFloat(head, elapsed);
        break;
      case TimerFlags::Share:
        RunShare(head, elapsed);
        break;
    }
  }
}

// Next_ is read after the callback returns, so a timer that a callback appends to this chain is
// called in the same pass.
void TimeMgr::CallChain(Timer& head, int tick, float time) {
  for (Timer* t = &head; t; t = t->Next_.get())
    if (t->Callback_) t->Callback_(tick, time);
}

// Only whole steps are accounted, and the rest waits in Last_: 40 ms gives 2 steps, a tick of 32,
// and 8 ms carried over. Below 16 ms the callbacks still run, with a tick of 0.
void TimeMgr::RunIndex(Timer& head, double elapsed) {
  const int steps = static_cast<int>(elapsed / TickMs);
  head.Total_ += steps;
  head.Last_ += steps * TickMs;
  CallChain(head, steps * TickMs, 0);
}

void TimeMgr::RunInterTimers(Timer& head) {
  Timer* prev = &head;
  while (Timer* t = prev->Next_.get()) {
    if (currentTime - t->Last_ < t->Interval_) {
      prev = t;
      continue;
    }
    // Advancing by the interval rather than to the current time lets a late timer catch up, one
    // firing a frame: with an interval of 100 and 250 ms elapsed, it fires in this frame and again
    // in the next.
    t->Last_ += t->Interval_;
    if (!t->Callback_) {  // a follower without a callback is never unlinked
      prev = t;
      continue;
    }
    // A limit of 2 allows two calls, and the timer is unlinked the third time it falls due. Stop
    // sets the limit to 0 and so leaves by the same path.
    if (t->Limit_ == -1 || t->Fired_++ < t->Limit_) {
      // Keep the timer alive through its own callback, which may drop the holder's pointer.
      std::shared_ptr<Timer> keep = prev->Next_;
      t->Callback_(0, static_cast<float>(currentTime));
      prev = t;
    } else {
      // prev stays where it is, so the loop next looks at the timer that has moved up.
      prev->Next_ = t->Next_;
    }
  }
}

void TimeMgr::RunFloat(Timer& head, double elapsed) {
  head.Last_ = currentTime;
  CallChain(head, 0, static_cast<float>(elapsed));
}

// From 6 to 300 steps, the callbacks get 80 ms a frame and the rest stays owed: of 200 ms, 120
// carry over. Shorter or longer spans are passed on whole and leave nothing owed.
void TimeMgr::RunShare(Timer& head, double elapsed) {
  const int steps = static_cast<int>(elapsed / TickMs);
  if (steps > 300 || steps <= ShareMinSteps) {
    head.Last_ = currentTime;
    CallChain(head, 0, static_cast<float>(elapsed));
  } else {
    head.Last_ += 80;
    CallChain(head, 0, 80);
  }
}
