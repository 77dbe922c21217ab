#pragma once

#include <vector>

#include "frame/mgr.h"
#include "frame/msg_handler.h"
#include "frame/ring_queue.h"

// The one message bus: a synchronous broadcast. Every handler set that registered a message's
// identifier is called, in registration order, and the sender gets the last one's result.
// Results wait in a queue and go back to their pools at the start of the next manager tick.
class MsgBus final : public IMgr, public IUpdatable {
 public:
  MsgBus();
  ~MsgBus() override;

  // The bus of the running game; null before the manager registry has created it.
  static MsgBus* Inst();

  IMsgResult* Dispatch(IMsg* msg, bool keepResult);
  static IMsgResult* Send(IMsg* msg, bool keepResult = true);

  // Sets join at the end and never leave.
  void AddHandlerSet(IMsgHandler* set) { HandlerSets_.push_back(set); }
  static void Register(IMsgHandler* set);

  void InitMgr() override {}
  // Gives every queued result back to its pool.
  void OnUpdate(int tick) override;

  size_t handlerSetCount() const { return HandlerSets_.size(); }
  // Whether some set has a handler for `id`: a sender that would leave the player nowhere
  // without an answer asks first.
  bool IsHandled(MsgID id) const;

 private:
  std::vector<IMsgHandler*> HandlerSets_;  // not owned; each set lives as long as the game
  RingQueue<IMsgResult*> Results_;
};
