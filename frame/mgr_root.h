#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "frame/mgr.h"
#include "frame/msg_handler.h"

using MgrFactory = std::function<std::unique_ptr<IMgr>()>;

// The managers of the game in creation order: the first stage is built at start (the bus first),
// the second when the splash sends InitMgrCtrl.
struct ManagerTable {
  std::vector<MgrFactory> core;
  std::vector<MgrFactory> game;
};

template <class M>
MgrFactory MakeMgr() {
  return [] { return std::unique_ptr<IMgr>(new M()); };
}

// The manager registry. It creates each stage's managers in table order (each handler set joins
// the bus while it is constructed), then calls InitMgr on each in order, and ticks them every frame:
// the first stage before the second.
class MgrRoot final : public MsgHandlerBase {
 public:
  explicit MgrRoot(ManagerTable table);
  ~MgrRoot() override;

  // InitMgrCtrl: builds and initialises the second stage.
  IMsgResult* Init(IMsg* msg);
  // The per-frame tick from the clock; `time` is not read.
  void Tick(int tick, float time);

  static void InitMgrs(const std::vector<std::unique_ptr<IMgr>>& mgrs);
  static void UpdateMgrs(const std::vector<IUpdatable*>& mgrs, int tick);

  const std::vector<std::unique_ptr<IMgr>>& CoreMgrs() const { return CoreMgrs_; }
  const std::vector<std::unique_ptr<IMgr>>& GameMgrs() const { return GameMgrs_; }
  bool secondStageBuilt() const { return secondStageBuilt_; }
  // The first manager of type M of either stage, or null.
  template <class M>
  M* Find() const {
    for (const auto* stage : {&CoreMgrs_, &GameMgrs_})
      for (const auto& m : *stage)
        if (auto* found = dynamic_cast<M*>(m.get())) return found;
    return nullptr;
  }

  // The registry of the running game, or null.
  static MgrRoot* Inst();

 protected:
  void RegisterToBus() override {}  // the bus does not exist yet when the registry is built

 private:
  void CreateCoreMgrs();
  static std::vector<IUpdatable*> Ticked(const std::vector<std::unique_ptr<IMgr>>& mgrs);

  ManagerTable table_;
  std::vector<std::unique_ptr<IMgr>> CoreMgrs_;
  std::vector<std::unique_ptr<IMgr>> GameMgrs_;  // empty until the second stage runs
  std::vector<IUpdatable*> tickedCore_;
  std::vector<IUpdatable*> tickedGame_;
  bool secondStageBuilt_ = false;
};
