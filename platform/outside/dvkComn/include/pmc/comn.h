// Counting semaphore and re-entrant critical section of the runtime.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "pmc/result.h"

class PMC_EXPORT CPmcSemaphore {
 public:
  enum EResult : std::int32_t { eAcquired = 0, eTimeout = 1, eFailed = 2 };
  static constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

  CPmcSemaphore(std::int32_t initial_count, std::int32_t maximum_count);
  ~CPmcSemaphore();
  CPmcSemaphore(const CPmcSemaphore&) = delete;
  CPmcSemaphore& operator=(const CPmcSemaphore&) = delete;

  // Takes one unit, waiting at most timeout_ms (kInfinite: no time-out).
  EResult get(std::uint32_t timeout_ms);
  // Adds count units; false, and nothing added, when the count would pass the maximum.
  bool release(std::int32_t count);
  std::int32_t count() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::int32_t count_;
  std::int32_t maximum_;
};

// Re-entrant on the owning thread, as a Win32 critical section is.
class PMC_EXPORT CPmcCriticalSection {
 public:
  CPmcCriticalSection();
  ~CPmcCriticalSection();
  CPmcCriticalSection(const CPmcCriticalSection&) = delete;
  CPmcCriticalSection& operator=(const CPmcCriticalSection&) = delete;

  void enter();
  bool try_enter();
  void leave();

 private:
  std::recursive_mutex mutex_;
};

// Holds a critical section for one scope.
class CPmcLock {
 public:
  explicit CPmcLock(CPmcCriticalSection& cs) : cs_(cs) { cs_.enter(); }
  ~CPmcLock() { cs_.leave(); }
  CPmcLock(const CPmcLock&) = delete;
  CPmcLock& operator=(const CPmcLock&) = delete;

 private:
  CPmcCriticalSection& cs_;
};
