// The calling thread's last error code.
#include "win32/kernel.h"

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}  // namespace

LUMO_API DWORD WINAPI GetLastError(void) { return t_lastError; }

LUMO_API void WINAPI SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }
