// The modal conflict dialog (resolution type 3): what blocks the new value, and what accepting
// it would change.
#include <algorithm>

#include "conflict_messages.h"
#include "help_file.h"
#include "lumores_ids.h"
#include "option_lists.h"
#include "win32/comctl.h"
#include "win32/shell.h"
#include "win32/user.h"

namespace lumo::ui {
namespace {

constexpr std::size_t kMaxRows = 20;
constexpr std::size_t kCellChars = 127;  // 128-character cells, terminator included
constexpr int kThirdButton = 5;

// The dialog's help topics by control, ended by {0, 0}, as WinHelpW takes them.
constexpr DWORD kHelpPairs[] = {IDC_CONFLICT_LIST, 1301, IDC_CHANGE_LIST, 1302, IDOK, 1303, IDCANCEL, 1304, 0, 0};

struct DialogData {
  const ConflictContext* context;
  std::vector<ConflictRow> conflictRows;
  std::vector<ConflictRow> changeRows;
};

// Opens the help of a control of the dialog; without a help file there is none.
void ShowHelp(const DialogData* data, HWND control, UINT command) {
  if (data == nullptr || control == nullptr) return;
  const std::u16string file = HelpFilePath(data->context->text.devmode);
  if (file.empty()) return;
  WinHelpW(control, file.c_str(), command, reinterpret_cast<ULONG_PTR>(kHelpPairs));
}

std::u16string Cell(std::u16string text) {
  if (text.size() > kCellChars) text.resize(kCellChars);
  return text;
}

void FillList(HWND dialog, int control, const UINT* titles, int columns, const std::vector<ConflictRow>& rows,
              HMODULE module) {
  HWND list = GetDlgItem(dialog, control);
  if (list == nullptr) return;
  RECT rect{};
  GetClientRect(list, &rect);
  const int width = rect.right - rect.left;
  const int columnWidth = width / columns - width / 20;
  for (int k = 0; k < columns; ++k) {
    std::u16string title = LoadText(module, titles[k]);
    LVCOLUMNW column{LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, 0, columnWidth, title.data(), 0, k, 0, 0};
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&column));
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::u16string first = rows[r].cells[0];
    LVITEMW item{LVIF_TEXT, static_cast<int>(r), 0, 0, 0, first.data(), 0, 0, 0, 0};
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (int k = 1; k < columns; ++k) {
      std::u16string cell = rows[r].cells[k];
      LVITEMW sub{LVIF_TEXT, static_cast<int>(r), k, 0, 0, cell.data(), 0, 0, 0, 0};
      SendMessageW(list, LVM_SETITEMTEXTW, r, reinterpret_cast<LPARAM>(&sub));
    }
  }
}

INT_PTR CALLBACK ConflictDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* data = reinterpret_cast<DialogData*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      data = reinterpret_cast<DialogData*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const HMODULE module = data->context->text.module;
      constexpr UINT kConflictTitles[] = {IDS_COLUMN_SETTING, IDS_COLUMN_VALUE};
      constexpr UINT kChangeTitles[] = {IDS_COLUMN_CHANGE_SETTING, IDS_COLUMN_CURRENT, IDS_COLUMN_NEW};
      FillList(dialog, IDC_CONFLICT_LIST, kConflictTitles, 2, data->conflictRows, module);
      FillList(dialog, IDC_CHANGE_LIST, kChangeTitles, 3, data->changeRows, module);
      return TRUE;
    }
    case WM_HELP: {
      const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
      if (help != nullptr && help->iContextType == HELPINFO_WINDOW)
        ShowHelp(data, static_cast<HWND>(help->hItemHandle), HELP_WM_HELP);
      return TRUE;
    }
    case WM_CONTEXTMENU: ShowHelp(data, reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU); return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Accepting applies only when something would be changed.
      if (id == IDOK) EndDialog(dialog, data != nullptr && !data->changeRows.empty() ? 1 : 0);
      if (id == IDCANCEL || id == kThirdButton) EndDialog(dialog, 0);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

bool BuildConflictRows(const ConflictContext& c, std::vector<ConflictRow>* conflictRows,
                       std::vector<ConflictRow>* changeRows) {
  const bool sizeForm = c.state != nullptr && c.state->customSizeFlags != 0;
  conflictRows->push_back({Cell(SettingText(c.text, false, c.setting, nullptr)),
                           Cell(SettingText(c.text, sizeForm, c.setting, c.value)), {}});
  std::vector<core::SettingId> blocking;
  if (!CollectBlockingSettings(c, true, &blocking)) return false;
  for (core::SettingId id : blocking) {
    if (conflictRows->size() >= kMaxRows) break;
    CurrentValue current;
    const bool read = ReadCurrentValue(id, c.text.devmode, c.text.printerData, &current) == core::kSettingOk;
    conflictRows->push_back({Cell(SettingText(c.text, false, id, nullptr)),
                             Cell(read ? SettingText(c.text, sizeForm, id, current.pointer()) : std::u16string()),
                             {}});
  }
  std::vector<ForcedSetting> forced;
  if (!CollectForcedSettings(c, &forced)) return false;
  for (const ForcedSetting& f : forced) {
    CurrentValue current;
    const bool read = ReadCurrentValue(f.setting, c.text.devmode, c.text.printerData, &current) == core::kSettingOk;
    ConflictRow row{Cell(SettingText(c.text, false, f.setting, nullptr)),
                    Cell(read ? SettingText(c.text, false, f.setting, current.pointer()) : std::u16string()),
                    Cell(SettingText(c.text, false, f.setting, f.pointer()))};
    const bool repeated = std::any_of(changeRows->begin(), changeRows->end(), [&](const ConflictRow& earlier) {
      return earlier.cells[0] == row.cells[0] && earlier.cells[1] == row.cells[1] && earlier.cells[2] == row.cells[2];
    });
    if (!repeated && changeRows->size() < kMaxRows) changeRows->push_back(std::move(row));
  }
  return true;
}

int RunConflictDialog(const ConflictContext& c) {
  DialogData data{&c, {}, {}};
  if (!BuildConflictRows(c, &data.conflictRows, &data.changeRows)) return -1;
  const INT_PTR answer = DialogBoxParamW(c.text.module, MAKEINTRESOURCEW(IDD_CONFLICT), c.owner, ConflictDialogProc,
                                         reinterpret_cast<LPARAM>(&data));
  if (answer < 0) return -1;
  return answer == 1 ? 1 : 0;
}

}  // namespace lumo::ui
