// A signalled state that threads wait on with a time-out: the base of events and threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "kernel/handles.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {

// Holds one flag under a mutex and lets threads block on it until it is set or their time runs
// out. Derived classes raise and lower the flag; an auto-reset object lowers it itself as a wait
// succeeds.
class Waitable : public KernelObject {
 public:
  DWORD Wait(DWORD milliseconds) override {
    std::unique_lock lock(mutex_);
    auto ready = [this] { return signalled_; };
    // Handled apart because INFINITE is numerically an ordinary, finite count of milliseconds. A
    // time-out of 0 takes the other branch and just tests the flag.
    if (milliseconds == INFINITE) {
      changed_.wait(lock, ready);
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) {
      return WAIT_TIMEOUT;
    }
    if (autoReset_) signalled_ = false;  // one waiter takes an auto-reset signal
    return WAIT_OBJECT_0;
  }

 protected:
  explicit Waitable(bool autoReset, bool signalled) : autoReset_(autoReset), signalled_(signalled) {}

  void Signal() {
    {
      std::lock_guard lock(mutex_);
      // A flag, not a counter: signals raised before a waiter takes the first one merge into one.
      signalled_ = true;
    }
    if (autoReset_) {
      changed_.notify_one();
    } else {
      changed_.notify_all();
    }
  }
  void Unsignal() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
  }
  bool Signalled() {
    std::lock_guard lock(mutex_);
    return signalled_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const bool autoReset_;
  bool signalled_;
};

}  // namespace lumo::platform::detail
