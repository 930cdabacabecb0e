// The dispatch loop and its queue.
#include "trap_dispatcher.h"

#include <algorithm>

namespace lumo::snmp::detail {

CPmsTrapDispatcher::CPmsTrapDispatcher() = default;

CPmsTrapDispatcher::~CPmsTrapDispatcher() {
  // Messages still queued after a stop (none when the receiver ended first) are freed here.
  for (Message& message : queue_) {
    if (message.packet != nullptr) message.packet->release();
  }
}

ECode CPmsTrapDispatcher::post(Kind kind, IPmsSnmpPacket* packet) {
  {
    CPmcLock hold(queue_lock_);
    try {
      queue_.push_back(Message{kind, packet});
    } catch (const std::bad_alloc&) {
      if (packet != nullptr) packet->release();
      return NPmcResult::eOutOfMemory;
    }
  }
  // At the semaphore's maximum the unit is refused, but the dispatcher empties the whole queue
  // on every wake, so the message is taken with those already counted.
  queued_.release(1);
  return NPmcResult::eSuccess;
}

void CPmsTrapDispatcher::post_stop() {
  {
    CPmcLock hold(queue_lock_);
    stop_posted_ = true;
  }
  queued_.release(1);
}

void CPmsTrapDispatcher::run() {
  for (;;) {
    queued_.get(CPmcSemaphore::kInfinite);
    for (;;) {
      Message message;
      {
        CPmcLock hold(queue_lock_);
        if (queue_.empty()) {
          if (stop_posted_) return;
          break;
        }
        message = queue_.front();
        queue_.pop_front();
      }
      if (message.kind == kStop) {
        if (message.packet != nullptr) message.packet->release();
        return;
      }
      deliver(message.packet);
    }
  }
}

void CPmsTrapDispatcher::deliver(IPmsSnmpPacket* packet) {
  if (packet == nullptr) return;
  {
    CPmcLock hold(listeners_lock_);
    // A listener may add or remove listeners from its own callback; the trap still goes to every
    // listener registered when its delivery began, in order. add_listener keeps room for this
    // copy, so it never allocates here; the walk is by index because an add_listener from a
    // callback may move the copy's storage.
    delivering_.assign(listeners_.begin(), listeners_.end());
    const std::size_t count = delivering_.size();
    for (std::size_t i = 0; i < count; ++i) delivering_[i]->on_trap(packet);
    delivering_.clear();
  }
  packet->release();
}

ECode CPmsTrapDispatcher::add_listener(IPmsTrapListener* listener) {
  if (listener == nullptr) return NPmcResult::eBadArgument;
  CPmcLock hold(listeners_lock_);
  try {
    listeners_.push_back(listener);
  } catch (const std::bad_alloc&) {
    return NPmcResult::eOutOfMemory;
  }
  try {
    delivering_.reserve(listeners_.size());
  } catch (const std::bad_alloc&) {
    listeners_.pop_back();
    return NPmcResult::eOutOfMemory;
  }
  return NPmcResult::eSuccess;
}

ECode CPmsTrapDispatcher::remove_listener(IPmsTrapListener* listener) {
  if (listener == nullptr) return NPmcResult::eBadArgument;
  CPmcLock hold(listeners_lock_);
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
  return NPmcResult::eSuccess;
}

}  // namespace lumo::snmp::detail
