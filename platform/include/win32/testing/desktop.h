// Cross-process top-level windows: how long calls wait for another process, and modal
// windows that another process ends.
#pragma once

#include "win32/base.h"

// An operator answers this (instead of TRUE or FALSE) for a modal window that another
// process will end, such as the message box the probe program closes: the window is left
// alone and keeps running, its queue polled on the platform clock, until it ends or the wait
// limit passes; then it ends as Cancel would (its close box), saying so on standard error.
// The operator is not called again for that window.
#define LUMO_OPERATOR_WAIT 2

// How long a modal window waits for another process once its operator answered
// LUMO_OPERATOR_WAIT; two minutes after a reset.
LUMO_API void LumoSetModalWaitLimit(DWORD milliseconds);

// How long a call on another process's window (ShowWindow, SetForegroundWindow, SendMessageW)
// waits for the thread that owns the window before it fails with ERROR_TIMEOUT; five
// seconds after a reset.
LUMO_API void LumoSetDesktopTimeout(DWORD milliseconds);
