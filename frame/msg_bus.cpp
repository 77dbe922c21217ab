#include "frame/msg_bus.h"

#include <stdexcept>

namespace {
MsgBus* gBus = nullptr;
}

MsgBus::MsgBus() {
  if (gBus) throw std::logic_error("the message bus exists already");
  gBus = this;
}

MsgBus::~MsgBus() {
  OnUpdate(0);
  gBus = nullptr;
}

MsgBus* MsgBus::Inst() {
  return gBus;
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
  if (!gBus) throw std::logic_error("a message was sent before the bus exists");
  return gBus->Dispatch(msg, keepResult);
}

void MsgBus::Register(IMsgHandler* set) {
  if (!gBus) throw std::logic_error("a handler set was created before the bus exists");
  gBus->AddHandlerSet(set);
}

void MsgBus::OnUpdate(int) {
  while (!Results_.empty()) PoolMgr::Return(Results_.pop_front());
}
