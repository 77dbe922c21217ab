#include "frame/msg_bus.h"

#include <stdexcept>

#include "engine/run_state.h"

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
  IMsgResult* answer = nullptr;
  const uint16_t id = static_cast<uint16_t>(msg->GetID());
  // The length is read again at every step: a set that joins during this dispatch is visited too.
  for (size_t i = 0; i < HandlerSets_.size(); ++i) {
    const MsgHandler* handler = HandlerSets_[i]->TryGetHandler(id);
    if (!handler) continue;
    IMsgResult* result = (*handler)(msg);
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

void MsgBus::Register(IMsgHandler* set) {
  MsgBus* bus = Inst();
  if (!bus) throw std::logic_error("a handler set was created before the bus exists");
  bus->AddHandlerSet(set);
}

void MsgBus::OnUpdate(int) {
  while (!Results_.empty()) PoolMgr::Return(Results_.pop_front());
}
