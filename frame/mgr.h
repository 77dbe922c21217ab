#pragma once

// Every feature is a manager, created once by the manager registry and initialised in table order.
class IMgr {
 public:
  virtual ~IMgr() = default;
  virtual void InitMgr() = 0;
};

// An object ticked once per frame; `tick` is the time since the previous tick in milliseconds,
// always a multiple of 16 and possibly 0.
class IUpdatable {
 public:
  virtual ~IUpdatable() = default;
  virtual void OnUpdate(int tick) = 0;
};
