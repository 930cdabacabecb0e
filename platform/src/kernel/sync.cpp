// Critical sections (recursive, as on Windows), events and the interlocked operations.
#include <map>
#include <mutex>
#include <string>

#include "internal/text.h"
#include "kernel/handles.h"
#include "kernel/waitable.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// Implements critical sections, events and atomic integer operations. A critical section keeps a
// recursive mutex behind impl, a nesting count that enter and leave change only while holding that
// mutex, and an owner id that decides whether a leave may unlock. Initialisation has to come
// first, because it creates the mutex the other calls use. Events inherit their waiting from
// Waitable and are reached through handles; named ones are also found through a process-wide table
// with its own mutex.
class EventObject : public Waitable {
 public:
  EventObject(bool manualReset, bool initialState) : Waitable(!manualReset, initialState) {}
  void Set() { Signal(); }
  void Reset() { Unsignal(); }
};

// Named events, so that a second CreateEventW with the same name opens the same event.
struct EventNames {
  std::mutex mutex;
  // Weak references, so a name does not keep its event alive. Once the last strong reference is
  // gone, lock() yields null and the next create under that name makes a fresh event.
  std::map<std::u16string, std::weak_ptr<EventObject>> events;
};

EventNames& Names() {
  // Never deleted, so the table and its mutex remain usable by code that still runs during process
  // exit.
  static EventNames* names = new EventNames;
  return *names;
}

std::recursive_mutex* MutexOf(LPCRITICAL_SECTION section) { return static_cast<std::recursive_mutex*>(section->impl); }

// Atomic because LeaveCriticalSection reads the owner before it knows whether it holds the mutex.
// Relaxed order is enough: a thread compares the value only with its own id, which no other
// running thread stores.
DWORD Owner(LPCRITICAL_SECTION section) { return __atomic_load_n(&section->OwningThread, __ATOMIC_RELAXED); }

void SetOwner(LPCRITICAL_SECTION section, DWORD owner) {
  __atomic_store_n(&section->OwningThread, owner, __ATOMIC_RELAXED);
}

// Bookkeeping after the mutex is held.
void Entered(LPCRITICAL_SECTION section) {
  // Two nested enters take the count from 0 to 1, storing the owner, then from 1 to 2, leaving the
  // owner alone.
  if (section->RecursionCount++ == 0) SetOwner(section, GetCurrentThreadId());
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (lpCriticalSection == nullptr) return;
  lpCriticalSection->impl = new std::recursive_mutex;
  lpCriticalSection->RecursionCount = 0;
  lpCriticalSection->OwningThread = 0;
}

LUMO_API void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (lpCriticalSection == nullptr) return;
  // No thread may still hold or wait for the mutex: destroying a locked std::recursive_mutex is
  // undefined behaviour.
  delete MutexOf(lpCriticalSection);
  lpCriticalSection->impl = nullptr;
  lpCriticalSection->RecursionCount = 0;
  lpCriticalSection->OwningThread = 0;
}

LUMO_API void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (lpCriticalSection == nullptr || lpCriticalSection->impl == nullptr) return;
  MutexOf(lpCriticalSection)->lock();
  Entered(lpCriticalSection);
}

LUMO_API BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (lpCriticalSection == nullptr || lpCriticalSection->impl == nullptr) return FALSE;
  if (!MutexOf(lpCriticalSection)->try_lock()) return FALSE;
  Entered(lpCriticalSection);
  return TRUE;
}

LUMO_API void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (lpCriticalSection == nullptr || lpCriticalSection->impl == nullptr) return;
  // Leaving a section this thread does not hold would unlock another thread's mutex: ignored.
  if (Owner(lpCriticalSection) != GetCurrentThreadId() || lpCriticalSection->RecursionCount <= 0) return;
  // From a count of 2, the first leave gives 1 and keeps the owner; the second gives 0 and clears
  // it. Clearing must precede the unlock, or it could erase the id the next thread had just
  // stored.
  if (--lpCriticalSection->RecursionCount == 0) SetOwner(lpCriticalSection, 0);
  MutexOf(lpCriticalSection)->unlock();
}

LUMO_API HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES /*lpEventAttributes*/, BOOL bManualReset, BOOL bInitialState,
                                    LPCWSTR lpName) {
  if (lpName == nullptr || *lpName == 0) {
    HANDLE handle = InsertHandle(std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE));
    if (handle != nullptr) SetLastError(ERROR_SUCCESS);
    return handle;
  }
  EventNames& names = Names();
  // Held from lookup to registration, so two threads creating the same name cannot each make their
  // own event.
  std::lock_guard lock(names.mutex);
  const std::u16string name(lpName, Length16(lpName));
  // An event that is still alive keeps its reset mode and current state; this call's bManualReset
  // and bInitialState are ignored.
  if (auto existing = names.events[name].lock()) {
    HANDLE handle = InsertHandle(existing);
    if (handle != nullptr) SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  auto event = std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE);
  names.events[name] = event;
  HANDLE handle = InsertHandle(event);
  if (handle != nullptr) SetLastError(ERROR_SUCCESS);
  return handle;
}

LUMO_API BOOL WINAPI SetEvent(HANDLE hEvent) {
  auto event = LookupHandleAs<EventObject>(hEvent);
  if (!event) return FALSE;
  event->Set();
  return TRUE;
}

LUMO_API BOOL WINAPI ResetEvent(HANDLE hEvent) {
  auto event = LookupHandleAs<EventObject>(hEvent);
  if (!event) return FALSE;
  event->Reset();
  return TRUE;
}

// Returns the new value, whereas InterlockedExchangeAdd returns the old one: with 5 stored, adding
// 1 gives 6 here and 5 there.
LUMO_API LONG WINAPI InterlockedIncrement(LONG volatile* Addend) {
  return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}

LUMO_API LONG WINAPI InterlockedDecrement(LONG volatile* Addend) {
  return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}

LUMO_API LONG WINAPI InterlockedExchange(LONG volatile* Target, LONG Value) {
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}

LUMO_API LONG WINAPI InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comperand) {
  LONG expected = Comperand;
  // On a mismatch the builtin writes the value it found into expected; on a match expected already
  // equals the old value. Either way the old value is returned: with 7 stored and a comperand of
  // 3, nothing is written and the result is 7.
  __atomic_compare_exchange_n(Destination, &expected, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return expected;
}

LUMO_API LONG WINAPI InterlockedExchangeAdd(LONG volatile* Addend, LONG Value) {
  return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}
