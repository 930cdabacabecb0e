// Common controls: notification headers and the up-down control. Each control keeps its
// declarations in its own marked section.
#pragma once

#include "win32/user.h"

// ==== Common control basics (basics section) ====

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;
#define ICC_UPDOWN_CLASS 0x00000010

// The common control classes are always registered; these only check their argument.
LUMO_API void WINAPI InitCommonControls(void);
LUMO_API BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);

// ==== End of the basics section ====

// ==== Up-down controls (up-down section) ====
// A spin asks the parent first (UDN_DELTAPOS through WM_NOTIFY; a nonzero answer refuses it,
// and the parent may change the step), then moves the position within the range (wrapping
// with UDS_WRAP), writes it into the buddy with UDS_SETBUDDYINT, and reports it to the parent
// with WM_VSCROLL (WM_HSCROLL for UDS_HORZ): SB_THUMBPOSITION, then SB_ENDSCROLL. The upper
// half of the control is the up arrow (the right half for UDS_HORZ).

#define UPDOWN_CLASSW u"msctls_updown32"

#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080

#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)

struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;

// ==== End of the up-down section ====
