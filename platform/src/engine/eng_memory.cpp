// Engine memory, semaphores, code page conversions and the spooler calls a driver makes
// through the engine.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "kernel/os_calls.h"
#include "win32/ddi.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace lumo::platform::detail {
namespace {

// Each block carries its size in front so that EngFreeMem needs nothing else.
struct alignas(16) BlockHeader {
  std::size_t size;
  ULONG tag;
};

// Recursive, so the thread that holds it can acquire it again without blocking itself; each
// acquisition needs its own release.
struct Semaphore {
  std::recursive_mutex mutex;
};

// Engine blocks not yet freed, so that drawing code can be swept for leaks as global memory is.
std::atomic<LONG> g_liveEngineBlocks{0};

}  // namespace
}  // namespace lumo::platform::detail

using lumo::platform::detail::BlockHeader;
using lumo::platform::detail::g_liveEngineBlocks;
using lumo::platform::detail::Semaphore;

// Through the platform's allocation countdown, like global and heap memory.
LUMO_API PVOID WINAPI EngAllocMem(ULONG Flags, ULONG cjMemSize, ULONG ulTag) {
  // The header takes 16 bytes, so a request for 100 allocates 116. A request for 0 still yields a
  // distinct, non-null pointer.
  void* raw = lumo::platform::detail::OsAllocate(sizeof(BlockHeader) + cjMemSize);
  if (raw == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* header = static_cast<BlockHeader*>(raw);
  header->size = cjMemSize;
  header->tag = ulTag;
  // The header's size is a multiple of its 16-byte alignment, so the data is aligned as well as
  // the raw block is.
  void* data = header + 1;
  // Without the flag the block's contents are unspecified, and the caller must fill it before
  // reading.
  if (Flags & FL_ZERO_MEMORY) std::memset(data, 0, cjMemSize);
  // Counted only once the allocation has succeeded, so that each increment has one EngFreeMem to
  // match it.
  ++g_liveEngineBlocks;
  return data;
}

// Takes exactly the pointer EngAllocMem returned, because the start of the allocation is found by
// stepping back one header. Null is ignored and leaves the count alone.
LUMO_API void WINAPI EngFreeMem(PVOID pv) {
  if (pv == nullptr) return;
  --g_liveEngineBlocks;
  lumo::platform::detail::Os().release(static_cast<BlockHeader*>(pv) - 1);
}

LUMO_API LONG LumoLiveEngineBlocks(void) { return g_liveEngineBlocks.load(); }

// The handle is the Semaphore's own address; it belongs to the caller until EngDeleteSemaphore.
LUMO_API HSEMAPHORE WINAPI EngCreateSemaphore(void) {
  auto* semaphore = new (std::nothrow) Semaphore;
  if (semaphore == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return reinterpret_cast<HSEMAPHORE>(semaphore);
}

// Blocks until the semaphore is free. A null handle returns at once and holds nothing.
LUMO_API void WINAPI EngAcquireSemaphore(HSEMAPHORE hsem) {
  if (hsem != nullptr) reinterpret_cast<Semaphore*>(hsem)->mutex.lock();
}

// Must run on the thread that acquired the semaphore, once for each acquisition.
LUMO_API void WINAPI EngReleaseSemaphore(HSEMAPHORE hsem) {
  if (hsem != nullptr) reinterpret_cast<Semaphore*>(hsem)->mutex.unlock();
}

// No thread may hold the semaphore or wait for it at this point. Deleting null does nothing.
LUMO_API void WINAPI EngDeleteSemaphore(HSEMAPHORE hsem) { delete reinterpret_cast<Semaphore*>(hsem); }

LUMO_API void WINAPI EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage) {
  const UINT ansi = GetACP();
  // The OEM code page follows the ANSI one: 437 for Western text, the same page for the
  // double-byte pages.
  const UINT oem = ansi == 1252 ? 437 : ansi;
  // Either pointer may be null when the caller wants only one page. An ANSI page of 1252 gives 437
  // and 1252; 932 gives 932 for both.
  if (OemCodePage != nullptr) *OemCodePage = static_cast<USHORT>(oem);
  if (AnsiCodePage != nullptr) *AnsiCodePage = static_cast<USHORT>(ansi);
}

// Converts from the ANSI code page and cuts the result to the buffer. Sizes are in bytes on both
// sides, and no terminator is added beyond what the input contains.
LUMO_API void WINAPI EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                            PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                            ULONG BytesInMultiByteString) {
  int written = 0;
  // Whole characters only: 7 bytes give room for 3. The cap keeps the value positive as an int and
  // the byte count at the end within a ULONG.
  const int room = static_cast<int>(std::min<ULONG>(MaxBytesInUnicodeString / sizeof(WCHAR), 0x3FFFFFFF));
  if (UnicodeString != nullptr && MultiByteString != nullptr && BytesInMultiByteString > 0 && room > 0) {
    const int length = static_cast<int>(std::min<ULONG>(BytesInMultiByteString, 0x3FFFFFFF));
    written = MultiByteToWideChar(CP_ACP, 0, MultiByteString, length, UnicodeString, room);
    // MultiByteToWideChar returns 0 instead of a partial result when the buffer is short, so the
    // text is converted again into a temporary of the full size and its beginning copied. Five
    // letters into room for 3 store 3 characters and report 6 bytes.
    if (written == 0) {
      // Too little room: convert what fits, character by character.
      const int needed = MultiByteToWideChar(CP_ACP, 0, MultiByteString, length, nullptr, 0);
      if (needed > 0) {
        auto* whole = new (std::nothrow) WCHAR[static_cast<std::size_t>(needed)];
        if (whole != nullptr) {
          written = std::min(room, MultiByteToWideChar(CP_ACP, 0, MultiByteString, length, whole, needed));
          std::memcpy(UnicodeString, whole, static_cast<std::size_t>(written) * sizeof(WCHAR));
          delete[] whole;
        }
      }
    }
  }
  // The function returns nothing, so a count of 0 is how a caller learns that no text was
  // converted, whether from null pointers, empty input or a failed allocation.
  if (BytesInUnicodeString != nullptr) *BytesInUnicodeString = static_cast<ULONG>(written) * sizeof(WCHAR);
}

// The reverse conversion always goes through a temporary of the full length, then copies as many
// bytes as fit. Five ASCII letters into a 3-byte buffer store and report 3.
LUMO_API void WINAPI EngUnicodeToMultiByteN(PCHAR MultiByteString, ULONG MaxBytesInMultiByteString,
                                            PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                            ULONG BytesInUnicodeString) {
  int written = 0;
  const int room = static_cast<int>(std::min<ULONG>(MaxBytesInMultiByteString, 0x3FFFFFFF));
  // An odd trailing byte is not a whole character and is dropped.
  const int length = static_cast<int>(std::min<ULONG>(BytesInUnicodeString / sizeof(WCHAR), 0x3FFFFFFF));
  if (MultiByteString != nullptr && UnicodeString != nullptr && length > 0 && room > 0) {
    const int needed = WideCharToMultiByte(CP_ACP, 0, UnicodeString, length, nullptr, 0, nullptr, nullptr);
    if (needed > 0) {
      auto* whole = new (std::nothrow) char[static_cast<std::size_t>(needed)];
      if (whole != nullptr) {
        const int converted =
            WideCharToMultiByte(CP_ACP, 0, UnicodeString, length, whole, needed, nullptr, nullptr);
        written = std::min(room, converted);
        std::memcpy(MultiByteString, whole, static_cast<std::size_t>(written));
        delete[] whole;
      }
    }
  }
  if (BytesInMultiByteString != nullptr) *BytesInMultiByteString = static_cast<ULONG>(written);
}

// Like the four calls below, this hands its arguments on unchanged and returns the spooler's own
// result.
LUMO_API BOOL WINAPI EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  return WritePrinter(hPrinter, pBuf, cbBuf, pcWritten);
}

LUMO_API BOOL WINAPI EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, LPBYTE pPrinter, DWORD cbBuf,
                                   LPDWORD pcbNeeded) {
  return GetPrinterW(hPrinter, dwLevel, pPrinter, cbBuf, pcbNeeded);
}

LUMO_API BOOL WINAPI EngGetPrinterDriver(HANDLE hPrinter, LPWSTR pEnvironment, DWORD dwLevel, BYTE* lpbDrvInfo,
                                         DWORD cbBuf, DWORD* pcbNeeded) {
  return GetPrinterDriverW(hPrinter, pEnvironment, dwLevel, lpbDrvInfo, cbBuf, pcbNeeded);
}

// Returns an error code, not a BOOL: ERROR_SUCCESS, which is 0, means success.
LUMO_API DWORD WINAPI EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                        DWORD nSize, LPDWORD pcbNeeded) {
  return GetPrinterDataW(hPrinter, pValueName, pType, pData, nSize, pcbNeeded);
}

// Here pType is the name of the value, and dwType is the type of its data.
LUMO_API DWORD WINAPI EngSetPrinterData(HANDLE hPrinter, LPWSTR pType, DWORD dwType, LPBYTE lpbPrinterData,
                                        DWORD cjPrinterData) {
  return SetPrinterDataW(hPrinter, pType, dwType, lpbPrinterData, cjPrinterData);
}
