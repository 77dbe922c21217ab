#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "frame/msg.h"
#include "frame/msg_result.h"

// A handler answers a message with a result, or with null for no result.
using MsgHandler = std::function<IMsgResult*(IMsg*)>;

class MsgBus;

// A set of handlers keyed by message identifier.
class IMsgHandler {
 public:
  virtual ~IMsgHandler() = default;
  // The handler for `id`, or null when the set has none.
  virtual const MsgHandler* TryGetHandler(uint16_t id) const = 0;
  // The set has joined `bus` as its `slot`-th set: it enters every handler it has, and every one
  // it adds later, into the bus's table (MsgBus::Enter).
  virtual void JoinedBus(MsgBus& bus, uint32_t slot) = 0;
};

// The base of every manager that receives messages. Every set answers ChangeTheme through
// OnThemeMsg and joins the bus while it is constructed, so the bus must exist first.
class MsgHandlerBase : public IMsgHandler {
 public:
  MsgHandlerBase();
  MsgHandlerBase(const MsgHandlerBase&) = delete;
  MsgHandlerBase& operator=(const MsgHandlerBase&) = delete;

  // The default theme handler answers nothing.
  virtual IMsgResult* OnThemeMsg(IMsg* msg);

  // Adds a handler; an identifier already present keeps its first handler.
  void AddHandler(MsgID id, MsgHandler handler);
  const MsgHandler* TryGetHandler(uint16_t id) const override;
  void JoinedBus(MsgBus& bus, uint32_t slot) override;

 protected:
  // For a set that joins the bus later, or not at all (the manager registry, which exists
  // before the bus does).
  struct JoinBusLater {};
  explicit MsgHandlerBase(JoinBusLater);

  virtual void RegisterToBus();
  void Listen(MsgID id, MsgHandler handler) { AddHandler(id, std::move(handler)); }
  template <class Self>
  void Listen(MsgID id, IMsgResult* (Self::*method)(IMsg*)) {
    AddHandler(id, [self = static_cast<Self*>(this), method](IMsg* m) { return (self->*method)(m); });
  }

  // Node-based: a handler stays where it is while others are added, so the bus keeps its address.
  std::unordered_map<uint16_t, MsgHandler> Handlers_;

 private:
  MsgBus* Bus_ = nullptr;  // the bus the set joined, or null
  uint32_t BusSlot_ = 0;   // its place among the bus's sets
};
