// The list view in report view: columns, items with sub-items, selection and focus with the
// parent asked before each change, scrolling by rows, and the input of a person.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "internal/reset.h"
#include "internal/text.h"
#include "user/controls.h"
#include "user/list_view_state.h"
#include "win32/comctl.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

constexpr UINT kSelectionBits = LVIS_SELECTED | LVIS_FOCUSED;
// Width of a column sized to its texts: 6 pixels a character and a margin either side.
constexpr int kCharWidth = 6;
constexpr int kTextMargin = 12;

struct ListViews {
  std::mutex mutex;
  std::map<HWND, ListViewState> controls;
};

ListViews& All() {
  static ListViews all;
  return all;
}
void ResetListViews() {
  std::lock_guard lock(All().mutex);
  All().controls.clear();
}
const ResetRegistrar kReset(ResetListViews);

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
bool SingleSelection(HWND hwnd) { return (StyleOf(hwnd) & LVS_SINGLESEL) != 0; }

std::u16string TextIn(LPCWSTR text) {
  if (text == nullptr || text == LPSTR_TEXTCALLBACKW) return {};
  return text;
}

// Copies a text cut to `room` characters with its terminator; answers the characters copied.
int CopyOut(const std::u16string& text, LPWSTR out, int room) {
  if (out == nullptr || out == LPSTR_TEXTCALLBACKW || room <= 0) return 0;
  const auto n = std::min(text.size(), static_cast<std::size_t>(room - 1));
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
  return static_cast<int>(n);
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

LRESULT Notify(HWND hwnd, NMHDR& header, UINT code) {
  const HWND parent = GetParent(hwnd);
  header = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  if (parent == nullptr) return 0;
  return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT NotifyItem(HWND hwnd, UINT code, int item, UINT newState, UINT oldState, UINT changed, LPARAM param) {
  NMLISTVIEW note{};
  note.iItem = item;
  note.uNewState = newState;
  note.uOldState = oldState;
  note.uChanged = changed;
  note.lParam = param;
  return Notify(hwnd, note.hdr, code);
}

// One item's state bits and data; false when there is no such item.
bool ReadItem(HWND hwnd, int index, UINT& state, LPARAM& param) {
  return WithListView(hwnd, [&](ListViewState& s) {
    if (index < 0 || index >= static_cast<int>(s.rows.size())) return false;
    state = s.rows[static_cast<std::size_t>(index)].state;
    param = s.rows[static_cast<std::size_t>(index)].param;
    return true;
  });
}

// Asks for one item's state bits under `mask` to become `state`, makes the change and tells
// it; false when the parent refused or the item is gone.
bool ChangeState(HWND hwnd, int index, UINT state, UINT mask) {
  UINT old = 0;
  LPARAM param = 0;
  const bool found = ReadItem(hwnd, index, old, param);
  if (!found) return false;
  const UINT next = (old & ~mask) | (state & mask);
  if (next == old) return true;
  if (NotifyItem(hwnd, LVN_ITEMCHANGING, index, next, old, LVIF_STATE, param) != 0 || !IsWindow(hwnd)) return false;
  const bool stored = WithListView(hwnd, [&](ListViewState& s) {
    if (index >= static_cast<int>(s.rows.size())) return false;
    UINT& now = s.rows[static_cast<std::size_t>(index)].state;
    now = (now & ~mask) | (state & mask);
    return true;
  });
  if (!stored) return false;
  Redraw(hwnd);
  NotifyItem(hwnd, LVN_ITEMCHANGED, index, next, old, LVIF_STATE, param);
  return true;
}

// Items other than `keep` holding any of `bits`.
std::vector<int> OthersWith(HWND hwnd, int keep, UINT bits) {
  return WithListView(hwnd, [&](ListViewState& s) {
    std::vector<int> out;
    for (std::size_t i = 0; i < s.rows.size(); ++i)
      if (static_cast<int>(i) != keep && (s.rows[i].state & bits) != 0) out.push_back(static_cast<int>(i));
    return out;
  });
}

// A state change by message: the item is asked first; a new selection in a single-selection
// list and a new focus are then taken off the other items before the item is told.
BOOL SetStateByMessage(HWND hwnd, int index, UINT state, UINT mask) {
  if (index == -1) {
    // Every item at once: one item alone can hold the focus or a single selection.
    if ((state & mask & LVIS_FOCUSED) != 0) mask &= ~static_cast<UINT>(LVIS_FOCUSED);
    if (SingleSelection(hwnd) && (state & mask & LVIS_SELECTED) != 0) mask &= ~static_cast<UINT>(LVIS_SELECTED);
    const int count = WithListView(hwnd, [](ListViewState& s) { return static_cast<int>(s.rows.size()); });
    for (int i = 0; i < count && IsWindow(hwnd); ++i) ChangeState(hwnd, i, state, mask);
    return TRUE;
  }
  UINT old = 0;
  LPARAM param = 0;
  const bool found = ReadItem(hwnd, index, old, param);
  if (!found) return FALSE;
  const UINT next = (old & ~mask) | (state & mask);
  if (next == old) return TRUE;
  if (NotifyItem(hwnd, LVN_ITEMCHANGING, index, next, old, LVIF_STATE, param) != 0 || !IsWindow(hwnd)) return FALSE;
  const UINT gained = next & ~old;
  if ((gained & LVIS_SELECTED) != 0 && SingleSelection(hwnd))
    for (int other : OthersWith(hwnd, index, LVIS_SELECTED)) ChangeState(hwnd, other, 0, LVIS_SELECTED);
  if ((gained & LVIS_FOCUSED) != 0)
    for (int other : OthersWith(hwnd, index, LVIS_FOCUSED)) ChangeState(hwnd, other, 0, LVIS_FOCUSED);
  if (!IsWindow(hwnd)) return FALSE;
  const bool stored = WithListView(hwnd, [&](ListViewState& s) {
    if (index >= static_cast<int>(s.rows.size())) return false;
    UINT& now = s.rows[static_cast<std::size_t>(index)].state;
    now = (now & ~mask) | (state & mask);
    return true;
  });
  if (!stored) return FALSE;
  Redraw(hwnd);
  NotifyItem(hwnd, LVN_ITEMCHANGED, index, next, old, LVIF_STATE, param);
  return TRUE;
}

BOOL EnsureVisible(HWND hwnd, int index) {
  const int perPage = RowsPerPage(hwnd);
  const bool moved = WithListView(hwnd, [&](ListViewState& s) {
    if (index < 0 || index >= static_cast<int>(s.rows.size())) return false;
    const int before = s.top;
    if (index < s.top) s.top = index;
    else if (index >= s.top + perPage) s.top = index - perPage + 1;
    return s.top != before;
  });
  if (moved) Redraw(hwnd);
  return WithListView(hwnd, [&](ListViewState& s) { return index >= 0 && index < static_cast<int>(s.rows.size()); });
}

void ScrollTo(HWND hwnd, int top) {
  const int perPage = RowsPerPage(hwnd);
  const bool moved = WithListView(hwnd, [&](ListViewState& s) {
    const int before = s.top;
    s.top = std::clamp(top, 0, std::max(static_cast<int>(s.rows.size()) - perPage, 0));
    return s.top != before;
  });
  if (moved) Redraw(hwnd);
}

void Scroll(HWND hwnd, WORD request, int thumb) {
  const int perPage = RowsPerPage(hwnd);
  const auto [top, count] = WithListView(hwnd, [](ListViewState& s) { return std::pair{s.top, static_cast<int>(s.rows.size())}; });
  switch (request) {
    case SB_LINEUP: ScrollTo(hwnd, top - 1); break;
    case SB_LINEDOWN: ScrollTo(hwnd, top + 1); break;
    case SB_PAGEUP: ScrollTo(hwnd, top - perPage); break;
    case SB_PAGEDOWN: ScrollTo(hwnd, top + perPage); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollTo(hwnd, thumb); break;
    case SB_TOP: ScrollTo(hwnd, 0); break;
    case SB_BOTTOM: ScrollTo(hwnd, count); break;
    default: break;
  }
}

// A person chose an item: without `toggle` the other items lose selection and focus first,
// then the item is selected and focused; with it (Ctrl in a multiple-selection list) only the
// focus moves and the item's selection flips.
void ChooseByPerson(HWND hwnd, int index, bool toggle) {
  if (toggle && !SingleSelection(hwnd)) {
    for (int other : OthersWith(hwnd, index, LVIS_FOCUSED)) ChangeState(hwnd, other, 0, LVIS_FOCUSED);
    const UINT state = WithListView(hwnd, [&](ListViewState& s) {
      return index < static_cast<int>(s.rows.size()) ? s.rows[static_cast<std::size_t>(index)].state : 0u;
    });
    ChangeState(hwnd, index, ((state & LVIS_SELECTED) ^ LVIS_SELECTED) | LVIS_FOCUSED, kSelectionBits);
  } else {
    for (int other : OthersWith(hwnd, index, kSelectionBits)) ChangeState(hwnd, other, 0, kSelectionBits);
    ChangeState(hwnd, index, kSelectionBits, kSelectionBits);
  }
  if (IsWindow(hwnd)) EnsureVisible(hwnd, index);
}

void ToggleCheck(HWND hwnd, int index) {
  const UINT state = WithListView(hwnd, [&](ListViewState& s) {
    return index < static_cast<int>(s.rows.size()) ? s.rows[static_cast<std::size_t>(index)].state : 0u;
  });
  const UINT checked = (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
  ChangeState(hwnd, index, INDEXTOSTATEIMAGEMASK(checked ? 1 : 2), LVIS_STATEIMAGEMASK);
}

int FocusedItem(HWND hwnd) {
  return WithListView(hwnd, [](ListViewState& s) {
    for (std::size_t i = 0; i < s.rows.size(); ++i)
      if ((s.rows[i].state & LVIS_FOCUSED) != 0) return static_cast<int>(i);
    return -1;
  });
}

void Key(HWND hwnd, WPARAM key) {
  NMLVKEYDOWN note{};
  note.wVKey = static_cast<WORD>(key);
  Notify(hwnd, note.hdr, LVN_KEYDOWN);
  if (!IsWindow(hwnd)) return;
  const int count = WithListView(hwnd, [](ListViewState& s) { return static_cast<int>(s.rows.size()); });
  if (count == 0) return;
  const int focused = FocusedItem(hwnd);
  const int page = std::max(RowsPerPage(hwnd) - 1, 1);
  int target = -1;
  switch (key) {
    case VK_DOWN: target = std::min(focused + 1, count - 1); break;
    case VK_UP: target = std::max(focused - 1, 0); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_NEXT: target = std::min(std::max(focused, 0) + page, count - 1); break;
    case VK_PRIOR: target = std::max(focused - page, 0); break;
    case VK_SPACE: {
      const int item = std::max(focused, 0);
      const bool checks = WithListView(hwnd, [](ListViewState& s) { return (s.exStyle & LVS_EX_CHECKBOXES) != 0; });
      if (checks && focused >= 0) ToggleCheck(hwnd, item);
      else ChangeState(hwnd, item, kSelectionBits, kSelectionBits);
      return;
    }
    default: return;
  }
  ChooseByPerson(hwnd, target, false);
}

void Click(HWND hwnd, WPARAM keys, LPARAM point, bool twice) {
  if (!twice) SetFocus(hwnd);
  if (!IsWindow(hwnd)) return;
  LVHITTESTINFO hit{{GET_X_LPARAM(point), GET_Y_LPARAM(point)}, 0, -1, 0};
  HitTest(hwnd, hit);
  if (!twice) {
    if (hit.iItem >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) != 0) {
      ToggleCheck(hwnd, hit.iItem);
    } else if (hit.iItem >= 0) {
      ChooseByPerson(hwnd, hit.iItem, (keys & MK_CONTROL) != 0);
    } else {
      for (int other : OthersWith(hwnd, -1, LVIS_SELECTED)) ChangeState(hwnd, other, 0, LVIS_SELECTED);
    }
    if (!IsWindow(hwnd)) return;
  }
  NMITEMACTIVATE note{};
  note.iItem = hit.iItem;
  note.iSubItem = hit.iItem >= 0 ? hit.iSubItem : 0;
  note.ptAction = hit.pt;
  note.uKeyFlags = 0;
  Notify(hwnd, note.hdr, twice ? NM_DBLCLK : NM_CLICK);
}

LRESULT InsertItem(HWND hwnd, const LVITEMW* item) {
  if (item == nullptr || item->iItem < 0 || item->iSubItem != 0) return -1;
  ListViewRow row;
  if ((item->mask & LVIF_TEXT) != 0) row.texts[0] = TextIn(item->pszText);
  if ((item->mask & LVIF_PARAM) != 0) row.param = item->lParam;
  if ((item->mask & LVIF_STATE) != 0) row.state = item->state & item->stateMask;
  const DWORD style = StyleOf(hwnd);
  const int index = WithListView(hwnd, [&](ListViewState& s) {
    if ((s.exStyle & LVS_EX_CHECKBOXES) != 0 && (row.state & LVIS_STATEIMAGEMASK) == 0)
      row.state |= INDEXTOSTATEIMAGEMASK(1);
    std::size_t at = std::min(static_cast<std::size_t>(item->iItem), s.rows.size());
    if ((style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) != 0) {
      const bool down = (style & LVS_SORTDESCENDING) != 0;
      const std::u16string key = FoldCase(row.texts[0]);
      at = 0;
      while (at < s.rows.size()) {
        const std::u16string other = FoldCase(s.rows[at].texts[0]);
        if (down ? other < key : other <= key) ++at;
        else break;
      }
    }
    // One item alone holds the focus, and a single selection.
    for (ListViewRow& other : s.rows) {
      if ((row.state & LVIS_FOCUSED) != 0) other.state &= ~static_cast<UINT>(LVIS_FOCUSED);
      if ((row.state & LVIS_SELECTED) != 0 && (style & LVS_SINGLESEL) != 0) other.state &= ~static_cast<UINT>(LVIS_SELECTED);
    }
    s.rows.insert(s.rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
    return static_cast<int>(at);
  });
  Redraw(hwnd);
  const LPARAM param = (item->mask & LVIF_PARAM) != 0 ? item->lParam : 0;
  NotifyItem(hwnd, LVN_INSERTITEM, index, 0, 0, 0, param);
  return index;
}

BOOL GetItem(HWND hwnd, LVITEMW* item) {
  if (item == nullptr || item->iSubItem < 0) return FALSE;
  return WithListView(hwnd, [&](ListViewState& s) -> BOOL {
    if (item->iItem < 0 || item->iItem >= static_cast<int>(s.rows.size())) return FALSE;
    const ListViewRow& row = s.rows[static_cast<std::size_t>(item->iItem)];
    if ((item->mask & LVIF_TEXT) != 0) {
      const auto text = row.texts.find(item->iSubItem);
      CopyOut(text != row.texts.end() ? text->second : std::u16string(), item->pszText, item->cchTextMax);
    }
    if ((item->mask & LVIF_STATE) != 0) item->state = row.state & item->stateMask;
    if ((item->mask & LVIF_PARAM) != 0) item->lParam = row.param;
    if ((item->mask & LVIF_INDENT) != 0) item->iIndent = 0;
    return TRUE;
  });
}

// Text and item data of an item (not a sub-item) are asked for and told like a state change.
BOOL SetItem(HWND hwnd, const LVITEMW* item) {
  if (item == nullptr || item->iSubItem < 0) return FALSE;
  const std::u16string text = TextIn((item->mask & LVIF_TEXT) != 0 ? item->pszText : nullptr);
  if (item->iSubItem > 0) {
    if ((item->mask & LVIF_TEXT) == 0) return FALSE;
    const bool set = WithListView(hwnd, [&](ListViewState& s) {
      if (item->iItem < 0 || item->iItem >= static_cast<int>(s.rows.size())) return false;
      s.rows[static_cast<std::size_t>(item->iItem)].texts[item->iSubItem] = text;
      return true;
    });
    if (set) Redraw(hwnd);
    return set ? TRUE : FALSE;
  }
  UINT changed = 0;
  UINT state = 0;
  LPARAM param = 0;
  const bool found = WithListView(hwnd, [&](ListViewState& s) {
    if (item->iItem < 0 || item->iItem >= static_cast<int>(s.rows.size())) return false;
    ListViewRow& row = s.rows[static_cast<std::size_t>(item->iItem)];
    if ((item->mask & LVIF_TEXT) != 0 && row.texts[0] != text) changed |= LVIF_TEXT;
    if ((item->mask & LVIF_PARAM) != 0 && row.param != item->lParam) changed |= LVIF_PARAM;
    state = row.state;
    param = row.param;
    return true;
  });
  if (!found) return FALSE;
  if (changed != 0) {
    if (NotifyItem(hwnd, LVN_ITEMCHANGING, item->iItem, state, state, changed, param) != 0 || !IsWindow(hwnd)) return FALSE;
    const bool stored = WithListView(hwnd, [&](ListViewState& s) {
      if (item->iItem >= static_cast<int>(s.rows.size())) return false;
      ListViewRow& row = s.rows[static_cast<std::size_t>(item->iItem)];
      if ((changed & LVIF_TEXT) != 0) row.texts[0] = text;
      if ((changed & LVIF_PARAM) != 0) row.param = param = item->lParam;
      return true;
    });
    if (!stored) return FALSE;
    Redraw(hwnd);
    NotifyItem(hwnd, LVN_ITEMCHANGED, item->iItem, state, state, changed, param);
  }
  if ((item->mask & LVIF_STATE) != 0 && IsWindow(hwnd)) return SetStateByMessage(hwnd, item->iItem, item->state, item->stateMask);
  return TRUE;
}

BOOL DeleteItem(HWND hwnd, int index) {
  LPARAM param = 0;
  const bool found = WithListView(hwnd, [&](ListViewState& s) {
    if (index < 0 || index >= static_cast<int>(s.rows.size())) return false;
    param = s.rows[static_cast<std::size_t>(index)].param;
    return true;
  });
  if (!found) return FALSE;
  NotifyItem(hwnd, LVN_DELETEITEM, index, 0, 0, 0, param);
  WithListView(hwnd, [&](ListViewState& s) {
    if (index < static_cast<int>(s.rows.size())) s.rows.erase(s.rows.begin() + index);
    s.top = std::clamp(s.top, 0, std::max(static_cast<int>(s.rows.size()) - 1, 0));
    return 0;
  });
  Redraw(hwnd);
  return TRUE;
}

// The parent hears of the whole deletion once and, unless it answers nonzero, of each item.
BOOL DeleteAllItems(HWND hwnd) {
  const std::vector<LPARAM> params = WithListView(hwnd, [](ListViewState& s) {
    std::vector<LPARAM> out;
    for (const ListViewRow& row : s.rows) out.push_back(row.param);
    return out;
  });
  if (params.empty()) return TRUE;
  const bool each = NotifyItem(hwnd, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0) == 0;
  for (std::size_t i = 0; each && i < params.size() && IsWindow(hwnd); ++i)
    NotifyItem(hwnd, LVN_DELETEITEM, static_cast<int>(i), 0, 0, 0, params[i]);
  WithListView(hwnd, [](ListViewState& s) {
    s.rows.clear();
    s.top = 0;
    return 0;
  });
  Redraw(hwnd);
  return TRUE;
}

LRESULT NextItem(HWND hwnd, int start, UINT flags) {
  const UINT wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
  const bool up = (flags & LVNI_ABOVE) != 0;
  return WithListView(hwnd, [&](ListViewState& s) -> LRESULT {
    const int count = static_cast<int>(s.rows.size());
    int i = up ? start - 1 : std::max(start + 1, 0);
    if (start < -1 || start >= count) return -1;
    for (; i >= 0 && i < count; i += up ? -1 : 1)
      if ((s.rows[static_cast<std::size_t>(i)].state & wanted) == wanted) return i;
    return -1;
  });
}

LRESULT InsertColumn(HWND hwnd, int index, const LVCOLUMNW* column) {
  if (column == nullptr || index < 0) return -1;
  const int at = WithListView(hwnd, [&](ListViewState& s) {
    ListViewColumn c;
    const int pos = std::min(index, static_cast<int>(s.columns.size()));
    if ((column->mask & LVCF_TEXT) != 0) c.text = TextIn(column->pszText);
    if ((column->mask & LVCF_WIDTH) != 0) c.width = std::max(column->cx, 0);
    if ((column->mask & LVCF_FMT) != 0) c.format = column->fmt;
    c.subItem = (column->mask & LVCF_SUBITEM) != 0 ? column->iSubItem : pos;
    s.columns.insert(s.columns.begin() + pos, std::move(c));
    s.columns.front().format = LVCFMT_LEFT;  // the first column is always left-aligned
    return pos;
  });
  Redraw(hwnd);
  return at;
}

BOOL GetColumn(HWND hwnd, int index, LVCOLUMNW* column) {
  if (column == nullptr) return FALSE;
  return WithListView(hwnd, [&](ListViewState& s) -> BOOL {
    if (index < 0 || index >= static_cast<int>(s.columns.size())) return FALSE;
    const ListViewColumn& c = s.columns[static_cast<std::size_t>(index)];
    if ((column->mask & LVCF_FMT) != 0) column->fmt = c.format;
    if ((column->mask & LVCF_WIDTH) != 0) column->cx = c.width;
    if ((column->mask & LVCF_TEXT) != 0) CopyOut(c.text, column->pszText, column->cchTextMax);
    if ((column->mask & LVCF_SUBITEM) != 0) column->iSubItem = c.subItem;
    if ((column->mask & LVCF_ORDER) != 0) column->iOrder = index;
    return TRUE;
  });
}

BOOL SetColumn(HWND hwnd, int index, const LVCOLUMNW* column) {
  if (column == nullptr) return FALSE;
  const BOOL done = WithListView(hwnd, [&](ListViewState& s) -> BOOL {
    if (index < 0 || index >= static_cast<int>(s.columns.size())) return FALSE;
    ListViewColumn& c = s.columns[static_cast<std::size_t>(index)];
    if ((column->mask & LVCF_TEXT) != 0) c.text = TextIn(column->pszText);
    if ((column->mask & LVCF_WIDTH) != 0) c.width = std::max(column->cx, 0);
    if ((column->mask & LVCF_FMT) != 0 && index > 0) c.format = column->fmt;
    if ((column->mask & LVCF_SUBITEM) != 0) c.subItem = column->iSubItem;
    return TRUE;
  });
  if (done) Redraw(hwnd);
  return done;
}

BOOL SetColumnWidth(HWND hwnd, int index, int width) {
  const BOOL done = WithListView(hwnd, [&](ListViewState& s) -> BOOL {
    if (index < 0 || index >= static_cast<int>(s.columns.size())) return FALSE;
    ListViewColumn& c = s.columns[static_cast<std::size_t>(index)];
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
      std::size_t widest = width == LVSCW_AUTOSIZE_USEHEADER ? c.text.size() : 0;
      for (const ListViewRow& row : s.rows) {
        const auto text = row.texts.find(c.subItem);
        if (text != row.texts.end()) widest = std::max(widest, text->second.size());
      }
      c.width = static_cast<int>(std::min<std::size_t>(widest, 4096)) * kCharWidth + kTextMargin;
    } else {
      c.width = std::max(width, 0);
    }
    return TRUE;
  });
  if (done) Redraw(hwnd);
  return done;
}

LRESULT SetExtendedStyle(HWND hwnd, DWORD mask, DWORD style) {
  const DWORD old = WithListView(hwnd, [&](ListViewState& s) {
    const DWORD before = s.exStyle;
    const DWORD bits = mask == 0 ? 0xFFFFFFFFu : mask;
    s.exStyle = (s.exStyle & ~bits) | (style & bits);
    // Check boxes start unchecked.
    if ((s.exStyle & LVS_EX_CHECKBOXES) != 0 && (before & LVS_EX_CHECKBOXES) == 0)
      for (ListViewRow& row : s.rows)
        if ((row.state & LVIS_STATEIMAGEMASK) == 0) row.state |= INDEXTOSTATEIMAGEMASK(1);
    return before;
  });
  Redraw(hwnd);
  return static_cast<LRESULT>(old);
}

LRESULT Destroy(HWND hwnd) {
  DeleteAllItems(hwnd);
  std::lock_guard lock(All().mutex);
  All().controls.erase(hwnd);
  return 0;
}

}  // namespace

ListViewState* FindListView(HWND hwnd) {
  auto found = All().controls.find(hwnd);
  return found != All().controls.end() ? &found->second : nullptr;
}
std::mutex& ListViewMutex() { return All().mutex; }

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      std::lock_guard lock(All().mutex);
      All().controls[hwnd] = ListViewState{};
      return 0;
    }
    case WM_DESTROY: return Destroy(hwnd);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      WithListView(hwnd, [&](ListViewState& s) { return s.font = reinterpret_cast<HFONT>(wParam); });
      if (LOWORD(lParam) != 0) Redraw(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(WithListView(hwnd, [](ListViewState& s) { return s.font; }));
    case WM_PAINT: PaintListView(hwnd); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      Redraw(hwnd);
      NMHDR note{};
      Notify(hwnd, note, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN: Click(hwnd, wParam, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: Click(hwnd, wParam, lParam, true); return 0;
    case WM_KEYDOWN: Key(hwnd, wParam); return 0;
    case WM_VSCROLL: Scroll(hwnd, LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return 0;
    case WM_MOUSEWHEEL: {
      const int lines = -static_cast<short>(HIWORD(wParam)) / 120 * 3;
      const int top = WithListView(hwnd, [](ListViewState& s) { return s.top; });
      ScrollTo(hwnd, top + lines);
      return 0;
    }
    case LVM_GETITEMCOUNT: return WithListView(hwnd, [](ListViewState& s) { return static_cast<LRESULT>(s.rows.size()); });
    case LVM_INSERTITEMW: return InsertItem(hwnd, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMW: return GetItem(hwnd, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMW: return SetItem(hwnd, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW:
    case LVM_GETITEMTEXTW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (item == nullptr) return message == LVM_SETITEMTEXTW ? FALSE : 0;
      LVITEMW copy = *item;
      copy.iItem = static_cast<int>(wParam);
      copy.mask = LVIF_TEXT;
      if (message == LVM_SETITEMTEXTW) return SetItem(hwnd, &copy);
      if (!GetItem(hwnd, &copy) || copy.pszText == nullptr || copy.pszText == LPSTR_TEXTCALLBACKW || copy.cchTextMax <= 0)
        return 0;
      return lstrlenW(copy.pszText);
    }
    case LVM_DELETEITEM: return DeleteItem(hwnd, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS: return DeleteAllItems(hwnd);
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (item == nullptr) return FALSE;
      return SetStateByMessage(hwnd, static_cast<int>(wParam), item->state, item->stateMask);
    }
    case LVM_GETITEMSTATE:
      return WithListView(hwnd, [&](ListViewState& s) -> LRESULT {
        return wParam < s.rows.size() ? s.rows[wParam].state & static_cast<UINT>(lParam) : 0;
      });
    case LVM_GETNEXTITEM: return NextItem(hwnd, static_cast<int>(wParam), LOWORD(lParam));
    case LVM_ENSUREVISIBLE: return EnsureVisible(hwnd, static_cast<int>(wParam));
    case LVM_GETTOPINDEX: return WithListView(hwnd, [](ListViewState& s) { return static_cast<LRESULT>(s.top); });
    case LVM_GETCOUNTPERPAGE: return RowsPerPage(hwnd);
    case LVM_SCROLL: {
      const int top = WithListView(hwnd, [](ListViewState& s) { return s.top; });
      ScrollTo(hwnd, top + static_cast<int>(lParam) / kListRowHeight);
      return TRUE;
    }
    case LVM_GETITEMRECT:
      return ItemRect(hwnd, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam), false);
    case LVM_GETSUBITEMRECT:
      return ItemRect(hwnd, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam), true);
    case LVM_HITTEST: {
      auto* hit = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (hit == nullptr) return -1;
      HitTest(hwnd, *hit);
      return hit->iItem;
    }
    case LVM_INSERTCOLUMNW: return InsertColumn(hwnd, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNW: return GetColumn(hwnd, static_cast<int>(wParam), reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNW: return SetColumn(hwnd, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN: {
      const BOOL done = WithListView(hwnd, [&](ListViewState& s) -> BOOL {
        if (wParam >= s.columns.size()) return FALSE;
        s.columns.erase(s.columns.begin() + static_cast<std::ptrdiff_t>(wParam));
        return TRUE;
      });
      Redraw(hwnd);
      return done;
    }
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(hwnd, static_cast<int>(wParam), static_cast<short>(LOWORD(lParam)));
    case LVM_GETCOLUMNWIDTH:
      return WithListView(hwnd, [&](ListViewState& s) -> LRESULT {
        return wParam < s.columns.size() ? s.columns[wParam].width : 0;
      });
    case LVM_SETEXTENDEDLISTVIEWSTYLE: return SetExtendedStyle(hwnd, static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return WithListView(hwnd, [](ListViewState& s) { return static_cast<LRESULT>(s.exStyle); });
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace lumo::platform::detail
