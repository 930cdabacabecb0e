// Common controls: notification headers and the up-down control. Each control keeps its
// declarations in its own marked section.
#pragma once

#include "win32/user.h"

// ==== Common control basics (basics section) ====

// Notifications every common control sends through WM_NOTIFY.
#define NM_FIRST (0U - 0U)
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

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
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_UPDOWN_CLASS 0x00000010

// The common control classes are always registered; these only check their argument.
// (The list view is in comctl/list_view.h, the tree view in comctl/tree_view.h, included below.)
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

// ==== Tab controls (tab section) ====
// A click on a tab asks the parent first (TCN_SELCHANGING through WM_NOTIFY; a nonzero answer
// keeps the current tab), then selects it and tells TCN_SELCHANGE. TCM_SETCURSEL tells nothing.
// Tabs lie side by side along the top, each as wide as its text (6 pixels a character) and 12
// pixels more, 20 pixels high.

#define WC_TABCONTROLW u"SysTabControl32"

#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_PARAM 0x0008

struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
using LPTCITEMW = TCITEMW*;

#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)

#define TCN_FIRST (0U - 550U)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

// ==== End of the tab section ====

// ==== Property sheets (property sheet section) ====
// A modal sheet is a "#32770" window holding a tab control (id 0x3020), the current page, and
// the OK, Cancel, Apply (id 0x3021, without PSH_NOAPPLYNOW) and Help (IDHELP, when the sheet or
// a page has help) buttons. A page's dialog is made when its tab is first chosen: PSPCB_CREATE
// first (0 refuses it), then WM_INITDIALOG carrying the sheet's copy of the page record. Pages
// hear through WM_NOTIFY (PSHNOTIFY, from the sheet with id 0) and answer in DWLP_MSGRESULT:
// PSN_SETACTIVE on entry; PSN_KILLACTIVE before leaving (nonzero keeps the page) at a tab
// change, OK and Apply; PSN_APPLY to every made page at OK (lParam TRUE) and Apply (FALSE),
// where PSNRET_INVALID_NOCHANGEPAGE stops the apply and keeps the sheet on that page; PSN_RESET
// to every made page at Cancel; PSN_HELP at Help. Apply is enabled while a page has told
// PSM_CHANGED and not PSM_UNCHANGED. PropertySheetW answers 1 for OK (or Cancel after an
// Apply), 0 for Cancel, -1 when the sheet cannot be made. Pages come from templates of a
// module's resources (PSP_DLGINDIRECT is refused); wizards and modeless sheets are not made.

struct PropSheetPageRecord;
using HPROPSHEETPAGE = PropSheetPageRecord*;
struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT(CALLBACK*)(HWND, UINT, PROPSHEETPAGEW*);
using PFNPROPSHEETCALLBACK = int(CALLBACK*)(HWND, UINT, LPARAM);

#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020
#define PSP_USEREFPARENT 0x00000040
#define PSP_USECALLBACK 0x00000080
#define PSP_PREMATURE 0x00000400

#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;
    const DLGTEMPLATE* pResource;
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
};
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;

#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400

#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2

struct PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEW ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
};
using LPPROPSHEETHEADERW = PROPSHEETHEADERW*;
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;

#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};
using LPPSHNOTIFY = PSHNOTIFY*;

#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)

#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

#define ID_APPLY_NOW 0x3021
#define ID_TAB_CONTROL 0x3020

// Copies the record (dwSize bytes, at least as many as PROPSHEETPAGEW holds, extra bytes
// kept after it) and calls PSPCB_ADDREF; null with ERROR_INVALID_PARAMETER for a bad record.
LUMO_API HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer);
// Calls PSPCB_RELEASE and frees a page no sheet took.
LUMO_API BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPropPage);
LUMO_API INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph);

// ==== End of the property sheet section ====

#include "win32/comctl/list_view.h"
#include "win32/comctl/tree_view.h"
