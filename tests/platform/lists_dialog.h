// The list view and tree view test dialog: a dialog procedure that logs every notification its
// two controls send, in order, and refuses the changes a test names.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_ids.h"
#include "platform_fixture.h"
#include "win32/comctl.h"
#include "win32/testing.h"

namespace lumo::testing {

// One notification: its code, the item it names (a list row, or a tree item's lParam), and
// two more values (a list's new and old states, or 0 and the item's lParam; a tree's action and the other item's lParam).
struct Note {
  int control;
  UINT code;
  LONG_PTR item;
  LONG_PTR first;
  LONG_PTR second;
  bool operator==(const Note&) const = default;
};
void PrintTo(const Note& note, std::ostream* out);

struct ListsRun {
  std::vector<Note> notes;
  LONG_PTR refuseRow = -1;    // LVN_ITEMCHANGING for this row answers TRUE
  LONG_PTR refuseItem = -1;   // TVN_SELCHANGINGW toward, or TVN_ITEMEXPANDINGW of, the item of this lParam
  bool keepItemsQuiet = false;  // LVN_DELETEALLITEMS answers TRUE
};

INT_PTR CALLBACK ListsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

class ListsDialogTest : public PlatformTest {
 public:
  // Handles every queued message, as the modal loop would.
  static void Pump();
  // "Setting" 120 pixels wide and "Value" 150.
  void AddColumns();
  // Items with lParam 100, 101 ... and a second column "Value k".
  void FillList(int rows);
  HTREEITEM AddTreeItem(HTREEITEM parent, HTREEITEM after, const char16_t* text, LPARAM param);
  std::vector<Note> Take();

 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  ListsRun run_;
  HWND dialog_ = nullptr;
  HWND list_ = nullptr;
  HWND tree_ = nullptr;
};

}  // namespace lumo::testing
