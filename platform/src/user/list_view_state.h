// The list view's own state and what its message handling shares with its layout and painting.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win32/comctl.h"

namespace lumo::platform::detail {

inline constexpr int kListHeaderHeight = 17;
inline constexpr int kListRowHeight = 14;
// The check box of LVS_EX_CHECKBOXES sits in this many pixels before the first column's text.
inline constexpr int kListStateIconWidth = 16;

struct ListViewColumn {
  std::u16string text;
  int width = 0;
  int format = LVCFMT_LEFT;
  int subItem = 0;
};

struct ListViewRow {
  std::map<int, std::u16string> texts;  // by sub-item; 0 is the item's own text
  UINT state = 0;
  LPARAM param = 0;
};

struct ListViewState {
  std::vector<ListViewColumn> columns;
  std::vector<ListViewRow> rows;
  int top = 0;  // the first row in view
  DWORD exStyle = 0;
  HFONT font = nullptr;
};

// The state of a live list view, or null; ListViewMutex must be held.
ListViewState* FindListView(HWND hwnd);
std::mutex& ListViewMutex();

// Runs `fn` on the list's state under the lock (on an empty state for a window that is none);
// callers hold nothing across a sent message.
template <class Fn>
auto WithListView(HWND hwnd, Fn fn) {
  std::lock_guard lock(ListViewMutex());
  ListViewState* state = FindListView(hwnd);
  ListViewState none;
  return fn(state != nullptr ? *state : none);
}

// Layout (list_view_layout.cpp): whole rows that fit below the header (at least one).
int RowsPerPage(HWND hwnd);
// LVM_GETITEMRECT and LVM_GETSUBITEMRECT: the rectangle's left names the part, its top the
// sub-item. FALSE for an item that is not there.
BOOL ItemRect(HWND hwnd, int index, RECT* rect, bool subItem);
// Fills in the item, sub-item and where on it a point falls.
void HitTest(HWND hwnd, LVHITTESTINFO& hit);
void PaintListView(HWND hwnd);

}  // namespace lumo::platform::detail
