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

// ---- Shell execute ----
// One ShellExecuteW/A call as it was made (ANSI texts converted); null texts read as empty.
typedef struct LumoShellExecuteCall {
  HWND owner;
  WCHAR verb[32];
  WCHAR file[1024];
  WCHAR parameters[260];
  WCHAR directory[260];
  int showCommand;
  INT_PTR answer;  // what the call returned
} LumoShellExecuteCall;

// The next ShellExecuteW/A call answers `code` (an SE_ERR_* value, 32 or less) instead of
// succeeding; it is still recorded. A code above 32 turns the fault off.
LUMO_API void LumoShellExecuteFailNext(int code);
LUMO_API int LumoShellExecuteCount(void);
// Call `index`, texts cut to the room; FALSE for an index out of range or a null record.
LUMO_API BOOL LumoGetShellExecute(int index, LumoShellExecuteCall* call);
LUMO_API void LumoClearShellExecutes(void);
