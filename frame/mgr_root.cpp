/*
 * Creates, initialises and ticks the managers in two stages. The constructor builds the core
 * stage, joins the bus that stage contains and hangs Tick on the clock; the InitMgrCtrl message
 * builds the rest. The ticked lists hold bare pointers into the owning vectors.
 */
#include "frame/mgr_root.h"

#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/msg_bus.h"
#include "frame/time_mgr.h"

MgrRoot::MgrRoot(ManagerTable table) : MsgHandlerBase(JoinBusLater{}), table_(std::move(table)) {
  engine::InstanceOf<MgrRoot>() = this;
  CreateCoreMgrs();
  MsgBus::Register(this);  // the registry follows the first-stage handler sets
  Listen(MsgID::InitMgrCtrl, &MgrRoot::Init);
  TimeMgr::Inst()->AddTimer(TimerFlags::Index, [this](int tick, float time) { Tick(tick, time); });
}

MgrRoot::~MgrRoot() {
  // Second-stage managers go first: they may still reach first-stage ones (the bus) meanwhile.
  tickedGame_.clear();
  while (!GameMgrs_.empty()) GameMgrs_.pop_back();
  // Popping from the back destroys in reverse creation order, so the bus, created first, goes
  // last.
  tickedCore_.clear();
  while (!CoreMgrs_.empty()) CoreMgrs_.pop_back();
  if (Inst() == this) engine::InstanceOf<MgrRoot>() = nullptr;
}

MgrRoot* MgrRoot::Inst() {
  return engine::FindInstanceOf<MgrRoot>();
}

void MgrRoot::CreateCoreMgrs() {
  for (const MgrFactory& make : table_.core) CoreMgrs_.push_back(make());
  tickedCore_ = Ticked(CoreMgrs_);
  InitMgrs(CoreMgrs_);
}

IMsgResult* MgrRoot::Init(IMsg*) {
  if (secondStageBuilt_) {
    // A second set of every manager would answer every message twice.
    engine::Engine::Inst().log().Warning("InitMgrCtrl again: the managers exist already");
    return MsgRstInt::One();
  }
  // Set before the factories run, so a repeated message during the build is already turned away.
  secondStageBuilt_ = true;
  std::vector<std::unique_ptr<IMgr>> built;
  // Built aside, then published whole before the first InitMgr, which can therefore Find any
  // manager of its stage.
  for (const MgrFactory& make : table_.game) built.push_back(make());
  GameMgrs_ = std::move(built);
  tickedGame_ = Ticked(GameMgrs_);
  InitMgrs(GameMgrs_);
  return MsgRstInt::One();
}

void MgrRoot::Tick(int tick, float) {
  // If a core manager's update triggers the second stage, that stage is ticked in this same call.
  UpdateMgrs(tickedCore_, tick);
  UpdateMgrs(tickedGame_, tick);
}

void MgrRoot::InitMgrs(const std::vector<std::unique_ptr<IMgr>>& mgrs) {
  for (size_t i = 0; i < mgrs.size(); ++i) mgrs[i]->InitMgr();
}

void MgrRoot::UpdateMgrs(const std::vector<IUpdatable*>& mgrs, int tick) {
  for (IUpdatable* m : mgrs) m->OnUpdate(tick);
}

std::vector<IUpdatable*> MgrRoot::Ticked(const std::vector<std::unique_ptr<IMgr>>& mgrs) {
  std::vector<IUpdatable*> ticked;
  for (const auto& m : mgrs)
    if (auto* u = dynamic_cast<IUpdatable*>(m.get())) ticked.push_back(u);
  return ticked;
}
