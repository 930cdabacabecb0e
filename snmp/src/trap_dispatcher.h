// CPmsTrapDispatcher: a thread that hands each posted trap to the listeners, in order.
#pragma once

#include <deque>
#include <vector>

#include "dvs/pms_session.h"
#include "internal.h"
#include "pmc/comn.h"
#include "pmc/thread.h"

namespace lumo::snmp::detail {

class CPmsTrapDispatcher final : public CPmcThread {
 public:
  enum Kind : std::int32_t { kStop = 0, kTrap = 1 };

  CPmsTrapDispatcher();
  ~CPmsTrapDispatcher() override;

  void run() override;
  // Queues a message; the dispatcher owns the packet from here on.
  ECode post(Kind kind, IPmsSnmpPacket* packet);
  // Asks the loop to end once the traps queued so far are delivered. Needs no memory, so a
  // session that is being released can always stop its dispatcher.
  void post_stop();
  ECode add_listener(IPmsTrapListener* listener);
  ECode remove_listener(IPmsTrapListener* listener);

 private:
  struct Message {
    Kind kind;
    IPmsSnmpPacket* packet;
  };

  void deliver(IPmsSnmpPacket* packet);

  // Two locks, so that a slow listener never stalls the receiver: listeners_lock_ is held during a
  // delivery (re-entrant, for listeners that change the list from their callback); queue_lock_
  // only for a moment to add or take a message.
  CPmcCriticalSection listeners_lock_;
  CPmcCriticalSection queue_lock_;
  CPmcSemaphore queued_{0, 10};
  std::vector<IPmsTrapListener*> listeners_;
  // The listeners of the delivery under way (a delivery calls those registered when it began).
  std::vector<IPmsTrapListener*> delivering_;
  std::deque<Message> queue_;
  bool stop_posted_ = false;
};

}  // namespace lumo::snmp::detail
