// The tree view: items under items, the caret with the parent asked before it moves, expanding
// and collapsing, deletion told item by item, scrolling by rows, and a person's input.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "internal/reset.h"
#include "internal/text.h"
#include "user/controls.h"
#include "user/tree_view_state.h"
#include "win32/comctl.h"

namespace lumo::platform::detail {
namespace {

// The state of each tree view by window. The mutex is handed out through TreeViewMutex, and the
// code here reaches a state through WithTreeView, in short steps between which messages can be
// sent.
struct TreeViews {
  std::mutex mutex;
  std::map<HWND, TreeState> controls;
};

TreeViews& All() {
  static TreeViews all;
  return all;
}
void ResetTreeViews() {
  std::lock_guard lock(All().mutex);
  All().controls.clear();
}
const ResetRegistrar kReset(ResetTreeViews);

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// The callback marker is a special pointer value and not a string, so it must not be read; like
// null it gives an empty text.
std::u16string TextIn(LPCWSTR text) {
  if (text == nullptr || text == LPSTR_TEXTCALLBACKW) return {};
  return text;
}

// Copies a text cut to `room` characters with its terminator; answers the characters copied.
int CopyOut(const std::u16string& text, LPWSTR out, int room) {
  if (out == nullptr || out == LPSTR_TEXTCALLBACKW || room <= 0) return 0;
  // One place is kept for the terminator: "Folder" with room 5 becomes "Fold" and answers 4, and
  // room 1 writes the terminator alone.
  const auto n = std::min(text.size(), static_cast<std::size_t>(room - 1));
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
  return static_cast<int>(n);
}

// Id 0 stands for no item: it is the parent of root items and the caret when nothing is selected.
bool Exists(const TreeState& s, TreeId id) { return id != 0 && s.nodes.count(id) != 0; }

// The handle, state and data of an item as notifications carry them.
TVITEMW Describe(const TreeState& s, TreeId id) {
  TVITEMW item{};
  // Id 0 or an item already gone gives an item of zeros, which is how a notification says it has
  // no old or new item.
  if (!Exists(s, id)) return item;
  const TreeNode& node = s.nodes.at(id);
  item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  item.hItem = HandleOf(id);
  // The selected bit is not kept in the node; it is worked out from the caret, so two items cannot
  // both appear selected.
  item.state = node.state | (s.caret == id ? TVIS_SELECTED : 0);
  item.stateMask = 0xFFFF;
  item.lParam = node.param;
  return item;
}

// The header has to be the first member of the larger structure, because the parent casts lParam
// to that structure. With no parent the answer is 0, which callers take as consent.
LRESULT Notify(HWND hwnd, NMHDR& header, UINT code) {
  const HWND parent = GetParent(hwnd);
  header = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  if (parent == nullptr) return 0;
  return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT NotifyTree(HWND hwnd, UINT code, UINT action, TreeId oldItem, TreeId newItem) {
  NMTREEVIEWW note{};
  note.action = action;
  // The items are copied out first and the message is sent after WithTreeView has returned, so the
  // parent's handler can send the control messages of its own.
  WithTreeView(hwnd, [&](TreeState& s) {
    note.itemOld = Describe(s, oldItem);
    note.itemNew = Describe(s, newItem);
    return 0;
  });
  return Notify(hwnd, note.hdr, code);
}

// The pointer leads into the state itself, so it must not be kept beyond the WithTreeView call
// that supplied the state. An unknown parent gives null.
std::vector<TreeId>* SiblingsOf(TreeState& s, TreeId parent) {
  if (parent == 0) return &s.roots;
  auto found = s.nodes.find(parent);
  return found != s.nodes.end() ? &found->second.children : nullptr;
}

// Walks up the parent links from `id` and stops past the root. An item does not count as its own
// descendant.
bool IsDescendant(const TreeState& s, TreeId id, TreeId ancestor) {
  for (TreeId at = id; Exists(s, at); at = s.nodes.at(at).parent)
    if (s.nodes.at(at).parent == ancestor) return true;
  return false;
}

// Keeps the last page full: 30 rows at 10 to a page allow a top of 0 to 20, and a list shorter
// than a page stays at 0. Needed after each change that can shorten the list of shown items.
void ClampTop(HWND hwnd, TreeState& s) {
  const int shown = static_cast<int>(ShownItems(s).size());
  s.top = std::clamp(s.top, 0, std::max(shown - TreeRowsPerPage(hwnd), 0));
}

// Moves the caret; `forced` changes cannot be refused (the caret's item is going away).
BOOL Select(HWND hwnd, TreeId target, UINT action, bool forced = false) {
  // Runs in steps: read the caret, ask the parent, check again, store, tell. Nothing read before
  // the question can be relied on after it, as the parent's handler may change the tree or destroy
  // the window.
  TreeId old = 0;
  const bool valid = WithTreeView(hwnd, [&](TreeState& s) {
    old = s.caret;
    return target == 0 || Exists(s, target);
  });
  if (!valid) return FALSE;
  // Selecting the current caret again succeeds without a notification.
  if (old == target) return TRUE;
  // The question is sent even when forced; just the refusal is then ignored.
  if (NotifyTree(hwnd, TVN_SELCHANGINGW, action, old, target) != 0 && !forced) return FALSE;
  if (!IsWindow(hwnd)) return FALSE;
  const bool stored = WithTreeView(hwnd, [&](TreeState& s) {
    // The parent may have deleted the target while it was being asked.
    if (target != 0 && !Exists(s, target)) return false;
    s.caret = target;
    return true;
  });
  if (!stored) return FALSE;
  Redraw(hwnd);
  NotifyTree(hwnd, TVN_SELCHANGEDW, action, old, target);
  return TRUE;
}

// Expands or collapses; a person's action is always told, a message's only until the item was
// first expanded.
BOOL Expand(HWND hwnd, TreeId id, UINT code, bool byPerson) {
  bool expanded = false, once = false, children = false;
  const bool found = WithTreeView(hwnd, [&](TreeState& s) {
    if (!Exists(s, id)) return false;
    expanded = (s.nodes.at(id).state & TVIS_EXPANDED) != 0;
    once = (s.nodes.at(id).state & TVIS_EXPANDEDONCE) != 0;
    children = HasChildren(s, id);
    return true;
  });
  // Keeps the two action bits, whose combination is the toggle; other bits of the request have no
  // effect.
  const UINT what = code & TVE_TOGGLE;
  if (!found || what == 0) return FALSE;
  const bool expand = what == TVE_TOGGLE ? !expanded : what == TVE_EXPAND;
  // Already as asked: it succeeds, the parent hears nothing, and the expanded-once bit stays as it
  // was.
  if (expand == expanded) return TRUE;
  if (expand && !children) return FALSE;
  const bool tell = byPerson || !once;
  const UINT action = expand ? TVE_EXPAND : TVE_COLLAPSE;
  // The parent can refuse with a nonzero answer, or destroy the window while answering; both end
  // the action with the item unchanged.
  if (tell && (NotifyTree(hwnd, TVN_ITEMEXPANDINGW, action, 0, id) != 0 || !IsWindow(hwnd))) return FALSE;
  bool caretHidden = false;
  const bool stored = WithTreeView(hwnd, [&](TreeState& s) {
    if (!Exists(s, id)) return false;
    UINT& state = s.nodes.at(id).state;
    // Collapsing leaves TVIS_EXPANDEDONCE set, which is what silences notifications for later
    // requests by message.
    state = expand ? state | TVIS_EXPANDED | TVIS_EXPANDEDONCE : state & ~static_cast<UINT>(TVIS_EXPANDED);
    caretHidden = !expand && IsDescendant(s, s.caret, id);
    // Collapsing shortens the list and can leave the top row past its new limit.
    ClampTop(hwnd, s);
    return true;
  });
  if (!stored) return FALSE;
  Redraw(hwnd);
  // A collapsed item takes the selection from a descendant it hides.
  if (caretHidden) Select(hwnd, id, TVC_UNKNOWN, true);
  if (tell && IsWindow(hwnd)) NotifyTree(hwnd, TVN_ITEMEXPANDEDW, action, 0, id);
  return TRUE;
}

// Shows an item: its collapsed ancestors are expanded and the rows scrolled to it. Answers
// whether it scrolled without expanding anything.
BOOL EnsureVisible(HWND hwnd, TreeId id) {
  std::vector<TreeId> collapsed;
  const bool found = WithTreeView(hwnd, [&](TreeState& s) {
    if (!Exists(s, id)) return false;
    for (TreeId at = s.nodes.at(id).parent; Exists(s, at); at = s.nodes.at(at).parent)
      if ((s.nodes.at(at).state & TVIS_EXPANDED) == 0) collapsed.insert(collapsed.begin(), at);
    return true;
  });
  if (!found) return FALSE;
  // The results are not looked at: if the parent refuses an expansion the item stays hidden, and
  // the search below does not find it.
  for (TreeId at : collapsed) Expand(hwnd, at, TVE_EXPAND, false);
  const int perPage = TreeRowsPerPage(hwnd);
  const bool scrolled = WithTreeView(hwnd, [&](TreeState& s) {
    const std::vector<TreeId> shown = ShownItems(s);
    const auto at = std::find(shown.begin(), shown.end(), id);
    if (at == shown.end()) return false;
    const int row = static_cast<int>(at - shown.begin());
    const int before = s.top;
    // Scrolls by the least that brings the row in. At 10 rows to a page and top 0, row 12 sets the
    // top to 12 - 10 + 1 = 3, and the item becomes the last row.
    if (row < s.top) s.top = row;
    else if (row >= s.top + perPage) s.top = row - perPage + 1;
    return s.top != before;
  });
  if (scrolled) Redraw(hwnd);
  return scrolled && collapsed.empty() ? TRUE : FALSE;
}

HTREEITEM Insert(HWND hwnd, const TVINSERTSTRUCTW* insert) {
  if (insert == nullptr) return nullptr;
  const TVITEMW& item = insert->item;
  const TreeId id = WithTreeView(hwnd, [&](TreeState& s) -> TreeId {
    // Null and TVI_ROOT both mean the top level, held as parent 0; any other handle must name an
    // existing item.
    const TreeId parent = insert->hParent == nullptr || insert->hParent == TVI_ROOT ? 0 : IdOf(insert->hParent);
    if (parent != 0 && !Exists(s, parent)) return 0;
    // Nothing is inserted for a window that has no entry in the map.
    if (FindTreeView(hwnd) == nullptr) return 0;
    TreeNode node;
    if ((item.mask & TVIF_TEXT) != 0) node.text = TextIn(item.pszText);
    if ((item.mask & TVIF_PARAM) != 0) node.param = item.lParam;
    // Takes just the bits the caller marked in stateMask, and drops the selected bit because
    // selection follows the caret.
    if ((item.mask & TVIF_STATE) != 0) node.state = item.state & item.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
    if ((item.mask & TVIF_CHILDREN) != 0) node.childrenFlag = item.cChildren != 0 ? 1 : 0;
    node.parent = parent;
    std::vector<TreeId>& siblings = *SiblingsOf(s, parent);
    std::size_t at = siblings.size();
    if (insert->hInsertAfter == TVI_FIRST) {
      at = 0;
    } else if (insert->hInsertAfter == TVI_SORT) {
      // Goes before the first sibling whose folded text is greater, so equal texts keep their
      // order of arrival. This gives a sorted list if the siblings were sorted already: "B" among
      // "a" and "c" lands between them.
      const std::u16string key = FoldCase(node.text);
      at = 0;
      while (at < siblings.size() && FoldCase(s.nodes.at(siblings[at]).text) <= key) ++at;
    } else if (insert->hInsertAfter != TVI_LAST && insert->hInsertAfter != nullptr) {
      // After a sibling; a handle that names none puts the item last.
      const auto after = std::find(siblings.begin(), siblings.end(), IdOf(insert->hInsertAfter));
      if (after != siblings.end()) at = static_cast<std::size_t>(after - siblings.begin()) + 1;
    }
    // The counter just goes up, so a handle to a deleted item does not come to mean a newer one.
    const TreeId made = s.nextId++;
    s.nodes.emplace(made, std::move(node));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), made);
    return made;
  });
  if (id != 0) Redraw(hwnd);
  return HandleOf(id);
}

// Deletes an item with its descendants (TVI_ROOT: every item), telling each before it goes.
BOOL Delete(HWND hwnd, HTREEITEM item) {
  // Works in four steps: gather the items, take the caret off them, tell the parent of each, then
  // remove them. The items stay in the state until the last step so that notifications can still
  // describe them.
  std::vector<TreeId> doomed;
  bool caretGoes = false;
  const bool found = WithTreeView(hwnd, [&](TreeState& s) {
    std::vector<TreeId> pending;
    if (item == TVI_ROOT) {
      // Reversed because the list is used as a stack and taken from the back. Roots A (with
      // children A1 and A2) and B are gathered as A, A1, A2, B.
      pending.assign(s.roots.rbegin(), s.roots.rend());
    } else {
      if (!Exists(s, IdOf(item))) return false;
      pending.push_back(IdOf(item));
    }
    while (!pending.empty()) {
      const TreeId at = pending.back();
      pending.pop_back();
      doomed.push_back(at);
      const std::vector<TreeId>& children = s.nodes.at(at).children;
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    caretGoes = std::find(doomed.begin(), doomed.end(), s.caret) != doomed.end();
    return true;
  });
  if (!found) return FALSE;
  // Done while the items still exist, so the parent can read the old item; it is forced because
  // the selection cannot stay on an item that goes.
  if (caretGoes) Select(hwnd, 0, TVC_UNKNOWN, true);
  for (TreeId id : doomed) {
    // A handler may destroy the window part way through.
    if (!IsWindow(hwnd)) break;
    NotifyTree(hwnd, TVN_DELETEITEMW, 0, id, 0);
  }
  WithTreeView(hwnd, [&](TreeState& s) {
    for (TreeId id : doomed) {
      auto node = s.nodes.find(id);
      // A handler may already have deleted this item itself.
      if (node == s.nodes.end()) continue;
      // Parents come before children in the list, so a child whose parent was just removed finds
      // no sibling list and needs no unlinking.
      if (std::vector<TreeId>* siblings = SiblingsOf(s, node->second.parent))
        siblings->erase(std::remove(siblings->begin(), siblings->end(), id), siblings->end());
      s.nodes.erase(node);
    }
    // A handler may have moved the caret back onto one of the deleted items during the
    // notifications.
    if (!Exists(s, s.caret)) s.caret = 0;
    ClampTop(hwnd, s);
    return 0;
  });
  Redraw(hwnd);
  return TRUE;
}

HTREEITEM Next(HWND hwnd, UINT code, HTREEITEM item) {
  return HandleOf(WithTreeView(hwnd, [&](TreeState& s) -> TreeId {
    const TreeId id = IdOf(item);
    switch (code) {
      case TVGN_ROOT: return s.roots.empty() ? 0 : s.roots.front();
      case TVGN_CARET: return s.caret;
      case TVGN_CHILD: {
        // With no item or TVI_ROOT, the first child is the first root item.
        if (item == nullptr || item == TVI_ROOT) return s.roots.empty() ? 0 : s.roots.front();
        if (!Exists(s, id)) return 0;
        const std::vector<TreeId>& children = s.nodes.at(id).children;
        return children.empty() ? 0 : children.front();
      }
      case TVGN_PARENT: return Exists(s, id) ? s.nodes.at(id).parent : 0;
      case TVGN_NEXT:
      case TVGN_PREVIOUS: {
        if (!Exists(s, id)) return 0;
        // Item and parent link were read under the same WithTreeView call, so the list that holds
        // the item is there to be searched.
        const std::vector<TreeId>& siblings = *SiblingsOf(s, s.nodes.at(id).parent);
        const auto at = std::find(siblings.begin(), siblings.end(), id);
        if (code == TVGN_NEXT) return at + 1 < siblings.end() ? *(at + 1) : 0;
        return at > siblings.begin() ? *(at - 1) : 0;
      }
      case TVGN_FIRSTVISIBLE:
      case TVGN_LASTVISIBLE:
      case TVGN_NEXTVISIBLE:
      case TVGN_PREVIOUSVISIBLE: {
        // Visible here means in the list of shown items, whether or not the row is scrolled into
        // the window; TVGN_LASTVISIBLE is thus the end of the list and not of the page.
        const std::vector<TreeId> shown = ShownItems(s);
        if (shown.empty()) return 0;
        if (code == TVGN_FIRSTVISIBLE) return shown[static_cast<std::size_t>(std::min<int>(s.top, static_cast<int>(shown.size()) - 1))];
        if (code == TVGN_LASTVISIBLE) return shown.back();
        const auto at = std::find(shown.begin(), shown.end(), id);
        // An item that is not in the shown list has no visible neighbours.
        if (at == shown.end()) return 0;
        if (code == TVGN_NEXTVISIBLE) return at + 1 < shown.end() ? *(at + 1) : 0;
        return at > shown.begin() ? *(at - 1) : 0;
      }
      default: return 0;
    }
  }));
}

BOOL GetItem(HWND hwnd, TVITEMW* item) {
  if (item == nullptr) return FALSE;
  // Fills in just the fields the mask asks for. The text goes into the caller's buffer, cut to
  // cchTextMax.
  return WithTreeView(hwnd, [&](TreeState& s) -> BOOL {
    const TreeId id = IdOf(item->hItem);
    if (!Exists(s, id)) return FALSE;
    const TreeNode& node = s.nodes.at(id);
    if ((item->mask & TVIF_TEXT) != 0) CopyOut(node.text, item->pszText, item->cchTextMax);
    if ((item->mask & TVIF_STATE) != 0) item->state = (node.state | (s.caret == id ? TVIS_SELECTED : 0)) & item->stateMask;
    if ((item->mask & TVIF_PARAM) != 0) item->lParam = node.param;
    if ((item->mask & TVIF_CHILDREN) != 0) item->cChildren = HasChildren(s, id) ? 1 : 0;
    return TRUE;
  });
}

BOOL SetItem(HWND hwnd, const TVITEMW* item) {
  if (item == nullptr) return FALSE;
  const BOOL done = WithTreeView(hwnd, [&](TreeState& s) -> BOOL {
    const TreeId id = IdOf(item->hItem);
    if (!Exists(s, id)) return FALSE;
    TreeNode& node = s.nodes.at(id);
    if ((item->mask & TVIF_TEXT) != 0) node.text = TextIn(item->pszText);
    if ((item->mask & TVIF_PARAM) != 0) node.param = item->lParam;
    if ((item->mask & TVIF_CHILDREN) != 0) node.childrenFlag = item->cChildren != 0 ? 1 : 0;
    if ((item->mask & TVIF_STATE) != 0) {
      // The caret alone decides the selection.
      const UINT mask = item->stateMask & ~static_cast<UINT>(TVIS_SELECTED);
      // Bits outside the mask keep their value: state 0x60 with mask 0x20 and new bits 0 becomes
      // 0x40.
      node.state = (node.state & ~mask) | (item->state & mask);
    }
    // The state bits can include TVIS_EXPANDED, so the number of rows may have changed. No
    // expansion notification is sent on this path.
    ClampTop(hwnd, s);
    return TRUE;
  });
  if (done) Redraw(hwnd);
  return done;
}

// Takes a row out of range and lets ClampTop bring it back, which is why Scroll passes top - 1 or
// top + page unchecked.
void ScrollTo(HWND hwnd, int top) {
  WithTreeView(hwnd, [&](TreeState& s) {
    s.top = top;
    ClampTop(hwnd, s);
    return 0;
  });
  Redraw(hwnd);
}

void Scroll(HWND hwnd, WORD request, int thumb) {
  const int top = WithTreeView(hwnd, [](TreeState& s) { return s.top; });
  const int page = TreeRowsPerPage(hwnd);
  switch (request) {
    case SB_LINEUP: ScrollTo(hwnd, top - 1); break;
    case SB_LINEDOWN: ScrollTo(hwnd, top + 1); break;
    case SB_PAGEUP: ScrollTo(hwnd, top - page); break;
    case SB_PAGEDOWN: ScrollTo(hwnd, top + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollTo(hwnd, thumb); break;
    case SB_TOP: ScrollTo(hwnd, 0); break;
    // A row number meant to lie past the end, which ClampTop turns into the start of the last
    // page.
    case SB_BOTTOM: ScrollTo(hwnd, 0x7FFF); break;
    default: break;
  }
}

void Key(HWND hwnd, WPARAM key) {
  NMTVKEYDOWN note{};
  note.wVKey = static_cast<WORD>(key);
  // The parent hears of the key before it acts, and its answer does not stop the key.
  Notify(hwnd, note.hdr, TVN_KEYDOWN);
  if (!IsWindow(hwnd)) return;
  // One row less than a page, so a row of the old page stays in view; at least 1, so that the key
  // still moves in a tiny window.
  const int page = std::max(TreeRowsPerPage(hwnd) - 1, 1);
  TreeId caret = 0, target = 0;
  bool expanded = false, children = false;
  // This step just works out what the key asks for; Expand and Select run after it because they
  // enter the state and notify the parent themselves.
  WithTreeView(hwnd, [&](TreeState& s) {
    const std::vector<TreeId> shown = ShownItems(s);
    if (shown.empty()) return 0;
    caret = s.caret;
    const auto at = std::find(shown.begin(), shown.end(), caret);
    // Stays -1 with no caret or a hidden one; down then picks row 0, the first item.
    const int row = at == shown.end() ? -1 : static_cast<int>(at - shown.begin());
    const int last = static_cast<int>(shown.size()) - 1;
    // Holds the row to the list, so down on the last row picks the caret again, which Select
    // accepts without a notification.
    auto pick = [&](int r) { target = shown[static_cast<std::size_t>(std::clamp(r, 0, last))]; };
    if (Exists(s, caret)) {
      expanded = (s.nodes.at(caret).state & TVIS_EXPANDED) != 0;
      children = HasChildren(s, caret);
    }
    switch (key) {
      case VK_DOWN: pick(row + 1); break;
      case VK_UP: pick(row < 0 ? 0 : row - 1); break;
      case VK_HOME: pick(0); break;
      case VK_END: pick(last); break;
      // From row 3 with 10 rows to a page this picks row 3 + 9 = 12. A missing caret counts as row
      // 0.
      case VK_NEXT: pick(std::max(row, 0) + page); break;
      case VK_PRIOR: pick(row - page); break;
      case VK_LEFT:
        // On a root item the parent is 0, which leaves no target, and the key does nothing.
        if (Exists(s, caret) && !expanded) target = s.nodes.at(caret).parent;
        break;
      case VK_RIGHT:
        if (Exists(s, caret) && expanded && !s.nodes.at(caret).children.empty()) target = s.nodes.at(caret).children.front();
        break;
      default: break;
    }
    return 0;
  });
  // Left closes an open item first; just when it is closed does the key go to the parent. The
  // keypad minus always asks for a collapse, which changes nothing on a closed item.
  if (caret != 0 && ((key == VK_LEFT && expanded) || key == VK_SUBTRACT)) {
    Expand(hwnd, caret, TVE_COLLAPSE, true);
    return;
  }
  if (caret != 0 && children && ((key == VK_RIGHT && !expanded) || key == VK_ADD)) {
    Expand(hwnd, caret, TVE_EXPAND, true);
    return;
  }
  if (target != 0 && Select(hwnd, target, TVC_BYKEYBOARD) && IsWindow(hwnd)) EnsureVisible(hwnd, target);
}

void Click(HWND hwnd, LPARAM point, bool twice) {
  // The first press of a double click has already taken the focus.
  if (!twice) SetFocus(hwnd);
  if (!IsWindow(hwnd)) return;
  TVHITTESTINFO hit{{GET_X_LPARAM(point), GET_Y_LPARAM(point)}, 0, nullptr};
  TreeHitTest(hwnd, hit);
  // A press on the button toggles the item and leaves both the selection and NM_CLICK out of it.
  if (!twice && (hit.flags & TVHT_ONITEMBUTTON) != 0) {
    Expand(hwnd, IdOf(hit.hItem), TVE_TOGGLE, true);
    return;
  }
  NMHDR note{};
  // A nonzero answer means the parent handled the click itself, so nothing is selected or toggled.
  if (Notify(hwnd, note, twice ? NM_DBLCLK : NM_CLICK) != 0 || !IsWindow(hwnd)) return;
  const bool fullRow = (GetWindowLongW(hwnd, GWL_STYLE) & TVS_FULLROWSELECT) != 0;
  // With TVS_FULLROWSELECT the space to the right of the text counts as the item too.
  const bool onItem = (hit.flags & TVHT_ONITEM) != 0 || (fullRow && (hit.flags & TVHT_ONITEMRIGHT) != 0);
  if (!onItem) return;
  if (twice) Expand(hwnd, IdOf(hit.hItem), TVE_TOGGLE, true);
  else Select(hwnd, IdOf(hit.hItem), TVC_BYMOUSE);
}

}  // namespace

// Takes no lock: the caller must hold TreeViewMutex for as long as it uses the pointer, since
// WM_DESTROY erases the entry.
TreeState* FindTreeView(HWND hwnd) {
  auto found = All().controls.find(hwnd);
  return found != All().controls.end() ? &found->second : nullptr;
}
std::mutex& TreeViewMutex() { return All().mutex; }

LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      std::lock_guard lock(All().mutex);
      All().controls[hwnd] = TreeState{};
      return 0;
    }
    case WM_DESTROY: {
      // Tells the parent of each item, its chance to free what the items' lParam points to. It
      // runs before the lock is taken because it sends messages whose handlers may use the
      // control.
      Delete(hwnd, TVI_ROOT);
      std::lock_guard lock(All().mutex);
      All().controls.erase(hwnd);
      return 0;
    }
    // Keeps a dialog from taking the arrow keys and characters for its own navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      WithTreeView(hwnd, [&](TreeState& s) { return s.font = reinterpret_cast<HFONT>(wParam); });
      if (LOWORD(lParam) != 0) Redraw(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(WithTreeView(hwnd, [](TreeState& s) { return s.font; }));
    case WM_PAINT: PaintTreeView(hwnd); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      Redraw(hwnd);
      NMHDR note{};
      Notify(hwnd, note, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN: Click(hwnd, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: Click(hwnd, lParam, true); return 0;
    case WM_KEYDOWN: Key(hwnd, wParam); return 0;
    // The thumb position comes in a 16-bit half of wParam and is read as signed.
    case WM_VSCROLL: Scroll(hwnd, LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return 0;
    case TVM_INSERTITEMW: return reinterpret_cast<LRESULT>(Insert(hwnd, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
    case TVM_DELETEITEM: return Delete(hwnd, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETNEXTITEM: return reinterpret_cast<LRESULT>(Next(hwnd, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
      const TreeId id = IdOf(reinterpret_cast<HTREEITEM>(lParam));
      if (wParam == TVGN_DROPHILITE) return TRUE;
      if (wParam == TVGN_FIRSTVISIBLE) {
        // Answers -1 for an item missing from the shown list; unlike EnsureVisible, this request
        // expands no ancestors.
        const int row = WithTreeView(hwnd, [&](TreeState& s) {
          const std::vector<TreeId> shown = ShownItems(s);
          const auto at = std::find(shown.begin(), shown.end(), id);
          return at == shown.end() ? -1 : static_cast<int>(at - shown.begin());
        });
        if (row < 0) return FALSE;
        ScrollTo(hwnd, row);
        return TRUE;
      }
      if (wParam != TVGN_CARET) return FALSE;
      // A selection made by message is put to the parent as well, and fails if the parent refuses
      // it.
      if (!Select(hwnd, id, TVC_UNKNOWN)) return FALSE;
      if (id != 0 && IsWindow(hwnd)) EnsureVisible(hwnd, id);
      return TRUE;
    }
    case TVM_EXPAND: return Expand(hwnd, IdOf(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam), false);
    case TVM_GETITEMW: return GetItem(hwnd, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: return SetItem(hwnd, reinterpret_cast<const TVITEMW*>(lParam));
    case TVM_GETCOUNT: return WithTreeView(hwnd, [](TreeState& s) { return static_cast<LRESULT>(s.nodes.size()); });
    case TVM_GETINDENT: return kTreeIndent;
    case TVM_GETITEMHEIGHT: return kTreeRowHeight;
    case TVM_GETVISIBLECOUNT: return TreeRowsPerPage(hwnd);
    case TVM_ENSUREVISIBLE: return EnsureVisible(hwnd, IdOf(reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_GETITEMRECT: return TreeItemRect(hwnd, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TVM_GETITEMSTATE: {
      // Goes through GetItem so that the selected bit is worked out the same way; lParam gives the
      // bits wanted.
      TVITEMW item{TVIF_STATE, reinterpret_cast<HTREEITEM>(wParam), 0, static_cast<UINT>(lParam), nullptr, 0, 0, 0, 0, 0};
      return GetItem(hwnd, &item) ? item.state : 0;
    }
    case TVM_HITTEST: {
      auto* hit = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (hit == nullptr) return 0;
      TreeHitTest(hwnd, *hit);
      return reinterpret_cast<LRESULT>(hit->hItem);
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace lumo::platform::detail
