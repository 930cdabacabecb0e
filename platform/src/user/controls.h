// Window procedures of the predefined control classes and the dialog class.
#pragma once

#include "win32/user.h"

namespace lumo::platform::detail {

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TabControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TooltipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TrackBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Drops the state of a window's own scroll bars when it goes away.
void ForgetScrollBars(HWND hwnd);

// A scroll bar control's layout along its length: arrows at both ends, the thumb in the track.
struct ScrollBarLayout {
  int length = 0;
  int arrow = 0;
  int thumbStart = 0;
  int thumbLength = 0;
};
// Where the control draws its arrows, and its thumb standing at `pos` (held to its range).
ScrollBarLayout ScrollBarLayoutAt(HWND bar, int pos);

// Tells the parent of a control of a notification through WM_COMMAND.
inline void NotifyParent(HWND control, WORD code) {
  const HWND parent = GetParent(control);
  if (parent != nullptr)
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

}  // namespace lumo::platform::detail
