// Shell services: the common property sheet host's protocol. Each area keeps its declarations
// in its own marked section.
#pragma once

#include "win32/comctl.h"

// ==== The common property sheet host (sheet host section) ====
// The host (CommonPropertySheetUIW, in the system folder's compstui.dll) calls the caller's
// sheet function with PROPSHEETUI_INFO: INIT (the function adds its pages through
// pfnComPropSheet; it answers a positive value to go on), GET_INFO_HEADER (lParam: the
// header to fill: title, flags), then runs the pages as one modal sheet, and ends with
// DESTROY (lParam nonzero when the sheet was closed with OK). CPSFUNC_SET_RESULT, called by a
// page, re-enters the function with SET_RESULT (lParam: SETRESULT_INFO naming the page); the
// function's Result at the end is what the caller's pResult gets.

struct PROPSHEETUI_INFO;
using PFNPROPSHEETUI = LONG(CALLBACK*)(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);
using PFNCOMPROPSHEET = LONG_PTR(CALLBACK*)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

#define PROPSHEETUI_INFO_VERSION 0x0100
#define PSUIINFO_UNICODE 0x0001

#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3
#define PROPSHEETUI_REASON_GET_ICON 4

struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
using PPROPSHEETUI_INFO = PROPSHEETUI_INFO*;

#define PSUIHDRF_OBSOLETE 0x0001
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004
#define PSUIHDRF_USEHICON 0x0008
#define PSUIHDRF_DEFTITLE 0x0010
#define PSUIHDRF_EXACT_PTITLE 0x0020

struct PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  union {
    HICON hIcon;
    ULONG_PTR IconID;
  };
};
using PPROPSHEETUI_INFO_HEADER = PROPSHEETUI_INFO_HEADER*;

struct SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
};
using PSETRESULT_INFO = SETRESULT_INFO*;

#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
#define CPSFUNC_ADD_PCOMPROPSHEETUIW 3
#define CPSFUNC_ADD_PFNPROPSHEETUIW 5
#define CPSFUNC_DELETE_HCOMPROPSHEET 6
#define CPSFUNC_SET_HSTARTPAGE 7
#define CPSFUNC_GET_PAGECOUNT 8
#define CPSFUNC_SET_RESULT 9

#define CPSUI_CANCEL 0
#define CPSUI_OK 1
#define CPSUI_RESTARTWINDOWS 2
#define CPSUI_REBOOTSYSTEM 3

#define ERR_CPSUI_GETLASTERROR (-1)
#define ERR_CPSUI_INTERNAL_ERROR (-10004)
#define ERR_CPSUI_NO_PROPSHEETPAGE (-10006)

// The host's entry, as the print system calls it; declared for callers that link it by name.
using PFNCOMMONPROPERTYSHEETUIW = LONG(WINAPI*)(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                                LPDWORD pResult);

// ==== End of the sheet host section ====

// ==== Help (help section) ====
// WinHelpW opens a help file at a topic. The desktop has no help viewer: every call is recorded
// (win32/testing/shell.h) and answers TRUE; nothing runs. HELP_WM_HELP and HELP_CONTEXTMENU
// take dwData as a list of {control id, help context id} DWORD pairs ended by {0, 0}; the
// list is copied when the call is made.

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_SETCONTENTS 0x0005
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FORCEFILE 0x0009
#define HELP_CONTEXTMENU 0x000A
#define HELP_FINDER 0x000B
#define HELP_WM_HELP 0x000C
#define HELP_SETPOPUP_POS 0x000D
#define HELP_KEY 0x0101

LUMO_API BOOL WINAPI WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);

// ==== End of the help section ====

// ==== Shell execute (shell execute section) ====
// ShellExecuteW opens a file or address with a verb. Nothing runs on the headless desktop:
// each call is recorded (win32/testing/shell.h). The answer is above 32 on success, else an
// SE_ERR_* code (a missing or empty file answers SE_ERR_FNF, the same value as
// ERROR_FILE_NOT_FOUND).

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

LUMO_API HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                                        LPCWSTR lpDirectory, INT nShowCmd);
LUMO_API HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                                        LPCSTR lpDirectory, INT nShowCmd);

// ==== End of the shell execute section ====

// ==== Version information (version section) ====
// The VERSIONINFO resource of a module file, read without running the module. Size 0 with
// ERROR_FILE_NOT_FOUND (no such file), ERROR_RESOURCE_DATA_NOT_FOUND (not a module, or one
// without resources), ERROR_RESOURCE_TYPE_NOT_FOUND (resources but no version), or
// ERROR_INVALID_DATA (a damaged block). GetFileVersionInfoW fails with
// ERROR_INSUFFICIENT_BUFFER when dwLen is short of the size: a cut block could not be read safely.

#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VS_FF_DEBUG 0x00000001L
#define VS_FF_PRERELEASE 0x00000002L
#define VS_FF_PATCHED 0x00000004L
#define VS_FF_PRIVATEBUILD 0x00000008L
#define VS_FF_INFOINFERRED 0x00000010L
#define VS_FF_SPECIALBUILD 0x00000020L
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_UNKNOWN 0x00000000L
#define VFT_APP 0x00000001L
#define VFT_DLL 0x00000002L
#define VFT_DRV 0x00000003L
#define VFT2_UNKNOWN 0x00000000L
#define VFT2_DRV_PRINTER 0x00000001L

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

LUMO_API DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
LUMO_API BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// lpSubBlock: "\\" (the VS_FIXEDFILEINFO), "\\VarFileInfo\\Translation" (language and code
// page WORD pairs), "\\StringFileInfo\\040904b0\\FileVersion" (a string; *puLen counts its
// characters with the terminator). Keys compare without regard to case. FALSE when the path
// names nothing or a block inside is damaged.
LUMO_API BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);

// ==== End of the version section ====

#include "win32/common_dialogs.h"
