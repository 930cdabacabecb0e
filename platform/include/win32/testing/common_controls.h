// The operator's input to common controls and scroll bars: spins, scrolls, the pointer
// resting over a window, and tree view items chosen with the mouse.
#pragma once

#include "win32/comctl.h"

// Clicks the up arrow of an up-down control `steps` times (the down arrow for negative steps;
// for UDS_HORZ the right and left arrows). FALSE for a window that is no up-down control, or a
// stale, hidden or disabled one.
LUMO_API BOOL LumoSpin(HWND updown, int steps);

// Scrolls a scroll bar control or a track bar as a person would, `count` times: the line codes
// (SB_LINEUP, SB_LINEDOWN; TB_LINEUP, TB_LINEDOWN) click a scroll bar's arrows and press a
// track bar's arrow keys with the focus on it; the page codes click the page area before or after the thumb (a
// scroll bar's next to its arrow, a track bar's at the start or end of its channel); SB_TOP
// and SB_BOTTOM press Home and End with the focus on the control. SB_THUMBPOSITION and
// SB_THUMBTRACK drag the thumb once, with LumoDrag, to where position `count` stands. FALSE
// for another kind of window, a stale, hidden or disabled one, or another code.
LUMO_API BOOL LumoScroll(HWND window, int code, int count);

// The pointer comes to rest at the middle of the window: the window gets WM_MOUSEMOVE at once,
// and on a fixed platform clock the clock moves past the longest initial delay of the tooltips
// that have the window as a tool, so that the next messages handled show the tip. FALSE for a
// stale or hidden window.
LUMO_API BOOL LumoHover(HWND window);

// A tree view item clicked on its text, as a person reaches it: the buttons of its collapsed
// parents are clicked first, outermost first, and the rows scrolled line by line to bring each
// into view. The clicks assume the tree's parent lets each item expand. FALSE for a window that
// is no tree view, a hidden or disabled one, or an item that is not there.
LUMO_API BOOL LumoChooseTreeItem(HWND tree, HTREEITEM item);
