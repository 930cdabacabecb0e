// The operator of modal windows and the recorder of message boxes, for tests and host programs.
#pragma once

#include "win32/base.h"

// The answers (button ids) the next message boxes get, in order; once they are used up, or
// with none set, each box answers with its default button. An answer that is no button of
// the box it meets is used up and the box's default button answers instead.
LUMO_API void LumoSetMessageBoxAnswers(const int* answers, int count);
// How many scripted answers are still waiting.
LUMO_API int LumoPendingMessageBoxAnswers(void);

// Boxes shown since the last reset, oldest first.
LUMO_API int LumoMessageBoxCount(void);
// Box `index`: its caption and text (NUL-terminated, cut to the room given; null buffers are
// skipped), its style and the answer it gave. FALSE for an index out of range.
LUMO_API BOOL LumoGetMessageBox(int index, WCHAR* caption, int captionSize, WCHAR* text, int textSize,
                                UINT* style, int* answer);
LUMO_API void LumoClearMessageBoxes(void);

// The state GetKeyState reports for a virtual key: held down, toggled (Caps Lock). All keys
// are up and untoggled after a reset.
LUMO_API void LumoSetKeyState(int virtualKey, BOOL down, BOOL toggled);

// ---- The operator of modal windows ----
// A modal window (a dialog run by DialogBoxParamW, a message box) waits for a person; here
// the operator acts for one. Whenever the window has nothing queued, the operator is called
// with it and acts through the functions below, which queue the input a person's mouse and
// keyboard would produce. It answers TRUE to be called again once that input is handled, or
// FALSE to leave the window, which then ends as Escape would, or LUMO_OPERATOR_WAIT
// (win32/testing/desktop.h) for a window that another process ends. Without an operator a modal
// window ends as Escape would at once, and says so on standard error.
typedef BOOL (*LumoOperatorFn)(HWND window, void* context);
LUMO_API void LumoSetOperator(LumoOperatorFn fn, void* context);

// A window of the tree as a person sees it.
typedef struct LumoWindowInfo {
  HWND hwnd;
  HWND parent;  // null for the window the tree was asked for
  int id;
  DWORD style;
  DWORD exStyle;
  BOOL visible;
  BOOL enabled;
  BOOL focused;
  RECT rect;  // on the screen
  WCHAR className[32];
  WCHAR text[256];  // cut to the room
} LumoWindowInfo;
// The window and all its descendants, each before its own children; answers how many there
// are (more than `capacity` when the room was short) or -1 for a stale window.
LUMO_API int LumoDescribeWindows(HWND window, LumoWindowInfo* out, int capacity);

// A left click at the middle of the window (button down and up); FALSE for a stale, hidden or
// disabled window.
LUMO_API BOOL LumoClick(HWND window);
// A right click at the middle of the window, which asks for its context menu.
LUMO_API BOOL LumoRightClick(HWND window);
// A key pressed and released, to the window with the focus; F1 also asks that window for help.
LUMO_API BOOL LumoPressKey(UINT virtualKey);
// Text typed character by character into the window with the focus.
LUMO_API BOOL LumoTypeText(const WCHAR* text);
// A row of a list box or combo box, or a tab of a tab control, chosen with the mouse: a combo box's list is dropped with
// a click on the box first (unless it is down already), then the row is clicked. A list view's
// row is scrolled into view line by line first, then clicked on its first column's text. FALSE
// for a window of another kind, a hidden or disabled one, or a row that is not there or (but
// for a list view) not in view.
LUMO_API BOOL LumoChooseRow(HWND control, int row);
// The left button pressed at one point of the window's client area, the mouse moved to another
// with the button held, and released there.
LUMO_API BOOL LumoDrag(HWND window, POINT from, POINT to);
// The close box of a top-level window.
LUMO_API BOOL LumoCloseWindow(HWND window);

// How many times MessageBeep sounded since the last reset (a control refusing a key beeps).
LUMO_API int LumoBeepCount(void);
