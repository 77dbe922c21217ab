#include "frame/msg_bus.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/run_state.h"

namespace {

// A message goes out only as a kind its identifier is sent with: a receiver reads the payload of
// that kind, so any other kind is a programming error of the sender, caught here before any
// handler runs. The check is a table read; the refusal goes back to its pool first.
[[gnu::noinline, noreturn]] void RefuseKind(IMsg* msg) {
  const MsgKind kinds = MsgIDKinds(msg->GetID());
  const std::string error = kinds == MsgKind::None
                                ? "message number " + std::to_string(static_cast<int>(msg->GetID())) +
                                      " is no identifier of the game"
                                : "message " + std::string(MsgIDName(msg->GetID())) + " is sent as " +
                                      std::string(MsgKindName(msg->GetKind())) + " but carries " +
                                      MsgKindsText(kinds);
  PoolMgr::Return(msg);
  throw std::logic_error(error);
}

void CheckKind(IMsg* msg) {
  if (!Holds(MsgIDKinds(msg->GetID()), msg->GetKind())) [[unlikely]]
    RefuseKind(msg);
}

}  // namespace

MsgBus::MsgBus() {
  MsgBus*& bus = engine::InstanceOf<MsgBus>();
  if (bus) throw std::logic_error("the message bus exists already");
  bus = this;
}

MsgBus::~MsgBus() {
  OnUpdate(0);
  engine::InstanceOf<MsgBus>() = nullptr;
}

MsgBus* MsgBus::Inst() {
  return engine::FindInstanceOf<MsgBus>();
}

IMsgResult* MsgBus::Dispatch(IMsg* msg, bool keepResult) {
  CheckKind(msg);
  IMsgResult* answer = nullptr;
  const uint16_t id = static_cast<uint16_t>(msg->GetID());
  // The row is read again at every step: a handler may add handlers (and sets) while it runs. One
  // added by a set after the one being called is called too; one before it is not (the row moves
  // it past, and the set order tells it was passed).
  bool called = false;
  uint32_t lastSlot = 0;
  for (size_t i = 0; id < Table_.size() && i < Table_[id].size(); ++i) {
    const Entry entry = Table_[id][i];
    if (called && entry.slot <= lastSlot) continue;
    called = true;
    lastSlot = entry.slot;
    IMsgResult* result = (*entry.handler)(msg);
    if (!keepResult) {
      PoolMgr::Return(result);
      result = MsgRstInt::Zero();
    }
    Results_.push_back(result);
    answer = result;
  }
  PoolMgr::Return(msg);
  return answer;
}

IMsgResult* MsgBus::Send(IMsg* msg, bool keepResult) {
  MsgBus* bus = Inst();
  if (!bus) throw std::logic_error("a message was sent before the bus exists");
  return bus->Dispatch(msg, keepResult);
}

void MsgBus::AddHandlerSet(IMsgHandler* set) {
  HandlerSets_.push_back(set);
  set->JoinedBus(*this, static_cast<uint32_t>(HandlerSets_.size() - 1));
}

void MsgBus::Enter(uint32_t slot, uint16_t id, const MsgHandler* handler) {
  if (id >= Table_.size()) Table_.resize(static_cast<size_t>(id) + 1);
  std::vector<Entry>& row = Table_[id];
  auto at =
      std::upper_bound(row.begin(), row.end(), slot, [](uint32_t s, const Entry& e) { return s < e.slot; });
  row.insert(at, {slot, handler});
}

void MsgBus::Register(IMsgHandler* set) {
  MsgBus* bus = Inst();
  if (!bus) throw std::logic_error("a handler set was created before the bus exists");
  bus->AddHandlerSet(set);
}

void MsgBus::OnUpdate(int) {
  while (!Results_.empty()) PoolMgr::Return(Results_.pop_front());
}

bool MsgBus::IsHandled(MsgID id) const {
  for (const IMsgHandler* set : HandlerSets_)
    if (set->TryGetHandler(static_cast<uint16_t>(id))) return true;
  return false;
}
