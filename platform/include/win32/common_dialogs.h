// The common dialogs: colour and file choosers, and their extended error.
#pragma once

#include "win32/base.h"

// Each runs as a modal dialog of the window system that the operator drives; without one it
// ends as Cancel would (FALSE, CommDlgExtendedError 0). Control ids are the system's own.

// CommDlgExtendedError's codes.
#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003
#define CCERR_CHOOSECOLORCODES 0x5000

// The last common dialog's error on this thread; 0 after OK or Cancel.
LUMO_API DWORD WINAPI CommDlgExtendedError(void);

// ---- The colour dialog ----
using LPCCHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;  // 16 colours, read and written back
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
};
using LPCHOOSECOLORW = CHOOSECOLORW*;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_ENABLETEMPLATEHANDLE 0x00000040
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

// The colour dialog's controls: the 48 basic colours start at COLOR_BOX1's row, the custom
// colours at COLOR_CUSTOM1's; Red, Green and Blue are number edits.
#define COLOR_HUE 703
#define COLOR_SAT 704
#define COLOR_LUM 705
#define COLOR_RED 706
#define COLOR_GREEN 707
#define COLOR_BLUE 708
#define COLOR_CURRENT 709
#define COLOR_ADD 712
#define COLOR_MIX 719
#define COLOR_BOX1 720
#define COLOR_CUSTOM1 721

// TRUE with rgbResult on OK; FALSE on Cancel (or with the error for a bad record).
LUMO_API BOOL WINAPI ChooseColorW(LPCHOOSECOLORW lpcc);

// ---- The file dialogs ----
using LPOFNHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;  // pairs of description and pattern ("*.icm;*.icc"), ended by an empty one
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based, in and out
  LPWSTR lpstrFile;    // the initial name in, the chosen path out
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;  // the chosen file's name without its folder
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;     // of the name in lpstrFile
  WORD nFileExtension;  // of the extension after its dot; 0 for none
  LPCWSTR lpstrDefExt;  // added (without a dot) to a name typed without an extension
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000

// The file dialog's control ids (edt1, lst1, cmb1 ...) are in win32/common_dialog_ids.h.

// TRUE with lpstrFile (and the fields after it) on OK. With a path longer than nMaxFile - 1:
// FALSE, FNERR_BUFFERTOOSMALL, and the characters needed (terminator included) in
// lpstrFile[0]. OFN_FILEMUSTEXIST / OFN_PATHMUSTEXIST refuse a missing file or folder with a
// message box and keep the dialog open; OFN_OVERWRITEPROMPT asks before an existing file is
// chosen for saving. Without OFN_NOCHANGEDIR the current directory becomes the file's folder.
LUMO_API BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn);
LUMO_API BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn);
