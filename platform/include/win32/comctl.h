// Common controls: notification headers, up-down, tooltips, track bars, tabs and property
// sheets. Each control keeps its declarations in its own marked section.
#pragma once

#include <cstddef>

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
#define ICC_BAR_CLASSES 0x00000004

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

// ==== Tooltips (tooltip section) ====
// A tooltip is an owned popup that watches its tools: a tool is a whole window (TTF_IDISHWND,
// uId the window) or a rectangle of a window (uId the caller's number). It sees the mouse
// over a tool through TTM_RELAYEVENT or, with TTF_SUBCLASS, by subclassing the tool's window
// itself. The mouse resting on a tool for the initial delay shows the tip (TTN_SHOW) near the
// pointer; it goes (TTN_POP) after the auto-pop delay, on a click, on a key, or when the
// pointer leaves the tool. A tool whose text is LPSTR_TEXTCALLBACKW asks the window in its
// hwnd field each time through TTN_GETDISPINFOW; an empty text shows no tip.

#define TOOLTIPS_CLASSW u"tooltips_class32"

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02

#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100
#define TTF_DI_SETITEM 0x8000

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1)))

struct TOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
using TTTOOLINFOW = TOOLINFOW;
using LPTOOLINFOW = TOOLINFOW*;
// The record's sizes by version: the first ends at the text, the second (the one most
// callers give) at lParam, the third is the whole record.
#define TTTOOLINFOW_V1_SIZE (offsetof(TOOLINFOW, lpszText) + sizeof(LPWSTR))
#define TTTOOLINFOW_V2_SIZE (offsetof(TOOLINFOW, lParam) + sizeof(LPARAM))
#define TTTOOLINFOW_V3_SIZE (sizeof(TOOLINFOW))

// TTM_ADDTOOLW, TTM_SETTOOLINFOW and friends refuse a record whose cbSize is below
// TTTOOLINFOW_V1_SIZE; a first-version record has no lParam.
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)
#define TTM_ADDTOOLW (WM_USER + 50)
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_NEWTOOLRECTW (WM_USER + 52)
#define TTM_GETTOOLINFOW (WM_USER + 53)
#define TTM_SETTOOLINFOW (WM_USER + 54)
#define TTM_GETTEXTW (WM_USER + 56)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)
#define TTM_ENUMTOOLSW (WM_USER + 58)
#define TTM_GETCURRENTTOOLW (WM_USER + 59)

#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_NEEDTEXTW TTN_GETDISPINFOW
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)

struct NMTTDISPINFOW {
  NMHDR hdr;
  LPWSTR lpszText;
  WCHAR szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using LPNMTTDISPINFOW = NMTTDISPINFOW*;
using TOOLTIPTEXTW = NMTTDISPINFOW;

// ==== End of the tooltip section ====

// ==== Track bars (track bar section) ====
// A track bar moves its own position for keys (arrows a line, Page Up and Down a page, Home
// and End the ends), clicks on its channel (a page toward the click) and thumb drags, then
// tells the parent with WM_HSCROLL (WM_VSCROLL for TBS_VERT): the TB_* code, with the position
// in the high word for TB_THUMBTRACK and TB_THUMBPOSITION; TB_ENDTRACK when the key or button
// is released. Moves that change nothing tell nothing; TBM_SETPOS tells nothing at all. The
// smallest position is at the left (the top for TBS_VERT).

#define TRACKBAR_CLASSW u"msctls_trackbar32"

#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_ENABLESELRANGE 0x0020
#define TBS_FIXEDLENGTH 0x0040
#define TBS_NOTHUMB 0x0080

#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)

#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ==== End of the track bar section ====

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
