// The list view and tree view test dialog and its notification log.
#include "lists_dialog.h"

#include <ostream>

namespace lumo::testing {

// Drives a dialog holding a list view and a tree view and logs what they report. SetUp creates the
// dialog and passes it the address of the fixture's run_, which the procedure keeps in DWLP_USER;
// from then on a WM_NOTIFY goes to Record, which appends a Note and may refuse the change. A test
// sets the refusal fields of run_ before it acts and collects the log with Take. The dialog holds
// a plain pointer into the fixture, so TearDown destroys the window while run_ still exists.
void PrintTo(const Note& note, std::ostream* out) {
  *out << "{" << note.control << ", " << static_cast<int>(note.code) << ", " << note.item << ", " << note.first << ", "
       << note.second << "}";
}

namespace {

// The notification code decides which larger structure the header begins, so the casts are valid
// only inside their own case. The note is logged before any refusal, so a refused change still
// shows in the log.
LRESULT Record(HWND dialog, ListsRun& run, const NMHDR& header) {
  const int control = static_cast<int>(header.idFrom);
  LRESULT answer = 0;
  switch (header.code) {
    case LVN_ITEMCHANGING:
    case LVN_ITEMCHANGED:
    case LVN_INSERTITEM:
    case LVN_DELETEITEM:
    case LVN_DELETEALLITEMS: {
      const auto& note = reinterpret_cast<const NMLISTVIEW&>(header);
      const bool changing = header.code == LVN_ITEMCHANGING || header.code == LVN_ITEMCHANGED;
      // Changes carry the states; insertions and deletions the item's data.
      run.notes.push_back({control, header.code, note.iItem, changing ? static_cast<LONG_PTR>(note.uNewState) : 0,
                           changing ? static_cast<LONG_PTR>(note.uOldState) : note.lParam});
      // TRUE here vetoes the change: with refuseRow 2, row 2 is logged as changing and keeps its
      // state.
      if (header.code == LVN_ITEMCHANGING && note.iItem == run.refuseRow) answer = TRUE;
      // TRUE tells the list view to send no LVN_DELETEITEM for the single rows.
      if (header.code == LVN_DELETEALLITEMS && run.keepItemsQuiet) answer = TRUE;
      break;
    }
    case NM_CLICK:
    case NM_DBLCLK:
      // Both controls send these codes, but a tree view sends a bare NMHDR; reading a row from it
      // would run past the structure.
      if (control == IDC_LIST) {
        const auto& note = reinterpret_cast<const NMITEMACTIVATE&>(header);
        run.notes.push_back({control, header.code, note.iItem, note.iSubItem, 0});
      } else {
        run.notes.push_back({control, header.code, 0, 0, 0});
      }
      break;
    case LVN_KEYDOWN:
      run.notes.push_back({control, header.code, reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey, 0, 0});
      break;
    case TVN_KEYDOWN:
      run.notes.push_back({control, header.code, reinterpret_cast<const NMTVKEYDOWN&>(header).wVKey, 0, 0});
      break;
    case TVN_SELCHANGINGW:
    case TVN_SELCHANGEDW: {
      const auto& note = reinterpret_cast<const NMTREEVIEWW&>(header);
      run.notes.push_back({control, header.code, note.itemNew.lParam, static_cast<LONG_PTR>(note.action), note.itemOld.lParam});
      // When the selection is cleared there is no new item, and its lParam must not be matched
      // against refuseItem.
      if (header.code == TVN_SELCHANGINGW && note.itemNew.hItem != nullptr && note.itemNew.lParam == run.refuseItem)
        answer = TRUE;
      break;
    }
    case TVN_ITEMEXPANDINGW:
    case TVN_ITEMEXPANDEDW: {
      const auto& note = reinterpret_cast<const NMTREEVIEWW&>(header);
      run.notes.push_back({control, header.code, note.itemNew.lParam, static_cast<LONG_PTR>(note.action), 0});
      if (header.code == TVN_ITEMEXPANDINGW && note.itemNew.lParam == run.refuseItem) answer = TRUE;
      break;
    }
    case TVN_DELETEITEMW: {
      const auto& note = reinterpret_cast<const NMTREEVIEWW&>(header);
      // A deletion names its item in itemOld, not in itemNew.
      run.notes.push_back({control, header.code, note.itemOld.lParam, 0, 0});
      break;
    }
    default: run.notes.push_back({control, header.code, 0, 0, 0}); break;
  }
  // A dialog procedure's return value only says that the message was handled; the control reads
  // its answer from DWLP_MSGRESULT. It is written for 0 too, so an earlier TRUE can't linger.
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK ListsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* run = reinterpret_cast<ListsRun*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: SetWindowLongPtrW(dialog, DWLP_USER, lParam); return TRUE;
    // Until WM_INITDIALOG has stored the pointer, run is null and notifications go unlogged.
    case WM_NOTIFY: return run != nullptr ? Record(dialog, *run, *reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}

void ListsDialogTest::SetUp() {
  PlatformTest::SetUp();
  dialog_ = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_LISTS), nullptr, ListsDialogProc,
                               reinterpret_cast<LPARAM>(&run_));
  ASSERT_NE(dialog_, nullptr);
  ShowWindow(dialog_, SW_SHOW);
  list_ = GetDlgItem(dialog_, IDC_LIST);
  tree_ = GetDlgItem(dialog_, IDC_TREE);
  ASSERT_NE(list_, nullptr);
  ASSERT_NE(tree_, nullptr);
  AddColumns();
  run_.notes.clear();  // the focus the dialog gave its first control
}

void ListsDialogTest::AddColumns() {
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 120, const_cast<LPWSTR>(u"Setting"), 0, 0, 0, 0};
  SendMessageW(list_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  // The structure is reused: the mask stays, only text and width change.
  column.pszText = const_cast<LPWSTR>(u"Value");
  column.cx = 150;
  SendMessageW(list_, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
}

void ListsDialogTest::TearDown() {
  LumoSetOperator(nullptr, nullptr);
  // A test may have destroyed the dialog itself.
  if (IsWindow(dialog_)) DestroyWindow(dialog_);
  PlatformTest::TearDown();
}

void ListsDialogTest::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void ListsDialogTest::FillList(int rows) {
  for (int k = 0; k < rows; ++k) {
    // Row 2 becomes "Setting C" with lParam 102 and "Value 2"; the digit wraps, so row 12 has
    // "Value 2" again.
    std::u16string name = u"Setting " + std::u16string(1, static_cast<char16_t>(u'A' + k));
    LVITEMW item{LVIF_TEXT | LVIF_PARAM, k, 0, 0, 0, name.data(), 0, 0, 100 + k, 0};
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    std::u16string value = u"Value " + std::u16string(1, static_cast<char16_t>(u'0' + k % 10));
    LVITEMW sub{LVIF_TEXT, k, 1, 0, 0, value.data(), 0, 0, 0, 0};
    // An insertion fills column 0 only, so the second column needs its own message.
    SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&sub));
  }
  // Drops the insertion notes, so a test sees only what it causes.
  run_.notes.clear();
}

// Notes identify tree items by param, so items a test must tell apart need different values.
HTREEITEM ListsDialogTest::AddTreeItem(HTREEITEM parent, HTREEITEM after, const char16_t* text, LPARAM param) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<LPWSTR>(text);
  insert.item.lParam = param;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

std::vector<Note> ListsDialogTest::Take() {
  std::vector<Note> notes;
  // The swap hands over the log and leaves an empty one for the next action.
  notes.swap(run_.notes);
  return notes;
}

}  // namespace lumo::testing
