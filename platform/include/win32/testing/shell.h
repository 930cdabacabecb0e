// Shell controls for tests and hosts: the records of help requests.
#pragma once

#include "win32/base.h"

// ---- Help ----
// One WinHelpW call as it was made.
typedef struct LumoHelpCall {
  HWND window;
  WCHAR helpFile[260];  // cut to the room; empty for a null file
  UINT command;
  ULONG_PTR data;  // as given (a pointer for the pair-list commands)
  // HELP_WM_HELP and HELP_CONTEXTMENU: the control id of `window` and the help context id the
  // pair list gives it (0 when the list has no pair for it); 0 for other commands.
  int controlId;
  DWORD contextId;
  int pairCount;  // pairs copied from the list, the {0, 0} end not counted
} LumoHelpCall;

// WinHelpW calls since the last reset, oldest first.
LUMO_API int LumoHelpCallCount(void);
// Call `index`; FALSE for an index out of range or a null record.
LUMO_API BOOL LumoGetHelpCall(int index, LumoHelpCall* call);
// The pairs of call `index` as control id, context id, ... (2 DWORDs a pair), up to `capacity`
// pairs; answers how many pairs there are (more than `capacity` when the room was short), -1
// for an index out of range.
LUMO_API int LumoGetHelpPairs(int index, DWORD* pairs, int capacity);
LUMO_API void LumoClearHelpCalls(void);
