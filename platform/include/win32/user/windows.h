// Windows: classes, creation and destruction, window longs, text, state, focus and capture.
#pragma once

#include "win32/base.h"

// A headless window system: every window has a class, a procedure, a size, a position, a
// text and a state, but nothing is shown. Windows belong to the thread that creates them and
// are used from it. Every handle is checked: a stale or made-up handle fails with
// ERROR_INVALID_WINDOW_HANDLE. A window's rectangle is its client area (no frame is drawn);
// a child's is in its parent's client coordinates, a top-level window's in screen ones.

#ifndef ERROR_TLW_WITH_WSCHILD
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif
#ifndef ERROR_NOT_ENOUGH_MEMORY
#define ERROR_NOT_ENOUGH_MEMORY 8L
#endif

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL(CALLBACK*)(HWND, LPARAM);

#define MAKEINTATOM(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};
using PWNDCLASSW = WNDCLASSW*;
using LPWNDCLASSW = WNDCLASSW*;

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};
using PWNDCLASSEXW = WNDCLASSEXW*;
using LPWNDCLASSEXW = WNDCLASSEXW*;

struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW*;

struct STYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
};
using LPSTYLESTRUCT = STYLESTRUCT*;

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L

#define CW_USEDEFAULT (static_cast<int>(0x80000000))
#define HWND_DESKTOP (static_cast<HWND>(nullptr))
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3)))

// Window longs. The dialog longs sit in a dialog's extra bytes, each pointer-sized.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT)))
#define DWLP_USER (DWLP_DLGPROC + static_cast<int>(sizeof(void*)))
#define DLGWINDOWEXTRA 30

// Class longs.
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// SetWindowPos.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200
#define HWND_TOP (static_cast<HWND>(nullptr))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<LONG_PTR>(1)))

// Registers a class of the instance (or a global one with CS_GLOBALCLASS); returns its atom,
// 0 with ERROR_CLASS_ALREADY_EXISTS when the instance has one of that name already.
LUMO_API ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx);
LUMO_API ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass);
// Fails with ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
LUMO_API BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
LUMO_API BOOL WINAPI GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx);
LUMO_API int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
LUMO_API ULONG_PTR WINAPI GetClassLongPtrW(HWND hWnd, int nIndex);
LUMO_API ULONG_PTR WINAPI SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);

// Sends WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, then WM_PARENTNOTIFY to the parent of a
// child and WM_SHOWWINDOW for WS_VISIBLE. WM_NCCREATE answering FALSE or WM_CREATE -1 destroys
// the window and fails. For a child, hMenu is its id.
LUMO_API HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                                     int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                     HINSTANCE hInstance, LPVOID lpParam);
// Destroys the window's owned windows, then sends WM_DESTROY to it and its children (parent
// first) and WM_NCDESTROY to them (children first); the handles are stale afterwards.
LUMO_API BOOL WINAPI DestroyWindow(HWND hWnd);
LUMO_API BOOL WINAPI IsWindow(HWND hWnd);
LUMO_API BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd);
// The parent of a child, the owner of a top-level window.
LUMO_API HWND WINAPI GetParent(HWND hWnd);
LUMO_API HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent);
LUMO_API HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags);
// Children are kept in creation order: GW_CHILD is the first created.
LUMO_API HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);
// A direct child of that id; null with ERROR_CONTROL_ID_NOT_FOUND.
LUMO_API HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
LUMO_API int WINAPI GetDlgCtrlID(HWND hWnd);
// Enumerates all descendants, each before its own children.
LUMO_API BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);

LUMO_API LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex);
// GWL_STYLE and GWL_EXSTYLE send WM_STYLECHANGING and WM_STYLECHANGED; GWLP_WNDPROC subclasses.
LUMO_API LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LUMO_API LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex);
LUMO_API LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);

LUMO_API BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString);
LUMO_API int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
LUMO_API int WINAPI GetWindowTextLengthW(HWND hWnd);

// Answers whether the window was visible before; WM_SHOWWINDOW only when that changes.
LUMO_API BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
// Visible when the window and all its ancestors have WS_VISIBLE.
LUMO_API BOOL WINAPI IsWindowVisible(HWND hWnd);
// Answers whether the window was disabled before; WM_ENABLE only when that changes. A window
// disabled while it has the focus loses it.
LUMO_API BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
LUMO_API BOOL WINAPI IsWindowEnabled(HWND hWnd);

// Sends WM_KILLFOCUS to the window losing the focus, then WM_SETFOCUS to the new one; answers
// the window that had it.
LUMO_API HWND WINAPI SetFocus(HWND hWnd);
LUMO_API HWND WINAPI GetFocus(void);
LUMO_API HWND WINAPI GetActiveWindow(void);
LUMO_API HWND WINAPI SetActiveWindow(HWND hWnd);
LUMO_API BOOL WINAPI SetForegroundWindow(HWND hWnd);
LUMO_API HWND WINAPI GetForegroundWindow(void);
LUMO_API HWND WINAPI SetCapture(HWND hWnd);
LUMO_API HWND WINAPI GetCapture(void);
LUMO_API BOOL WINAPI ReleaseCapture(void);

// ---- Top-level windows of every process ----
// Each process publishes its top-level windows (not children, not message-only windows), so
// that another process finds them and reaches them with ShowWindow, SetForegroundWindow,
// PostMessageW, SendMessageW, IsWindow, IsWindowVisible, GetWindowTextW, GetClassNameW and
// GetWindowThreadProcessId. Only messages of plain numbers cross (WM_CLOSE, WM_COMMAND,
// WM_NULL, messages from WM_USER up), and WM_SETTEXT and WM_GETTEXT with their text copied;
// a message with other pointers fails with ERROR_INVALID_MESSAGE, and a posted one with
// ERROR_MESSAGE_SYNC_ONLY. A call that the window's thread does not carry out in time fails
// with ERROR_TIMEOUT; a window whose process is gone is never found.
#ifndef ERROR_INVALID_MESSAGE
#define ERROR_INVALID_MESSAGE 1002L
#endif
#ifndef ERROR_MESSAGE_SYNC_ONLY
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#endif

// The first top-level window, the newest first, whose class and title match (both without
// regard to case; a null argument matches any); null if there is none. The last error is
// left as it was.
LUMO_API HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
LUMO_API HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
// The same among the top-level windows (null parent), this process's message-only windows
// (HWND_MESSAGE) or a window's children, starting after hWndChildAfter.
LUMO_API HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow);
// Every top-level window, the newest first, until the callback answers FALSE (then FALSE).
LUMO_API BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// The thread that made the window; its process id into lpdwProcessId when not null. 0 for a
// stale handle.
LUMO_API DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
