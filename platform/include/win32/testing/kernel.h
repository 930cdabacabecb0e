// Controls of the kernel stand-ins for tests and host programs.
#pragma once

#include "win32/base.h"

// ==== Memory, files, mappings, paths, handles and processes ====

// The host path (UTF-8) a Windows path maps to inside the machine root. Returns the length
// copied without terminator, the size needed with terminator when `size` is too small, and 0
// with the last error set when the path is refused (it leaves the root, has no drive, ...).
LUMO_API DWORD LumoHostPath(LPCWSTR windowsPath, char* buffer, DWORD size);
// The Windows spelling of a host path inside the root; 0 when the path is outside it.
// Lengths as LumoHostPath.
LUMO_API DWORD LumoWindowsPath(const char* hostPath, LPWSTR buffer, DWORD size);

// Makes drive `drive` (any letter but C) stand for the host directory `hostDir`, as a drive of
// a Wine prefix does, for this process: a host program can then name a file outside the machine
// root, such as a job's output file. A null or empty `hostDir` removes the drive. FALSE with the
// last error for C:, a character that is no drive letter, or a directory that does not exist.
LUMO_API BOOL LumoMapDrive(WCHAR drive, const char* hostDir);

// GlobalAlloc, GlobalReAlloc, HeapAlloc and HeapReAlloc: the Nth allocation from now fails
// (0: the next one), and every later one too when `sticky`. A negative n turns it off.
LUMO_API void LumoFailAllocAfter(int n, BOOL sticky);
// TRUE when the allocation failure armed by LumoFailAllocAfter has happened since.
LUMO_API BOOL LumoAllocFailureTripped(void);
// GlobalAlloc blocks not yet freed, and blocks in private heaps not yet freed or destroyed.
LUMO_API LONG LumoLiveGlobalBlocks(void);
LUMO_API LONG LumoLiveHeapBlocks(void);

// WriteFile: the Nth write from now fails with ERROR_DISK_FULL (0: the next one), and every
// later one too when `sticky`. A negative n turns it off.
LUMO_API void LumoFailWriteFileAfter(int n, BOOL sticky);
// WriteFile writes at most `maxBytes` per call and reports the short count; 0xFFFFFFFF turns it off.
LUMO_API void LumoShortWriteFile(DWORD maxBytes);
// GetTempFileNameW with uUnique 0 tries `first` next (then first + 1 ...) instead of a
// number from the clock; 0 returns to the clock.
LUMO_API void LumoSetTempFileStart(UINT first);
// Kernel handles (files, mappings, events, threads) not yet closed.
LUMO_API LONG LumoOpenKernelHandles(void);

// ==== End of memory, files, mappings, paths, handles and processes ====
