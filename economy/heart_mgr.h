#pragma once

#include <cstdint>
#include <memory>

#include "frame/game_core_mgr.h"
#include "frame/mgr.h"

class DadadHeartWnd;

// Lives: the count, the five-minute regeneration on the device's wall clock (so lives come back
// while the game is closed too) and the unlimited period, all kept in the store.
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

  // The stored values, time stamps in local wall-clock seconds.
  static int HeartCount_();
  static void HeartCount_(int n);
  static int64_t LastTime_();
  static void LastTime_(int64_t t);
  static int64_t UnlimitTime_();
  static void UnlimitTime_(int64_t t);

  // A 32-bit stored stamp and back. Stamps are kept as the bits of an unsigned 32-bit count, so
  // those written before 2038 read as before and later ones (up to 2106) still fit; -1 is the
  // "never set" mark and reads as -1, earlier than any clock.
  static int32_t EncodeStamp(int64_t seconds);
  static int64_t DecodeStamp(int32_t stored);

  static bool Unlimited();
  // Gives back the lives that fell due; the rest of the overdue interval is dropped.
  void Refresh();
  // force: the next life is due a full interval from now; otherwise only when the due time has
  // passed and a life is missing.
  void RestartTime(bool force);

 private:
  std::unique_ptr<DadadHeartWnd> HeartWnd_;
  double Tick_ = -1;  // the wall-clock reading of the previous frame
};
