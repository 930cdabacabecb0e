// Counting semaphore with a maximum, over a mutex and a condition variable.
#include <chrono>

#include "pmc/comn.h"

CPmcSemaphore::CPmcSemaphore(std::int32_t initial_count, std::int32_t maximum_count)
    : count_(initial_count < 0 ? 0 : initial_count), maximum_(maximum_count < 1 ? 1 : maximum_count) {
  // Clamped here once both are known: (5, 3) starts at 3, (-1, 0) at 0 of 1.
  if (count_ > maximum_) count_ = maximum_;
}

CPmcSemaphore::~CPmcSemaphore() = default;

CPmcSemaphore::EResult CPmcSemaphore::get(std::uint32_t timeout_ms) {
  std::unique_lock lock(mutex_);
  auto available = [this] { return count_ > 0; };
  if (timeout_ms == kInfinite) {
    cv_.wait(lock, available);
  } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), available)) {
    return eTimeout;
  }
  --count_;
  return eAcquired;
}

bool CPmcSemaphore::release(std::int32_t count) {
  if (count <= 0) return false;
  {
    std::lock_guard lock(mutex_);
    // Subtracting avoids the overflow that count_ + count could cause; count_ never exceeds
    // maximum_, so the difference is not negative.
    if (count > maximum_ - count_) return false;
    count_ += count;
  }
  // Several units may have arrived, so all waiters recheck.
  cv_.notify_all();
  return true;
}

std::int32_t CPmcSemaphore::count() const {
  std::lock_guard lock(mutex_);
  return count_;
}
