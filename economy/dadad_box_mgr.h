#pragma once

#include <memory>

#include "engine/random.h"
#include "frame/game_core_mgr.h"

class LvReward;
class StarReward;

// The three meters that pay coins when full: the level chest (5 a won level, full at 100), the
// star chest (a point a star, full at 100) and the piggy bank (20 to 55 coins a finished level, up
// to 800). The adds do not cap; every read caps the stored value and writes it back. It also opens
// the two chest windows.
class DadadBoxMgr final : public GameCoreMgr {
 public:
  static constexpr int LvCap = 100;
  static constexpr int StarCap = 100;
  static constexpr int PigCap = 800;

  DadadBoxMgr();
  ~DadadBoxMgr() override;
  void InitMgr() override;

 private:
  std::unique_ptr<LvReward> LvReward_;
  std::unique_ptr<StarReward> StarReward_;
  // The piggy bank's draws have a generator of their own: the bank fills at the win, in the middle
  // of the board's moves, whose draws must stay as they are (a seeded game replays exactly).
  engine::Random PigDraws_;
};
