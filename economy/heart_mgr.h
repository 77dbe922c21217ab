#pragma once

#include <cstdint>
#include <memory>

#include "frame/game_core_mgr.h"
#include "frame/mgr.h"

class DadadHeartWnd;

// Lives: the count, the five-minute regeneration on the device's wall clock (so lives come back
// while the game is closed too) and the unlimited period, all kept in the store. A clock set back
// delays the next life until it passes the due time again, but never lengthens an unlimited period
// (frame/wall_period.h); while the clock is unknown (outside the years 2000 to 2200) no life comes
// back, no period runs and the stored stamps stay as they are.
class HeartMgr final : public GameCoreMgr, public IUpdatable {
 public:
  static constexpr int MaxLifeNum_ = 5;
  static constexpr int Infer_ = 300;           // seconds a life takes to come back
  static constexpr int UnlimitSeconds = 1800;  // one unlimited period
  static constexpr int UnlimitedCount = 9999;  // what GetHeart answers during one

  HeartMgr();
  ~HeartMgr() override;
  void InitMgr() override;
  void OnUpdate(int tick) override;

  // The stored values, time stamps in local wall-clock seconds (64-bit, TimeUtil::ReadStamp).
  static int HeartCount_();
  static void HeartCount_(int n);
  static int64_t LastTime_();
  static void LastTime_(int64_t t);
  static int64_t UnlimitTime_();

  static bool Unlimited();
  // Gives back the lives that fell due; the rest of the overdue interval is dropped.
  void Refresh();
  // force: the next life is due a full interval from now; otherwise only when the due time has
  // passed and a life is missing.
  void RestartTime(bool force);

 private:
  std::unique_ptr<DadadHeartWnd> HeartWnd_;
  double Tick_ = -1;  // the wall-clock reading of the previous frame
  // A restart of the wait asked for while the clock was unknown, made once it is known: -1 none,
  // 0 unforced, 1 forced.
  int PendingRestart_ = -1;
};
