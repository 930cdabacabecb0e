// Spooler controls for tests and host programs: write-failure injection and where jobs went.
#pragma once

#include "win32/base.h"

// WritePrinter succeeds for the next `calls` calls, then fails with ERROR_WRITE_FAULT and writes
// nothing; a negative count turns the fault off (the default).
LUMO_API void LumoSpoolerFailWriteAfter(int calls);
// Each WritePrinter call writes at most `maxBytes` bytes and reports that count; 0 turns it off.
LUMO_API void LumoSpoolerShortWrite(DWORD maxBytes);
// The host path of the file that job `jobId` writes to, NUL-terminated and cut to `size`
// bytes; returns the full length, or 0 for an unknown job.
LUMO_API size_t LumoSpoolerJobOutputPath(DWORD jobId, char* path, size_t size);
// The id of the most recent job started in this process, 0 if none.
LUMO_API DWORD LumoSpoolerLastJobId(void);
