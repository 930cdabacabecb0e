// The tree view's own state and what its message handling shares with its layout and painting.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win32/comctl.h"

namespace lumo::platform::detail {

inline constexpr int kTreeIndent = 19;
inline constexpr int kTreeRowHeight = 16;
inline constexpr int kTreeButtonSize = 9;
// Text is measured at a fixed 6 pixels a character, with 2 pixels either side.
inline constexpr int kTreeCharWidth = 6;
inline constexpr int kTreeTextMargin = 2;

using TreeId = ULONG_PTR;  // 0 stands for no item (the invisible root)

struct TreeNode {
  std::u16string text;
  LPARAM param = 0;
  UINT state = 0;          // TVIS_* except TVIS_SELECTED, which the caret decides
  int childrenFlag = -1;   // cChildren as given; -1 when the real children decide
  TreeId parent = 0;
  std::vector<TreeId> children;
};

struct TreeState {
  std::map<TreeId, TreeNode> nodes;
  std::vector<TreeId> roots;
  TreeId caret = 0;
  TreeId nextId = 1;
  int top = 0;  // the first shown row in view
  HFONT font = nullptr;
};

// The state of a live tree view, or null; TreeViewMutex must be held.
TreeState* FindTreeView(HWND hwnd);
std::mutex& TreeViewMutex();

// Runs `fn` on the tree's state under the lock (on an empty state for a window that is none);
// callers hold nothing across a sent message.
template <class Fn>
auto WithTreeView(HWND hwnd, Fn fn) {
  std::lock_guard lock(TreeViewMutex());
  TreeState* state = FindTreeView(hwnd);
  TreeState none;
  return fn(state != nullptr ? *state : none);
}

inline TreeId IdOf(HTREEITEM item) { return reinterpret_cast<TreeId>(item); }
inline HTREEITEM HandleOf(TreeId id) { return reinterpret_cast<HTREEITEM>(id); }

// Layout (tree_view_layout.cpp), all on a state under the lock.
bool HasChildren(const TreeState& s, TreeId id);
int LevelOf(const TreeState& s, TreeId id);
// The items shown, top to bottom: the roots and the children of expanded items.
std::vector<TreeId> ShownItems(const TreeState& s);
// Left edge of an item's text; its button's column is the indent before it.
int TextLeft(HWND hwnd, int level);
int TextWidth(const TreeNode& node);
// Whole rows that fit in the window (at least one).
int TreeRowsPerPage(HWND hwnd);
void TreeHitTest(HWND hwnd, TVHITTESTINFO& hit);
// TVM_GETITEMRECT: the text's rectangle or the whole row of a shown item.
BOOL TreeItemRect(HWND hwnd, BOOL textOnly, RECT* rect);
void PaintTreeView(HWND hwnd);

}  // namespace lumo::platform::detail
