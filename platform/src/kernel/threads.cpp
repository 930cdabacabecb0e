// Threads: CreateThread over std::thread, with a handle that is signalled when the thread ends.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <system_error>
#include <thread>

#include "kernel/handles.h"
#include "kernel/waitable.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// Runs a caller's routine on a detached std::thread and exposes it through a waitable handle.
// CreateThread builds the shared object, closes its gate if a suspended start is asked for,
// inserts the handle and then launches the thread. The new thread reports its id, passes the gate,
// runs the routine, stores the exit code and signals. The handle table and the running thread
// share the object, so either may let go first.
class ThreadObject : public Waitable {
 public:
  // Manual-reset and initially unsignalled: once the thread has ended, every later wait succeeds
  // too.
  ThreadObject() : Waitable(false, false) {}

  // Runs on the new thread.
  void Run(LPTHREAD_START_ROUTINE start, LPVOID parameter) {
    {
      // A suspended thread waits here for ResumeThread.
      std::unique_lock lock(gateMutex_);
      gate_.wait(lock, [this] { return suspendCount_ == 0; });
    }
    const DWORD code = start(parameter);
    // Stored before the signal, so whoever sees the object signalled also reads the final code.
    exitCode_.store(code);
    Signal();
  }

  DWORD ExitCode() { return Signalled() ? exitCode_.load() : STILL_ACTIVE; }

  void Suspend() {
    std::lock_guard lock(gateMutex_);
    ++suspendCount_;
  }

  // The previous suspend count, as ResumeThread answers.
  DWORD Resume() {
    DWORD previous;
    {
      std::lock_guard lock(gateMutex_);
      previous = suspendCount_;
      // Stops at 0 instead of wrapping. After a suspended create, the first resume returns 1 and
      // opens the gate; a second returns 0 and changes nothing.
      if (suspendCount_ > 0) --suspendCount_;
    }
    gate_.notify_all();
    return previous;
  }

 private:
  std::mutex gateMutex_;
  std::condition_variable gate_;
  DWORD suspendCount_ = 0;
  std::atomic<DWORD> exitCode_{STILL_ACTIVE};
};

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES /*lpThreadAttributes*/, SIZE_T /*dwStackSize*/,
                                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                                    LPDWORD lpThreadId) {
  if (lpStartAddress == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>();
  // Must happen before the launch, or the routine could start before the gate closes.
  if ((dwCreationFlags & CREATE_SUSPENDED) != 0) thread->Suspend();
  HANDLE handle = InsertHandle(thread);
  if (handle == nullptr) return nullptr;
  std::promise<DWORD> idPromise;
  std::future<DWORD> id = idPromise.get_future();
  try {
    // The thread owns a reference, so it may outlive every handle to it, as on Windows.
    std::thread([thread, lpStartAddress, lpParameter, idPromise = std::move(idPromise)]() mutable {
      // Published before Run waits at the gate. CreateThread blocks on this id, so setting it
      // later would deadlock a suspended create, whose caller has no handle to resume yet.
      idPromise.set_value(GetCurrentThreadId());
      thread->Run(lpStartAddress, lpParameter);
    }).detach();
  } catch (const std::system_error&) {
    // Closed before the error is set, so that the close cannot overwrite the reported code.
    CloseHandle(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const DWORD threadId = id.get();
  if (lpThreadId != nullptr) *lpThreadId = threadId;
  return handle;
}

LUMO_API DWORD WINAPI ResumeThread(HANDLE hThread) {
  auto thread = LookupHandleAs<ThreadObject>(hThread);
  // The all-ones value marks failure, since 0 is a valid previous count.
  if (!thread) return static_cast<DWORD>(-1);
  return thread->Resume();
}

LUMO_API BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  auto thread = LookupHandleAs<ThreadObject>(hThread);
  if (!thread) return FALSE;
  if (lpExitCode == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpExitCode = thread->ExitCode();
  return TRUE;
}

LUMO_API DWORD WINAPI GetCurrentThreadId(void) { return static_cast<DWORD>(::syscall(SYS_gettid)); }

LUMO_API DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(::getpid()); }
