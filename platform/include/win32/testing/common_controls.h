// The operator's hands on the common controls' items: a tree view item chosen with the mouse.
#pragma once

#include "win32/comctl.h"

// A tree view item clicked on its text, as a person reaches it: the buttons of its collapsed
// parents are clicked first, outermost first, and the rows scrolled line by line to bring each
// into view. The clicks assume the tree's parent lets each item expand. FALSE for a window that
// is no tree view, a hidden or disabled one, or an item that is not there.
LUMO_API BOOL LumoChooseTreeItem(HWND tree, HTREEITEM item);
