// The tab control: a row of tabs with one chosen, asking its parent before a click changes it.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "internal/reset.h"
#include "user/control_paint.h"
#include "user/controls.h"
#include "user/draw_classic.h"
#include "win32/comctl.h"

namespace lumo::platform::detail {
namespace {

// Runs the tab control's window procedure over per-window state held in one shared map. Messages
// that read or change tabs reach that state through a helper that runs a callback under a mutex.
// Layout turns the tab texts into rectangles, which serve hit testing, painting and rectangle
// queries alike. Clicks and painting work on a copy of the state, so the parent is asked and told
// about a change with the mutex free. State is reset when the window is created and erased when it
// is destroyed.
constexpr int kTabHeight = 20;
// Widths come from the character count, not from font measurement, so layout needs no device
// context. A four-letter text is 4 * 6 + 12 = 36 wide.
constexpr int kCharWidth = 6;
constexpr int kTabPadding = 12;

// The text decides the tab's width. The data and image are stored and handed back through
// TCM_GETITEMW; layout and painting do not use them.
struct Tab {
  std::u16string text;
  LPARAM data = 0;
  int image = -1;
};

struct TabState {
  std::vector<Tab> tabs;
  // Index into tabs, or -1 while there are none.
  int current = -1;
};

struct Tabs {
  std::mutex mutex;
  std::map<HWND, TabState> controls;
};

Tabs& AllTabs() {
  static Tabs tabs;
  return tabs;
}

void ResetTabs() {
  std::lock_guard lock(AllTabs().mutex);
  AllTabs().controls.clear();
}
const ResetRegistrar kReset(ResetTabs);

// Runs fn under the mutex, which is not recursive: fn must not call With again or send a message
// whose handler could. Looking up an unknown window creates an empty state for it.
template <class Fn>
auto With(HWND hwnd, Fn fn) {
  Tabs& all = AllTabs();
  std::lock_guard lock(all.mutex);
  return fn(all.controls[hwnd]);
}

// Places tabs side by side from 0. Texts of 3 and 5 characters give 0 to 30 and 30 to 72; PtInRect
// leaves out the right edge, so x = 30 belongs to the second tab.
std::vector<RECT> Layout(const TabState& state) {
  std::vector<RECT> rects;
  int left = 0;
  for (const Tab& tab : state.tabs) {
    const int width = static_cast<int>(tab.text.size()) * kCharWidth + kTabPadding;
    rects.push_back(RECT{left, 0, left + width, kTabHeight});
    left += width;
  }
  return rects;
}

// Sends synchronously, so the header on the stack lives long enough. Without a parent the result
// is 0, which Click reads as consent. Call it outside With, since the parent may send messages
// back to the control.
LRESULT Notify(HWND hwnd, UINT code) {
  const HWND parent = GetParent(hwnd);
  if (parent == nullptr) return 0;
  NMHDR header{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void Click(HWND hwnd, LPARAM point) {
  const POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  const TabState state = With(hwnd, [](TabState& s) { return s; });
  const std::vector<RECT> rects = Layout(state);
  int hit = -1;
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (PtInRect(&rects[i], at)) hit = static_cast<int>(i);
  // A click beside the tabs or on the chosen one changes nothing and sends no notification.
  if (hit < 0 || hit == state.current) return;
  // A nonzero answer refuses the change. The handler may also destroy the window, and going on
  // would make With create a state for a dead handle.
  if (Notify(hwnd, TCN_SELCHANGING) != 0 || !IsWindow(hwnd)) return;
  // Stored before TCN_SELCHANGE goes out, so a parent that asks for the selection in its handler
  // gets the new tab.
  With(hwnd, [&](TabState& s) { return s.current = hit; });
  Notify(hwnd, TCN_SELCHANGE);
}

// Reads or writes just the fields named in the mask; a null record or an index past the end gives
// FALSE.
LRESULT ItemOf(HWND hwnd, WPARAM index, TCITEMW* item, bool set) {
  if (item == nullptr) return FALSE;
  return With(hwnd, [&](TabState& state) -> LRESULT {
    if (index >= state.tabs.size()) return FALSE;
    Tab& tab = state.tabs[index];
    if (set) {
      // A null text with TCIF_TEXT set clears the tab's text.
      if ((item->mask & TCIF_TEXT) != 0) tab.text = item->pszText != nullptr ? item->pszText : u"";
      if ((item->mask & TCIF_PARAM) != 0) tab.data = item->lParam;
      if ((item->mask & TCIF_IMAGE) != 0) tab.image = item->iImage;
      return TRUE;
    }
    if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
      // cchTextMax counts the terminator: with room for 4, "Files" comes back as "Fil" and a zero.
      const std::size_t count = std::min(tab.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
      std::copy_n(tab.text.begin(), count, item->pszText);
      item->pszText[count] = 0;
    }
    if ((item->mask & TCIF_PARAM) != 0) item->lParam = tab.data;
    if ((item->mask & TCIF_IMAGE) != 0) item->iImage = tab.image;
    return TRUE;
  });
}

// Tabs are drawn this far right of where they are hit, so the chosen one has room to grow.
constexpr int kDrawOffset = 2;
// The chosen tab stands out by this much on each side and above.
constexpr int kGrow = 2;

// A tab's raised outline, open at the bottom where it joins the body.
void DrawTab(HDC hdc, const RECT& tab) {
  const HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
  // The sides start two pixels down and the top edge two pixels in; single pixels at the corners
  // join them, which rounds the outline.
  FillSolid(hdc, tab.left, tab.top + 2, 1, tab.bottom - tab.top - 2, light);
  FillSolid(hdc, tab.left + 1, tab.top + 1, 1, 1, light);
  FillSolid(hdc, tab.left + 2, tab.top, tab.right - tab.left - 4, 1, light);
  FillSolid(hdc, tab.right - 2, tab.top + 2, 1, tab.bottom - tab.top - 2, GetSysColorBrush(COLOR_BTNSHADOW));
  FillSolid(hdc, tab.right - 1, tab.top + 2, 1, tab.bottom - tab.top - 2, GetSysColorBrush(COLOR_3DDKSHADOW));
  FillSolid(hdc, tab.right - 2, tab.top + 1, 1, 1, GetSysColorBrush(COLOR_3DDKSHADOW));
}

void Paint(HWND hwnd) {
  const TabState state = With(hwnd, [](TabState& s) { return s; });
  std::vector<RECT> rects = Layout(state);
  ControlPaint paint(hwnd, WM_CTLCOLORDLG);
  const HDC hdc = paint.dc();
  if (hdc == nullptr) return;
  const RECT client = paint.client();
  FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // The body starts where the tab rectangles end, so its top edge runs along the bottom of the
  // row.
  RECT body{client.left, kTabHeight, client.right, client.bottom};
  DrawEdge(hdc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  // The others first, then the chosen one over the body's top edge.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const bool chosen = static_cast<int>(i) == state.current;
      // Pass 0 skips the chosen tab and pass 1 skips the others.
      if (chosen != (pass == 1)) continue;
      RECT tab = rects[i];
      OffsetRect(&tab, kDrawOffset, 0);
      if (chosen) {
        // A tab laid out at 0 to 30 is shifted to 2 to 32 and, when chosen, grows to 0 to 34. The
        // extra pixel at the bottom covers the body's edge, so tab and body look joined.
        tab.left -= kGrow;
        tab.right += kGrow;
        tab.bottom += 1;
      } else {
        tab.top += kGrow;
      }
      FillRect(hdc, &tab, GetSysColorBrush(COLOR_BTNFACE));
      DrawTab(hdc, tab);
      RECT label = tab;
      if (!chosen) OffsetRect(&label, 0, 1);
      DrawControlText(hdc, state.tabs[i].text, label, DT_SINGLELINE | DT_CENTER | DT_VCENTER, enabled);
      if (chosen && GetFocus() == hwnd) {
        RECT focus = tab;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(hdc, &focus);
      }
    }
  }
}

}  // namespace

LRESULT CALLBACK TabControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: With(hwnd, [](TabState& state) { return (state = TabState{}, 0); }); return 0;
    // Erases directly, because With would create an entry if none existed.
    case WM_NCDESTROY: {
      std::lock_guard lock(AllTabs().mutex);
      AllTabs().controls.erase(hwnd);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: Click(hwnd, lParam); return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_SETFONT: SetFontOf(hwnd, reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(FontOf(hwnd));
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (item == nullptr) return -1;
      Tab tab;
      if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr) tab.text = item->pszText;
      if ((item->mask & TCIF_PARAM) != 0) tab.data = item->lParam;
      if ((item->mask & TCIF_IMAGE) != 0) tab.image = item->iImage;
      return With(hwnd, [&](TabState& state) -> LRESULT {
        // An index past the end appends, and the index really used is returned. With tab 1 chosen,
        // inserting at 1 moves the choice to 2, while inserting at 2 leaves it at 1.
        const std::size_t at = std::min<std::size_t>(wParam, state.tabs.size());
        state.tabs.insert(state.tabs.begin() + static_cast<std::ptrdiff_t>(at), tab);
        // The first tab is chosen; a tab put before the chosen one moves the choice along.
        if (state.current < 0) state.current = 0;
        else if (static_cast<int>(at) <= state.current && state.tabs.size() > 1) ++state.current;
        return static_cast<LRESULT>(at);
      });
    }
    case TCM_DELETEITEM:
      return With(hwnd, [&](TabState& state) -> LRESULT {
        if (wParam >= state.tabs.size()) return FALSE;
        state.tabs.erase(state.tabs.begin() + static_cast<std::ptrdiff_t>(wParam));
        // Keeps the index within the list: deleting the last of three tabs while it is chosen
        // moves the choice from 2 to 1, and deleting a sole tab gives -1.
        if (state.current >= static_cast<int>(state.tabs.size())) state.current = static_cast<int>(state.tabs.size()) - 1;
        return TRUE;
      });
    case TCM_DELETEALLITEMS:
      With(hwnd, [](TabState& state) { return (state = TabState{}, 0); });
      return TRUE;
    case TCM_GETITEMCOUNT: return With(hwnd, [](TabState& state) { return static_cast<LRESULT>(state.tabs.size()); });
    case TCM_GETCURSEL: return With(hwnd, [](TabState& state) { return static_cast<LRESULT>(state.current); });
    // A choice made by message sends no notification, unlike a click. The earlier index is
    // returned, or -1 if the new one is out of range.
    case TCM_SETCURSEL:
      return With(hwnd, [&](TabState& state) -> LRESULT {
        if (wParam >= state.tabs.size()) return -1;
        const int previous = state.current;
        state.current = static_cast<int>(wParam);
        return previous;
      });
    case TCM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      // These are the rectangles Click tests, without the shift and growth that Paint adds.
      const std::vector<RECT> rects = With(hwnd, [](TabState& state) { return Layout(state); });
      if (rect == nullptr || wParam >= rects.size()) return FALSE;
      *rect = rects[wParam];
      return TRUE;
    }
    case TCM_GETITEMW: return ItemOf(hwnd, wParam, reinterpret_cast<TCITEMW*>(lParam), false);
    case TCM_SETITEMW: return ItemOf(hwnd, wParam, reinterpret_cast<TCITEMW*>(lParam), true);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace lumo::platform::detail
