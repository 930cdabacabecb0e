// The host-call table and the fault injection that tests drive through win32/testing/kernel.h.
#include "kernel/os_calls.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "internal/reset.h"
#include "win32/testing.h"

namespace lumo::platform::detail {
namespace {

void* HostAllocate(std::size_t bytes) { return std::calloc(1, bytes == 0 ? 1 : bytes); }
void* HostReallocate(void* block, std::size_t bytes) { return std::realloc(block, bytes == 0 ? 1 : bytes); }
void HostRelease(void* block) { std::free(block); }
int HostOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

constexpr OsCalls kHostCalls = {
    HostAllocate, HostReallocate, HostRelease, HostOpen, ::close, ::read, ::write, ::lseek, ::ftruncate, ::fsync,
    ::mmap,       ::munmap,
};

// "Fail the Nth call from now, and maybe every later one": SQLite's test VFS countdown.
class Countdown {
 public:
  void Arm(int n, bool sticky) {
    std::lock_guard lock(mutex_);
    remaining_ = n;
    sticky_ = sticky;
    tripped_ = false;
  }
  // True when this call must fail.
  bool Trip() {
    std::lock_guard lock(mutex_);
    if (tripped_) return sticky_;
    if (remaining_ < 0) return false;
    if (remaining_ == 0) {
      tripped_ = true;
      remaining_ = -1;
      return true;
    }
    --remaining_;
    return false;
  }
  bool Tripped() {
    std::lock_guard lock(mutex_);
    return tripped_;
  }

 private:
  std::mutex mutex_;
  int remaining_ = -1;
  bool sticky_ = false;
  bool tripped_ = false;
};

Countdown g_allocFailure;
Countdown g_writeFailure;
std::mutex g_shortMutex;
std::size_t g_shortWrite = static_cast<std::size_t>(-1);

void ResetFaults() {
  g_allocFailure.Arm(-1, false);
  g_writeFailure.Arm(-1, false);
  std::lock_guard lock(g_shortMutex);
  g_shortWrite = static_cast<std::size_t>(-1);
}

const ResetRegistrar g_resetFaults(ResetFaults);

}  // namespace

const OsCalls& Os() { return kHostCalls; }

void* OsAllocate(std::size_t bytes) {
  if (g_allocFailure.Trip()) return nullptr;
  return Os().allocate(bytes);
}

void* OsReallocate(void* block, std::size_t bytes) {
  if (g_allocFailure.Trip()) return nullptr;
  return Os().reallocate(block, bytes);
}

ssize_t OsWriteFile(int fd, const void* buffer, std::size_t bytes) {
  if (g_writeFailure.Trip()) {
    errno = ENOSPC;
    return -1;
  }
  std::size_t limit;
  {
    std::lock_guard lock(g_shortMutex);
    limit = g_shortWrite;
  }
  const bool shortened = bytes > limit;
  if (shortened) bytes = limit;
  const auto* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < bytes) {
    ssize_t n = Os().write(fd, p + done, bytes - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API void LumoFailAllocAfter(int n, BOOL sticky) { g_allocFailure.Arm(n, sticky != FALSE); }

LUMO_API BOOL LumoAllocFailureTripped(void) { return g_allocFailure.Tripped() ? TRUE : FALSE; }

LUMO_API void LumoFailWriteFileAfter(int n, BOOL sticky) { g_writeFailure.Arm(n, sticky != FALSE); }

LUMO_API void LumoShortWriteFile(DWORD maxBytes) {
  std::lock_guard lock(g_shortMutex);
  g_shortWrite = maxBytes == 0xFFFFFFFFu ? static_cast<std::size_t>(-1) : maxBytes;
}
