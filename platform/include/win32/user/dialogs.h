// Dialogs built from the templates of a module's resources, and their item helpers.
#pragma once

#include "win32/base.h"
#include "win32/user/messages.h"

// Dialogs are built from the binary templates of a module's resources (DIALOGEX or DIALOG).
// A damaged template is refused with ERROR_INVALID_DATA. Dialog units follow the dialog font:
// the platform's dialog fonts have a fixed average character of 6 by 13 pixels at 8 points
// (scaled with the point size); a template without a font uses the system font's 8 by 16.

using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
struct DLGTEMPLATE;  // a template is read from its bytes; no fields are declared

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Sends WM_INITDIALOG with dwInitParam once every control exists (focus goes to the first tab
// stop when it answers TRUE), then shows the dialog if its template says WS_VISIBLE.
LUMO_API HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                        DLGPROC lpDialogFunc, LPARAM dwInitParam);
LUMO_API HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, const DLGTEMPLATE* lpTemplate, HWND hWndParent,
                                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Modal: the owner is disabled while the dialog runs, the operator (win32/testing/user.h)
// acts on it, and the answer is what EndDialog was given; -1 when the dialog cannot be made.
LUMO_API INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                        DLGPROC lpDialogFunc, LPARAM dwInitParam);
LUMO_API INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, const DLGTEMPLATE* hDialogTemplate,
                                                HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
LUMO_API BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult);
// Calls the dialog procedure; messages it leaves get the dialog's default handling. Its
// answer for most messages is DWLP_MSGRESULT.
LUMO_API LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
// Keyboard navigation: Tab and Shift+Tab between tab stops, arrows within a group, Enter to
// the default button (IDOK without one), Escape to IDCANCEL.
LUMO_API BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
LUMO_API HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
LUMO_API HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
LUMO_API BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);
// The system font's base units: width in the low word, height in the high word.
LUMO_API LONG WINAPI GetDialogBaseUnits(void);

LUMO_API UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
LUMO_API BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
// Reads a decimal number, optionally signed; *lpTranslated FALSE for text that is not one or
// does not fit.
LUMO_API UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
LUMO_API BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
LUMO_API LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
LUMO_API BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
LUMO_API UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton);
LUMO_API BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
