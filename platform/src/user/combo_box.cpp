// The combo box: a drop-down list, a drop-down with its edit child, or a simple box; its
// items, its dropped list, and the CBN_* notifications a person's actions send.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "internal/reset.h"
#include "internal/text.h"
#include "user/control_paint.h"
#include "user/controls.h"
#include "user/painting.h"
#include "user/window_table.h"

namespace lumo::platform::detail {
namespace {

// One line of the 8-point dialog font; the selection field adds a pixel of room above and
// below, and the box a 3-pixel sunken border round it.
constexpr UINT kItemHeight = 13;
constexpr UINT kFieldPadding = 2;
constexpr int kBorder = 3;
// The edit child of a drop-down or simple box, as real combo boxes number it.
constexpr int kEditId = 1001;
// The classic limit of what a person may type into the edit before CB_LIMITTEXT says otherwise.
constexpr std::size_t kDefaultLimit = 30000;

struct Item {
  std::u16string text;
  LONG_PTR data = 0;
  UINT height = kItemHeight;
};

struct ComboState {
  std::vector<Item> items;
  int current = -1;
  int top = 0;
  bool dropped = false;
  bool extendedUi = false;
  bool quietEdit = false;  // the box sets its edit's text itself: no CBN_EDIT* for that
  bool bouncing = false;   // the focus passes through the box back to its edit
  UINT itemHeight = kItemHeight;
  UINT fieldHeight = kItemHeight + kFieldPadding;
  int listHeight = 0;  // the dropped list, below the box
  int droppedWidth = 0;
  HWND edit = nullptr;
  WNDPROC editProc = nullptr;
};

struct Combos {
  std::mutex mutex;
  std::map<HWND, ComboState> combos;
};

Combos& AllCombos() {
  static Combos combos;
  return combos;
}

void ResetCombos() {
  Combos& all = AllCombos();
  std::lock_guard lock(all.mutex);
  all.combos.clear();
}
const ResetRegistrar kReset(ResetCombos);

// The state lives in the map; callers hold no reference across a sent message.
template <class Fn>
auto With(HWND hwnd, Fn fn) {
  Combos& all = AllCombos();
  std::lock_guard lock(all.mutex);
  return fn(all.combos[hwnd]);
}

ComboState Load(HWND hwnd) {
  return With(hwnd, [](ComboState& state) { return state; });
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
DWORD KindOf(DWORD style) { return style & 0x3; }
bool HasStrings(DWORD style) {
  return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) == 0 || (style & CBS_HASSTRINGS) != 0;
}

void Notify(HWND hwnd, WORD code) {
  if (IsWindow(hwnd)) NotifyParent(hwnd, code);
}

UINT Measure(HWND hwnd, UINT index, LONG_PTR data, UINT height) {
  MEASUREITEMSTRUCT measure{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), index, 0, height,
                            static_cast<ULONG_PTR>(data)};
  if (HWND parent = GetParent(hwnd))
    SendMessageW(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  return measure.itemHeight;
}

std::u16string TextOfItem(const ComboState& state, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= state.items.size()) return {};
  return state.items[static_cast<std::size_t>(index)].text;
}

// The box shows the current item: in its edit without telling the parent, or as its own text.
void ShowCurrent(HWND hwnd) {
  const ComboState state = Load(hwnd);
  const std::u16string text = HasStrings(StyleOf(hwnd)) ? TextOfItem(state, state.current) : std::u16string();
  if (IsWindow(state.edit)) {
    With(hwnd, [](ComboState& s) { return s.quietEdit = true; });
    SetWindowTextW(state.edit, text.c_str());
    SendMessageW(state.edit, EM_SETSEL, 0, -1);
    With(hwnd, [](ComboState& s) { return s.quietEdit = false; });
  } else if (auto window = PeekWindow(hwnd)) {
    window->text = text;
  }
}

LRESULT Insert(HWND hwnd, int at, LPARAM value, bool sorted) {
  const DWORD style = StyleOf(hwnd);
  Item item;
  if (HasStrings(style)) {
    const auto* text = reinterpret_cast<LPCWSTR>(value);
    if (text == nullptr) return CB_ERR;
    item.text = text;
  } else {
    item.data = value;  // an owner-drawn box without strings keeps the value as item data
  }
  const LRESULT index = With(hwnd, [&](ComboState& state) -> LRESULT {
    std::size_t pos = state.items.size();
    if (sorted && (style & CBS_SORT) != 0 && HasStrings(style)) {
      const std::u16string key = FoldCase(item.text);
      pos = 0;
      while (pos < state.items.size() && FoldCase(state.items[pos].text) <= key) ++pos;
    } else if (at >= 0) {
      if (static_cast<std::size_t>(at) > state.items.size()) return CB_ERR;
      pos = static_cast<std::size_t>(at);
    }
    item.height = state.itemHeight;
    state.items.insert(state.items.begin() + static_cast<std::ptrdiff_t>(pos), item);
    if (state.current >= static_cast<int>(pos)) ++state.current;
    return static_cast<LRESULT>(pos);
  });
  if (index >= 0 && (style & CBS_OWNERDRAWVARIABLE) != 0) {
    const UINT height = Measure(hwnd, static_cast<UINT>(index), item.data, kItemHeight);
    With(hwnd, [&](ComboState& state) {
      if (static_cast<std::size_t>(index) < state.items.size())
        state.items[static_cast<std::size_t>(index)].height = height;
      return 0;
    });
  }
  return index;
}

LRESULT Find(HWND hwnd, WPARAM start, LPARAM value, bool exact) {
  const auto* text = reinterpret_cast<LPCWSTR>(value);
  if (text == nullptr || !HasStrings(StyleOf(hwnd))) return CB_ERR;
  const std::u16string key = FoldCase(text);
  return With(hwnd, [&](ComboState& state) -> LRESULT {
    const std::size_t n = state.items.size();
    if (n == 0) return CB_ERR;
    // The search starts after `start` and wraps round; -1 searches from the top.
    const std::size_t first = static_cast<int>(start) < 0 || start >= n ? 0 : start + 1;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = (first + k) % n;
      const std::u16string item = FoldCase(state.items[i].text);
      if (exact ? item == key : item.compare(0, key.size(), key) == 0) return static_cast<LRESULT>(i);
    }
    return CB_ERR;
  });
}

void DropDown(HWND hwnd) {
  if (KindOf(StyleOf(hwnd)) == CBS_SIMPLE || Load(hwnd).dropped) return;
  // The parent hears of it first, and may fill the list before it shows.
  Notify(hwnd, CBN_DROPDOWN);
  With(hwnd, [](ComboState& state) { return state.dropped = true; });
  SetCapture(hwnd);
}

// The list goes up, keeping the choice (Enter, a click on a row) or not (Escape, a click
// elsewhere, the focus leaving).
void RollUp(HWND hwnd, bool keep) {
  if (!Load(hwnd).dropped) return;
  With(hwnd, [](ComboState& state) { return state.dropped = false; });
  if (GetCapture() == hwnd) ReleaseCapture();
  Notify(hwnd, keep ? CBN_SELENDOK : CBN_SELENDCANCEL);
  Notify(hwnd, CBN_CLOSEUP);
}

// A person chose `index` (from the list or with a key).
bool Choose(HWND hwnd, int index) {
  const bool changed = With(hwnd, [&](ComboState& state) {
    if (index < 0 || static_cast<std::size_t>(index) >= state.items.size() || state.current == index) return false;
    state.current = index;
    return true;
  });
  if (changed) ShowCurrent(hwnd);
  return changed;
}

// The row of the dropped list (or a simple box's list) under a point of the box's client area.
int RowAt(HWND hwnd, LPARAM point) {
  RECT client;
  GetClientRect(hwnd, &client);
  const ComboState state = Load(hwnd);
  const int listTop = KindOf(StyleOf(hwnd)) == CBS_SIMPLE ? static_cast<int>(state.fieldHeight) + 2 * kBorder
                                                          : client.bottom;
  int y = GET_Y_LPARAM(point) - listTop;
  const int x = GET_X_LPARAM(point);
  const int width = std::max(static_cast<int>(client.right), state.droppedWidth);
  if (y < 0 || y >= state.listHeight || x < 0 || x >= width) return -1;
  for (std::size_t i = static_cast<std::size_t>(std::max(state.top, 0)); i < state.items.size(); ++i) {
    const int height = static_cast<int>(state.items[i].height);
    if (y < height) return static_cast<int>(i);
    y -= height;
  }
  return -1;
}

void Click(HWND hwnd, LPARAM point) {
  const DWORD kind = KindOf(StyleOf(hwnd));
  SetFocus(hwnd);
  if (kind == CBS_SIMPLE) {
    const int row = RowAt(hwnd, point);
    if (row >= 0 && Choose(hwnd, row)) Notify(hwnd, CBN_SELCHANGE);
    return;
  }
  if (!Load(hwnd).dropped) {
    DropDown(hwnd);
    return;
  }
  const int row = RowAt(hwnd, point);
  if (row < 0) {
    // A click on the box itself or beside the list closes it as it was.
    RollUp(hwnd, false);
    return;
  }
  const bool changed = Choose(hwnd, row);
  RollUp(hwnd, true);
  if (changed) Notify(hwnd, CBN_SELCHANGE);
}

// Keys of the box or of its edit; answers whether the box took the key.
bool Key(HWND hwnd, WPARAM key) {
  const ComboState state = Load(hwnd);
  const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
    if (state.dropped)
      RollUp(hwnd, true);
    else
      DropDown(hwnd);
    return true;
  }
  if (state.dropped && (key == VK_RETURN || key == VK_ESCAPE)) {
    RollUp(hwnd, key == VK_RETURN);
    return true;
  }
  if (!state.dropped && state.extendedUi && key == VK_DOWN) {
    DropDown(hwnd);
    return true;
  }
  const int last = static_cast<int>(state.items.size()) - 1;
  int target = -1;
  switch (key) {
    case VK_DOWN: target = std::min(state.current + 1, last); break;
    case VK_UP: target = state.current < 0 ? 0 : std::max(state.current - 1, 0); break;
    case VK_HOME: target = last >= 0 && state.edit == nullptr ? 0 : -1; break;
    case VK_END: target = state.edit == nullptr ? last : -1; break;
    case VK_PRIOR: target = last >= 0 ? std::max(state.current - 8, 0) : -1; break;
    case VK_NEXT: target = std::min(state.current + 8, last); break;
    default: return false;
  }
  if (target >= 0 && Choose(hwnd, target)) Notify(hwnd, CBN_SELCHANGE);
  return true;
}

// A drop-down list jumps to the next item starting with a typed letter.
void TypeInList(HWND hwnd, WCHAR c) {
  const ComboState state = Load(hwnd);
  if (state.items.empty() || c < 0x20) return;
  const char16_t key = FoldCase(static_cast<char16_t>(c));
  const std::size_t n = state.items.size();
  const std::size_t first = state.current < 0 ? 0 : static_cast<std::size_t>(state.current) + 1;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = (first + k) % n;
    if (!state.items[i].text.empty() && FoldCase(state.items[i].text[0]) == key) {
      if (Choose(hwnd, static_cast<int>(i))) Notify(hwnd, CBN_SELCHANGE);
      return;
    }
  }
}

// The drop-down's edit: the list follows what is typed into it.
void EditChanged(HWND hwnd) {
  const ComboState state = Load(hwnd);
  WCHAR text[256] = {};
  GetWindowTextW(state.edit, text, 256);
  const LRESULT found = text[0] != 0 ? Find(hwnd, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text), false) : CB_ERR;
  With(hwnd, [&](ComboState& s) { return s.current = static_cast<int>(found); });
}

LRESULT FromEdit(HWND hwnd, WORD code) {
  const bool quiet = Load(hwnd).quietEdit;
  switch (code) {
    case EN_UPDATE:
      if (!quiet) Notify(hwnd, CBN_EDITUPDATE);
      return 0;
    case EN_CHANGE:
      if (!quiet) {
        EditChanged(hwnd);
        Notify(hwnd, CBN_EDITCHANGE);
      }
      return 0;
    case EN_SETFOCUS: Notify(hwnd, CBN_SETFOCUS); return 0;
    case EN_KILLFOCUS:
      RollUp(hwnd, false);
      Notify(hwnd, CBN_KILLFOCUS);
      return 0;
    default: return 0;
  }
}

// The edit child hands the keys that work the list to its box.
LRESULT CALLBACK ComboEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND combo = GetParent(hwnd);
  const ComboState state = Load(combo);
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 || wParam == VK_PRIOR || wParam == VK_NEXT ||
          (state.dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE))) {
        Key(combo, wParam);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == u'\r' || wParam == 0x1B) return 0;
      break;
    case WM_KILLFOCUS:
      // The focus moving to the box comes straight back to the edit: nobody left or came.
      if (reinterpret_cast<HWND>(wParam) == combo) {
        With(combo, [](ComboState& s) { return s.bouncing = true; });
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (state.bouncing) {
        With(combo, [](ComboState& s) { return s.bouncing = false; });
        return 0;
      }
      break;
    case WM_GETDLGCODE: {
      LRESULT code = CallWindowProcW(state.editProc, hwnd, message, wParam, lParam);
      // While the list is down, Enter and Escape close it rather than the dialog.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (state.dropped && msg != nullptr && msg->message == WM_KEYDOWN &&
          (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    default: break;
  }
  return CallWindowProcW(state.editProc != nullptr ? state.editProc : EditProc, hwnd, message, wParam, lParam);
}

void Create(HWND hwnd) {
  const DWORD style = StyleOf(hwnd);
  With(hwnd, [](ComboState& state) { return (state = ComboState{}, 0); });
  UINT itemHeight = kItemHeight;
  UINT fieldHeight = kItemHeight + kFieldPadding;
  if ((style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0) {
    // The selection field first, then (fixed boxes) the items.
    fieldHeight = Measure(hwnd, static_cast<UINT>(-1), 0, fieldHeight);
    if ((style & CBS_OWNERDRAWFIXED) != 0) itemHeight = Measure(hwnd, 0, 0, itemHeight);
  }
  RECT client;
  GetClientRect(hwnd, &client);
  const int boxHeight = static_cast<int>(fieldHeight) + 2 * kBorder;
  With(hwnd, [&](ComboState& state) {
    state.itemHeight = itemHeight;
    state.fieldHeight = fieldHeight;
    state.listHeight = std::max(static_cast<int>(client.bottom) - boxHeight, static_cast<int>(itemHeight));
    return 0;
  });
  const DWORD kind = KindOf(style);
  if (kind != CBS_SIMPLE) {
    // The height a template gives is that of the box with its list down; the box itself is
    // as high as its selection field.
    RECT rect;
    GetWindowRect(hwnd, &rect);
    POINT origin{rect.left, rect.top};
    if (HWND parent = GetParent(hwnd)) ScreenToClient(parent, &origin);
    MoveWindow(hwnd, origin.x, origin.y, rect.right - rect.left, boxHeight, FALSE);
  }
  if (kind == CBS_DROPDOWN || kind == CBS_SIMPLE) {
    DWORD editStyle = WS_CHILD | WS_VISIBLE;
    if ((style & CBS_AUTOHSCROLL) != 0) editStyle |= ES_AUTOHSCROLL;
    if ((style & CBS_UPPERCASE) != 0) editStyle |= ES_UPPERCASE;
    if ((style & CBS_LOWERCASE) != 0) editStyle |= ES_LOWERCASE;
    // A drop-down's edit leaves room for the arrow button at the right.
    const int button = kind == CBS_DROPDOWN ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    const HWND edit = CreateWindowExW(0, u"Edit", u"", editStyle, kBorder, kBorder,
                                      std::max(static_cast<int>(client.right) - 2 * kBorder - button, 0),
                                      static_cast<int>(fieldHeight), hwnd,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
    if (edit != nullptr) {
      const auto previous =
          reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboEditProc)));
      SendMessageW(edit, EM_LIMITTEXT, kDefaultLimit, 0);
      With(hwnd, [&](ComboState& state) {
        state.edit = edit;
        state.editProc = previous;
        return 0;
      });
    }
  }
}

LRESULT GetText(HWND hwnd, WPARAM index, LPARAM buffer, bool lengthOnly) {
  const DWORD style = StyleOf(hwnd);
  return With(hwnd, [&](ComboState& state) -> LRESULT {
    if (index >= state.items.size()) return CB_ERR;
    const Item& item = state.items[index];
    if (!HasStrings(style)) {
      if (!lengthOnly && buffer != 0) std::memcpy(reinterpret_cast<void*>(buffer), &item.data, sizeof item.data);
      return sizeof(LONG_PTR);
    }
    if (lengthOnly) return static_cast<LRESULT>(item.text.size());
    auto* out = reinterpret_cast<WCHAR*>(buffer);
    if (out == nullptr) return CB_ERR;
    std::copy(item.text.begin(), item.text.end(), out);
    out[item.text.size()] = 0;
    return static_cast<LRESULT>(item.text.size());
  });
}

LRESULT SetCurrent(HWND hwnd, WPARAM wParam) {
  const LRESULT answer = With(hwnd, [&](ComboState& state) -> LRESULT {
    const int index = static_cast<int>(wParam);
    if (index < 0 || static_cast<std::size_t>(index) >= state.items.size()) {
      state.current = -1;
      return CB_ERR;
    }
    state.current = index;
    return index;
  });
  ShowCurrent(hwnd);
  return answer;
}

LRESULT ItemHeight(HWND hwnd, WPARAM wParam, LPARAM lParam, bool set) {
  const DWORD style = StyleOf(hwnd);
  const int which = static_cast<int>(wParam);
  return With(hwnd, [&](ComboState& state) -> LRESULT {
    if (set && (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)) return CB_ERR;
    const UINT height = LOWORD(lParam);
    if (which == -1) {
      if (set) state.fieldHeight = height;
      return set ? 0 : static_cast<LRESULT>(state.fieldHeight);
    }
    if ((style & CBS_OWNERDRAWVARIABLE) != 0) {
      if (which < 0 || static_cast<std::size_t>(which) >= state.items.size()) return CB_ERR;
      if (set) state.items[static_cast<std::size_t>(which)].height = height;
      return set ? 0 : static_cast<LRESULT>(state.items[static_cast<std::size_t>(which)].height);
    }
    if (!set) return state.itemHeight;
    state.itemHeight = height;
    for (Item& item : state.items) item.height = height;
    return 0;
  });
}

// Rows of the list, the current one highlighted, from the list's top row down.
void PaintRows(HDC hdc, const ComboState& state, const RECT& area) {
  const int mode = SetBkMode(hdc, TRANSPARENT);
  const COLORREF text = GetTextColor(hdc);
  int top = area.top;
  for (std::size_t i = static_cast<std::size_t>(std::max(state.top, 0)); i < state.items.size() && top < area.bottom; ++i) {
    const int height = static_cast<int>(state.items[i].height);
    RECT row{area.left, top, area.right, std::min<int>(top + height, area.bottom)};
    const bool current = static_cast<int>(i) == state.current;
    if (current) FillRect(hdc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(hdc, current ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    RECT label = row;
    label.left += 2;
    DrawTextW(hdc, state.items[i].text.c_str(), static_cast<int>(state.items[i].text.size()), &label,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    top += height;
  }
  SetTextColor(hdc, text);
  SetBkMode(hdc, mode);
}

// The sunken box with its arrow button; a drop-down list shows its choice in the field,
// highlighted while the box has the focus.
void Paint(HWND hwnd) {
  const DWORD style = StyleOf(hwnd);
  const ComboState state = Load(hwnd);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  ControlPaint paint(hwnd, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  const HDC hdc = paint.dc();
  if (hdc == nullptr) return;
  const RECT client = paint.client();
  FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
  RECT box{client.left, client.top, client.right, client.top + static_cast<int>(state.fieldHeight) + 2 * kBorder};
  RECT inner = box;
  DrawEdge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(hdc, &inner, paint.background());
  if (!enabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  RECT field = inner;
  if (KindOf(style) != CBS_SIMPLE) {
    RECT button{inner.right - GetSystemMetrics(SM_CXVSCROLL), inner.top, inner.right, inner.bottom};
    DrawFrameControl(hdc, &button, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (state.dropped ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE));
    field.right = button.left;
  }
  if (KindOf(style) == CBS_DROPDOWNLIST) {
    InflateRect(&field, -1, -1);
    const bool focused = GetFocus() == hwnd && enabled;
    if (focused) FillRect(hdc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
    const COLORREF color = focused ? SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT)) : GetTextColor(hdc);
    RECT label = field;
    label.left += 2;
    const std::u16string text = TextOfItem(state, state.current);
    DrawControlText(hdc, text, label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, true);
    SetTextColor(hdc, color);
    if (focused && !state.dropped) DrawFocusRect(hdc, &field);
  }
  if (KindOf(style) == CBS_SIMPLE) {
    RECT list{client.left, box.bottom, client.right, client.bottom};
    DrawEdge(hdc, &list, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(hdc, &list, paint.background());
    PaintRows(hdc, state, list);
  }
}

}  // namespace

SIZE DroppedListSize(HWND hwnd) {
  auto window = PeekWindow(hwnd);
  if (!window || !window->cls || window->cls->proc != ComboBoxProc) return SIZE{0, 0};
  const ComboState state = Load(hwnd);
  if (!state.dropped || KindOf(StyleOf(hwnd)) == CBS_SIMPLE) return SIZE{0, 0};
  RECT client;
  GetClientRect(hwnd, &client);
  return SIZE{std::max(static_cast<int>(client.right), state.droppedWidth), state.listHeight};
}

void PaintDroppedList(HWND hwnd, HDC hdc, const RECT& at) {
  const ComboState state = Load(hwnd);
  const HFONT font = FontOf(hwnd);
  const HGDIOBJ previous = SelectObject(hdc, font != nullptr ? font : DefaultControlFont());
  const HBRUSH background = ControlColors(hwnd, hdc, WM_CTLCOLORLISTBOX);
  FrameRect(hdc, &at, GetSysColorBrush(COLOR_WINDOWFRAME));
  RECT inside = at;
  InflateRect(&inside, -1, -1);
  FillRect(hdc, &inside, background);
  PaintRows(hdc, state, inside);
  SelectObject(hdc, previous);
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD style = StyleOf(hwnd);
  const HWND edit = Load(hwnd).edit;
  switch (message) {
    case WM_CREATE: Create(hwnd); return 0;
    case WM_NCDESTROY: {
      Combos& all = AllCombos();
      {
        std::lock_guard lock(all.mutex);
        all.combos.erase(hwnd);
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (Load(hwnd).dropped && msg != nullptr && msg->message == WM_KEYDOWN &&
          (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      if (IsWindow(edit)) return SendMessageW(edit, message, wParam, lParam);
      if (message != WM_SETTEXT) return DefWindowProcW(hwnd, message, wParam, lParam);
      // A drop-down list shows only its items: a text that is one of them chooses it.
      {
        const LRESULT found = Find(hwnd, static_cast<WPARAM>(-1), lParam, true);
        if (found < 0) return CB_ERR;
        SetCurrent(hwnd, static_cast<WPARAM>(found));
        return TRUE;
      }
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == edit && edit != nullptr) return FromEdit(hwnd, HIWORD(wParam));
      return 0;
    case WM_SETFOCUS:
      if (IsWindow(edit)) {
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
      } else {
        Notify(hwnd, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS:
      // Focus passing to the box's own edit is no leaving.
      if (IsWindow(edit)) return 0;
      RollUp(hwnd, false);
      Notify(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: Click(hwnd, lParam); return 0;
    case WM_LBUTTONDBLCLK:
      if (KindOf(style) == CBS_SIMPLE && RowAt(hwnd, lParam) >= 0) Notify(hwnd, CBN_DBLCLK);
      return 0;
    case WM_KEYDOWN: Key(hwnd, wParam); return 0;
    case WM_PAINT:
      if ((style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0 && KindOf(style) == CBS_DROPDOWNLIST) {
        // The parent draws the chosen item into the selection field.
        const ComboState state = Load(hwnd);
        RECT client;
        GetClientRect(hwnd, &client);
        const RECT field{kBorder, kBorder, client.right - kBorder, kBorder + static_cast<int>(state.fieldHeight)};
        const LONG_PTR data = state.current >= 0 ? state.items[static_cast<std::size_t>(state.current)].data : 0;
        PaintOwnerDrawn(hwnd, ODT_COMBOBOX, static_cast<UINT>(state.current), ODS_COMBOBOXEDIT, static_cast<ULONG_PTR>(data),
                        &field);
        return 0;
      }
      Paint(hwnd);
      return 0;
    case WM_SETFONT:
      SetFontOf(hwnd, reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
      if (IsWindow(edit)) SendMessageW(edit, WM_SETFONT, wParam, lParam);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(FontOf(hwnd));
    case WM_CHAR:
      if (!IsWindow(edit)) TypeInList(hwnd, static_cast<WCHAR>(wParam));
      return 0;
    case WM_ENABLE:
      if (IsWindow(edit)) EnableWindow(edit, static_cast<BOOL>(wParam));
      return 0;
    case CB_ADDSTRING: return Insert(hwnd, -1, lParam, true);
    case CB_INSERTSTRING: return Insert(hwnd, static_cast<int>(wParam), lParam, false);
    case CB_DELETESTRING: {
      bool lostCurrent = false;
      const LRESULT answer = With(hwnd, [&](ComboState& state) -> LRESULT {
        if (wParam >= state.items.size()) return CB_ERR;
        state.items.erase(state.items.begin() + static_cast<std::ptrdiff_t>(wParam));
        if (state.current == static_cast<int>(wParam)) {
          state.current = -1;
          lostCurrent = true;
        } else if (state.current > static_cast<int>(wParam)) {
          --state.current;
        }
        return static_cast<LRESULT>(state.items.size());
      });
      if (lostCurrent && !IsWindow(edit)) ShowCurrent(hwnd);
      return answer;
    }
    case CB_RESETCONTENT:
      With(hwnd, [](ComboState& state) {
        state.items.clear();
        state.current = -1;
        state.top = 0;
        return 0;
      });
      if (!IsWindow(edit)) ShowCurrent(hwnd);
      return CB_OKAY;
    case CB_GETCOUNT: return With(hwnd, [](ComboState& state) { return static_cast<LRESULT>(state.items.size()); });
    case CB_GETCURSEL: return With(hwnd, [](ComboState& state) { return static_cast<LRESULT>(state.current); });
    case CB_SETCURSEL: return SetCurrent(hwnd, wParam);
    case CB_GETLBTEXT: return GetText(hwnd, wParam, lParam, false);
    case CB_GETLBTEXTLEN: return GetText(hwnd, wParam, lParam, true);
    case CB_FINDSTRING: return Find(hwnd, wParam, lParam, false);
    case CB_FINDSTRINGEXACT: return Find(hwnd, wParam, lParam, true);
    case CB_SELECTSTRING: {
      const LRESULT index = Find(hwnd, wParam, lParam, false);
      if (index >= 0) SetCurrent(hwnd, static_cast<WPARAM>(index));
      return index;
    }
    case CB_GETITEMDATA:
      return With(hwnd, [&](ComboState& state) -> LRESULT {
        return wParam < state.items.size() ? state.items[wParam].data : CB_ERR;
      });
    case CB_SETITEMDATA:
      return With(hwnd, [&](ComboState& state) -> LRESULT {
        if (wParam >= state.items.size()) return CB_ERR;
        state.items[wParam].data = lParam;
        return TRUE;
      });
    case CB_LIMITTEXT:
      if (!IsWindow(edit)) return CB_ERR;
      SendMessageW(edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!IsWindow(edit)) return CB_ERR;
      return SendMessageW(edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      if (!IsWindow(edit)) return CB_ERR;
      SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                   static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))));
      return TRUE;
    case CB_SHOWDROPDOWN:
      if (wParam != 0)
        DropDown(hwnd);
      else
        RollUp(hwnd, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return Load(hwnd).dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (rect == nullptr) return CB_ERR;
      const ComboState state = Load(hwnd);
      GetWindowRect(hwnd, rect);
      rect->right = std::max(rect->right, rect->left + state.droppedWidth);
      rect->bottom += state.listHeight;
      return TRUE;
    }
    case CB_SETITEMHEIGHT: return ItemHeight(hwnd, wParam, lParam, true);
    case CB_GETITEMHEIGHT: return ItemHeight(hwnd, wParam, lParam, false);
    case CB_SETEXTENDEDUI:
      With(hwnd, [&](ComboState& state) { return state.extendedUi = wParam != 0; });
      return CB_OKAY;
    case CB_GETEXTENDEDUI: return Load(hwnd).extendedUi ? TRUE : FALSE;
    case CB_GETTOPINDEX: return Load(hwnd).top;
    case CB_SETTOPINDEX:
      return With(hwnd, [&](ComboState& state) -> LRESULT {
        if (wParam >= state.items.size()) return CB_ERR;
        state.top = static_cast<int>(wParam);
        return CB_OKAY;
      });
    case CB_GETDROPPEDWIDTH: {
      RECT client;
      GetClientRect(hwnd, &client);
      return std::max(static_cast<int>(client.right), Load(hwnd).droppedWidth);
    }
    case CB_SETDROPPEDWIDTH:
      With(hwnd, [&](ComboState& state) { return state.droppedWidth = static_cast<int>(wParam); });
      return SendMessageW(hwnd, CB_GETDROPPEDWIDTH, 0, 0);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace lumo::platform::detail
