/*
 * Keeps a set's handlers by identifier and mirrors them into the bus table, at joining for those
 * already present and at once for later ones.
 */
#include "frame/msg_handler.h"

#include "frame/msg_bus.h"

MsgHandlerBase::MsgHandlerBase() : MsgHandlerBase(JoinBusLater{}) {
  // Named with its class because virtual dispatch does not reach a derived override during
  // construction.
  MsgHandlerBase::RegisterToBus();
}

MsgHandlerBase::MsgHandlerBase(JoinBusLater) {
  AddHandler(MsgID::ChangeTheme, [this](IMsg* m) { return OnThemeMsg(m); });
}

IMsgResult* MsgHandlerBase::OnThemeMsg(IMsg*) {
  return nullptr;
}

void MsgHandlerBase::RegisterToBus() {
  MsgBus::Register(this);
}

void MsgHandlerBase::AddHandler(MsgID id, MsgHandler handler) {
  auto [it, added] = Handlers_.try_emplace(static_cast<uint16_t>(id), std::move(handler));
  // A refused duplicate must not enter the bus table either.
  if (added && Bus_) Bus_->Enter(BusSlot_, it->first, &it->second);
}

void MsgHandlerBase::JoinedBus(MsgBus& bus, uint32_t slot) {
  Bus_ = &bus;
  BusSlot_ = slot;
  for (const auto& [id, handler] : Handlers_) bus.Enter(slot, id, &handler);
}

const MsgHandler* MsgHandlerBase::TryGetHandler(uint16_t id) const {
  auto it = Handlers_.find(id);
  return it == Handlers_.end() ? nullptr : &it->second;
}
