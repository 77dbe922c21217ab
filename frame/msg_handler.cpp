#include "frame/msg_handler.h"

#include "frame/msg_bus.h"

MsgHandlerBase::MsgHandlerBase() : MsgHandlerBase(JoinBusLater{}) {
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
  Handlers_.try_emplace(static_cast<uint16_t>(id), std::move(handler));
}

const MsgHandler* MsgHandlerBase::TryGetHandler(uint16_t id) const {
  auto it = Handlers_.find(id);
  return it == Handlers_.end() ? nullptr : &it->second;
}
