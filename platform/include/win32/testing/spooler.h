// Spooler controls for tests and host programs: write-failure injection and where jobs went.
#pragma once

#include "win32/base.h"

// WritePrinter succeeds for the next `calls` calls, then fails with ERROR_WRITE_FAULT and writes
// nothing, as a port that stops taking bytes; the job then cannot end as printed (EndDocPrinter
// fails with the same error). A negative count turns the fault off (the default). A full disk
// is played by LumoFailWriteFileAfter, which WritePrinter's own writes honour (ERROR_DISK_FULL).
LUMO_API void LumoSpoolerFailWriteAfter(int calls);
// Each WritePrinter call writes at most `maxBytes` bytes and reports that count; 0 turns it off.
LUMO_API void LumoSpoolerShortWrite(DWORD maxBytes);
// The host path of job `jobId`'s bytes, NUL-terminated and cut to `size` bytes: its private file
// beside the target while the document is open, then the file it was put in place as. Returns
// the full length, or 0 for an unknown job and for one that failed or was aborted.
LUMO_API size_t LumoSpoolerJobOutputPath(DWORD jobId, char* path, size_t size);
// The id of the most recent job started in this process, 0 if none.
LUMO_API DWORD LumoSpoolerLastJobId(void);
