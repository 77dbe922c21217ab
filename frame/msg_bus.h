#pragma once

#include <cstdint>
#include <vector>

#include "frame/mgr.h"
#include "frame/msg_handler.h"
#include "frame/ring_queue.h"

// The one message bus: a synchronous broadcast. Every handler set that registered a message's
// identifier is called, in registration order, and the sender gets the last one's result.
// Results wait in a queue and go back to their pools at the start of the next manager tick.
// A table by identifier lists the handlers of each, in the order of their sets, kept up to date
// as sets join and add handlers: a send looks at the handlers of its identifier only.
class MsgBus final : public IMgr, public IUpdatable {
 public:
  MsgBus();
  ~MsgBus() override;

  // The bus of the running game; null before the manager registry has created it.
  static MsgBus* Inst();

  IMsgResult* Dispatch(IMsg* msg, bool keepResult);
  static IMsgResult* Send(IMsg* msg, bool keepResult = true);

  // Sets join at the end and never leave.
  void AddHandlerSet(IMsgHandler* set);
  static void Register(IMsgHandler* set);
  // The `slot`-th set handles `id` with `handler` (which stays where it is while the set lives).
  void Enter(uint32_t slot, uint16_t id, const MsgHandler* handler);

  void InitMgr() override {}
  // Gives every queued result back to its pool.
  void OnUpdate(int tick) override;

  size_t handlerSetCount() const { return HandlerSets_.size(); }
  // Whether some set has a handler for `id`: a sender that would leave the player nowhere
  // without an answer asks first.
  bool IsHandled(MsgID id) const;

 private:
  struct Entry {
    uint32_t slot;  // the set's place in HandlerSets_
    const MsgHandler* handler;
  };
  std::vector<IMsgHandler*> HandlerSets_;  // not owned; each set lives as long as the game
  std::vector<std::vector<Entry>> Table_;  // by identifier: its handlers in the order of their sets
  RingQueue<IMsgResult*> Results_;
};
