#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/game_object.h"

using CallBackIntFloat = std::function<void(int, float)>;

enum class TimerFlags : int {
  InterTimer = 1,  // fires every interval, up to a firing count
  Index = 16,      // ticks with the elapsed time in whole 16-ms steps
  Float = 32,      // ticks with the exact elapsed time
  Share = 64,      // ticks with the elapsed time smoothed to 80-ms steps
};

// One registered callback. Every node of a chain has the head's kind.
class TimerNode {
 public:
  TimerNode(TimerFlags kind, CallBackIntFloat callback) : Kind_(kind), Callback_(std::move(callback)) {}
  virtual ~TimerNode() = default;

  const TimerFlags Kind_;
  const CallBackIntFloat Callback_;  // may be empty
  std::shared_ptr<class Timer> Next_;
};

// A timer of the clock. Holders keep the shared pointer that AddInterTimer returns; the clock
// drops its own when it unlinks the timer.
class Timer final : public TimerNode {
 public:
  Timer(TimerFlags kind, CallBackIntFloat callback, double last, int interval, int limit)
      : TimerNode(kind, std::move(callback)), Last_(last), Interval_(interval), Limit_(limit) {}

  // No further call: the timer is unlinked the next time it falls due.
  void Stop() {
    Limit_ = 0;
    Fired_ = 0;
  }

  double Last_;    // game-time milliseconds when the timer last fired or was accounted
  int Interval_;   // of an interval timer; 0 for the other kinds
  int Limit_;      // how many times an interval timer may fire; -1 without limit
  int Fired_ = 0;  // firings granted so far
  int Total_ = 0;  // 16-ms steps accounted by an Index timer
};

// The clock: once per engine frame it reads game time, advances the wall-clock reading and runs the
// timers. The manager tick runs as the Index timer; board effects run as interval timers.
class TimeMgr final : public engine::Component {
 public:
  static constexpr int TickMs = 16;
  static constexpr int ShareMinSteps = 5;

  ~TimeMgr() override;

  // The clock of the bound run, or null before it wakes.
  static TimeMgr* Inst();
  static int MsTime();  // currentTime truncated; 0 without a clock

  void Awake() override;
  void Update() override;

  // A tick callback of kind Index, Float or Share.
  void AddTimer(TimerFlags kind, CallBackIntFloat callback);
  static std::shared_ptr<Timer> AddInterTimer(CallBackIntFloat callback, int interval, int limit);
  // Puts a stopped interval timer back on the clock with a new interval and limit, keeping its
  // callback: a pooled effect reuses its timer instead of registering a new one.
  static void Relink(const std::shared_ptr<Timer>& timer, int interval, int limit);

  void SyncClock();
  void SetClock(double ms);

  double currentTime = 0;  // game time in milliseconds at the start of this frame
  double msTimestamp = 0;  // wall-clock milliseconds since 1970 (UTC), advanced by game time
  int Seconds = 0;         // msTimestamp in whole seconds

 private:
  int msTime_ = 0;  // currentTime truncated
  void RunIndex(Timer& head, double elapsed);
  void RunInterTimers(Timer& head);
  void RunFloat(Timer& head, double elapsed);
  void RunShare(Timer& head, double elapsed);
  static void CallChain(Timer& head, int tick, float time);

  std::vector<std::shared_ptr<Timer>> Timers_;  // chain heads
  double BaseMs_ = 0;
  double SyncTime_ = 0;
};
