// Modal property sheets: page records, the sheet window with its tabs and buttons, pages made
// when first shown, and the PSN_* conversation with them.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal/reset.h"
#include "user/dialog_state.h"
#include "user/dialog_template.h"
#include "user/window_table.h"
#include "win32/comctl.h"
#include "win32/kernel.h"

// A page record: the sheet's own copy of what the caller gave, extra bytes included, so the
// page's WM_INITDIALOG sees the caller's data after its record.
struct PropSheetPageRecord {
  // As long as the caller's dwSize says, which may be more than the structure. The bytes are
  // assigned once, when the record is made, so pointers from Page() hold until the record is
  // deleted.
  std::vector<BYTE> bytes;
  PROPSHEETPAGEW* Page() { return reinterpret_cast<PROPSHEETPAGEW*>(bytes.data()); }
};

namespace lumo::platform::detail {
namespace {

// The classic layout in pixels: margins, the tab row, and the buttons below the pages.
constexpr int kMargin = 7;
constexpr int kTabRow = 22;
constexpr int kInset = 4;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
// The platform's dialog font at 8 points, as dialogs scale their units.
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;

// One page of a sheet. The window stays null until the page is first shown, and functions that
// speak to all pages rely on this to pass over those never made.
struct SheetPage {
  // A bare pointer that copies of this structure share: it is freed through ReleasePage, not by a
  // destructor.
  HPROPSHEETPAGE record = nullptr;
  HWND window = nullptr;
  bool changed = false;
  std::u16string title;
  std::vector<BYTE> dialog;  // the template as a child page
  SIZE size{};
};

// The state of one open sheet, shared by the functions below through SheetOf.
struct Sheet {
  std::vector<SheetPage> pages;
  // An index into `pages`, or -1 until the first page has been activated.
  int current = -1;
  DWORD flags = 0;
  HINSTANCE instance = nullptr;
  RECT area{};  // where pages go, in the sheet's client area
  // `apply` and `help` stay null when the sheet has no such button, so they are tested before use.
  HWND tab = nullptr, ok = nullptr, cancel = nullptr, apply = nullptr, help = nullptr;
  // Set by the first PSN_APPLY round that every page accepts, and never cleared: a later Cancel
  // still reports that something was saved.
  bool applied = false;
};

// Finds a sheet by its window. The entries are shared pointers, so a function in the middle of its
// work keeps its Sheet alive even when the entry is removed.
struct Sheets {
  std::mutex mutex;
  std::map<HWND, std::shared_ptr<Sheet>> sheets;
};

Sheets& AllSheets() {
  static Sheets sheets;
  return sheets;
}
void ResetSheets() {
  std::lock_guard lock(AllSheets().mutex);
  AllSheets().sheets.clear();
}
const ResetRegistrar kReset(ResetSheets);

// The lock is held for the look-up alone; callers send messages afterwards, and the handlers may
// look up sheets themselves. Null means the window is not a sheet.
std::shared_ptr<Sheet> SheetOf(HWND hwnd) {
  std::lock_guard lock(AllSheets().mutex);
  const auto it = AllSheets().sheets.find(hwnd);
  return it != AllSheets().sheets.end() ? it->second : nullptr;
}

// Takes either a text or a string resource's id passed as a pointer. A loaded string is cut at 255
// units, and one that cannot be found gives an empty text, as the buffer starts zeroed.
std::u16string TextOrString(HINSTANCE instance, LPCWSTR text) {
  if (text == nullptr) return {};
  if (!IS_INTRESOURCE(text)) return text;
  WCHAR buffer[256] = {};
  LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, 256);
  return buffer;
}

// The page's template made a child of the sheet: no frame, caption or popup of its own.
bool PrepareTemplate(SheetPage& page) {
  PROPSHEETPAGEW* record = page.record->Page();
  // An in-memory template comes without its length, and the sheet must copy it to make it a
  // child: only templates of a module's resources, whose length is known, are taken.
  if ((record->dwFlags & PSP_DLGINDIRECT) != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  HRSRC found = FindResourceW(record->hInstance, record->pszTemplate, RT_DIALOG);
  const auto* data = found != nullptr ? static_cast<const BYTE*>(LockResource(LoadResource(record->hInstance, found))) : nullptr;
  if (data == nullptr) return false;
  const std::span<const BYTE> bytes{data, SizeofResource(record->hInstance, found)};
  DialogTemplate tmpl;
  if (ReadDialogTemplate(bytes, tmpl)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // The tab shows the caller's title only if PSP_USETITLE is set, otherwise the caption in the
  // dialog template.
  page.title = (record->dwFlags & PSP_USETITLE) != 0 ? TextOrString(record->hInstance, record->pszTitle) : tmpl.title;
  // Dialog units are quarters of the base width and eighths of the base height: a page of 200 by
  // 100 units becomes 300 by 162 pixels, the half pixel dropped.
  page.size = SIZE{tmpl.cx * kBaseX / 4, tmpl.cy * kBaseY / 8};
  // An extended template has its version, signature, help id and extended style, 12 bytes in all,
  // before the style; a classic one starts with the style.
  const std::size_t styleAt = tmpl.extended ? 12 : 0;
  page.dialog.assign(bytes.begin(), bytes.end());
  DWORD style = 0;
  std::memcpy(&style, page.dialog.data() + styleAt, sizeof style);
  // The page also loses WS_VISIBLE, so it stays hidden until Activate shows it, after it has been
  // put in its place.
  style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_DISABLED |
                               WS_VISIBLE | DS_CENTER);
  style |= WS_CHILD | DS_CONTROL;
  // Written back into the sheet's own copy; the module's resource is not touched.
  std::memcpy(page.dialog.data() + styleAt, &style, sizeof style);
  return true;
}

// Sends one PSN_* code to a page and returns its answer. A page that was never made gets no
// message and counts as answering 0, which the callers take as consent.
LRESULT NotifyPage(HWND sheet, HWND page, UINT code, LPARAM lParam = 0) {
  if (!IsWindow(page)) return 0;
  PSHNOTIFY notify{{sheet, 0, code}, lParam};
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// Null before the first activation; NotifyPage accepts that and answers 0.
HWND CurrentPage(const Sheet& sheet) {
  return sheet.current >= 0 ? sheet.pages[static_cast<std::size_t>(sheet.current)].window : nullptr;
}

// Makes the page's window on first use; later calls find it and do nothing. On failure the window
// stays null, so the next attempt starts again.
bool MakePage(HWND hwnd, Sheet& sheet, std::size_t index) {
  SheetPage& page = sheet.pages[index];
  if (page.window != nullptr) return true;
  PROPSHEETPAGEW* record = page.record->Page();
  // The page's callback can refuse its creation by answering 0 to PSPCB_CREATE.
  if ((record->dwFlags & PSP_USECALLBACK) != 0 && record->pfnCallback != nullptr &&
      record->pfnCallback(nullptr, PSPCB_CREATE, record) == 0)
    return false;
  // The record is passed as the dialog's initial value, which lets WM_INITDIALOG read the caller's
  // extra bytes behind it.
  const HWND window = CreateDialogFromBytes(record->hInstance, page.dialog, hwnd, record->pfnDlgProc,
                                            reinterpret_cast<LPARAM>(record));
  if (window == nullptr) return false;
  page.window = window;
  // Only the position is set; the page keeps the size its template gave it.
  SetWindowPos(window, nullptr, sheet.area.left, sheet.area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return true;
}

// Shows page `index` (made now if need be) and tells it PSN_SETACTIVE.
bool Activate(HWND hwnd, std::size_t index) {
  auto sheet = SheetOf(hwnd);
  // The new page is made before any other is hidden, so a failure leaves the sheet showing what it
  // showed. The old page is not asked here: callers that change pages go through MayLeave first.
  if (!sheet || index >= sheet->pages.size() || !MakePage(hwnd, *sheet, index)) return false;
  for (std::size_t i = 0; i < sheet->pages.size(); ++i)
    if (i != index && sheet->pages[i].window != nullptr) ShowWindow(sheet->pages[i].window, SW_HIDE);
  const HWND page = sheet->pages[index].window;
  sheet->current = static_cast<int>(index);
  // Keeps the tab row in step when the change did not come from a click on a tab, as with
  // PSM_SETCURSEL or a page that refused PSN_APPLY.
  SendMessageW(sheet->tab, TCM_SETCURSEL, index, 0);
  ShowWindow(page, SW_SHOW);
  if (sheet->help != nullptr)
    EnableWindow(sheet->help, (sheet->pages[index].record->Page()->dwFlags & PSP_HASHELP) != 0);
  NotifyPage(hwnd, page, PSN_SETACTIVE);
  // The focus goes to the page's first tab stop, after the page has had its chance to change its
  // controls in PSN_SETACTIVE.
  if (HWND first = GetNextDlgTabItem(page, nullptr, FALSE)) SetFocus(first);
  return true;
}

// PSN_KILLACTIVE to the current page: answers whether the page may be left.
bool MayLeave(HWND hwnd) {
  auto sheet = SheetOf(hwnd);
  // Any answer but 0 keeps the user on the page. Without a sheet or a current page there is nobody
  // to object.
  return !sheet || NotifyPage(hwnd, CurrentPage(*sheet), PSN_KILLACTIVE) == 0;
}

// PSN_APPLY to every made page; a refusal stops it there.
bool ApplyAll(HWND hwnd, bool closing) {
  // Works through the pages in order. If the second of three refuses, the first has applied
  // already, the third is not told, and all `changed` marks and the Apply button stay as they
  // were.
  auto sheet = SheetOf(hwnd);
  if (!sheet) return false;
  for (std::size_t i = 0; i < sheet->pages.size(); ++i) {
    // lParam tells the page whether the sheet is closing (OK) or staying open (Apply).
    const LRESULT answer = NotifyPage(hwnd, sheet->pages[i].window, PSN_APPLY, closing ? TRUE : FALSE);
    // This answer brings the refusing page to the front, so the user sees what needs correcting;
    // PSNRET_INVALID below stops as well but leaves the current page showing.
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) {
      if (static_cast<int>(i) != sheet->current) Activate(hwnd, i);
      return false;
    }
    if (answer == PSNRET_INVALID) return false;
  }
  // Reached only when no page refused, so the marks can all go and Apply is disabled until a page
  // reports a new change.
  for (SheetPage& page : sheet->pages) page.changed = false;
  sheet->applied = true;
  if (sheet->apply != nullptr) EnableWindow(sheet->apply, FALSE);
  return true;
}

void Ok(HWND hwnd) {
  // The current page must first agree to be left, and only then are the pages asked to apply.
  // Either refusal keeps the sheet open.
  if (!MayLeave(hwnd) || !ApplyAll(hwnd, true)) return;
  EndDialog(hwnd, 1);
}

void Cancel(HWND hwnd) {
  auto sheet = SheetOf(hwnd);
  // The current page can stop the cancelling with any answer but 0, before a single page has been
  // told PSN_RESET.
  if (!sheet || NotifyPage(hwnd, CurrentPage(*sheet), PSN_QUERYCANCEL) != 0) return;
  for (const SheetPage& page : sheet->pages) NotifyPage(hwnd, page.window, PSN_RESET);
  // The result is 1 even on Cancel if an earlier Apply went through, since the caller's settings
  // have changed by then.
  EndDialog(hwnd, sheet->applied ? 1 : 0);
}

bool ApplyNow(HWND hwnd) {
  // The same two questions as in Ok, but the sheet stays open. PSM_APPLY passes the result on to
  // its sender.
  if (!MayLeave(hwnd) || !ApplyAll(hwnd, false)) return false;
  // The page was told it is left; it is the current one still.
  if (auto sheet = SheetOf(hwnd)) NotifyPage(hwnd, CurrentPage(*sheet), PSN_SETACTIVE);
  return true;
}

void MarkChanged(HWND hwnd, HWND page, bool changed) {
  auto sheet = SheetOf(hwnd);
  if (!sheet) return;
  bool any = false;
  for (SheetPage& entry : sheet->pages) {
    if (entry.window == page) entry.changed = changed;
    // Apply is enabled while at least one page is marked: if two pages have changes and one takes
    // its own back, the button stays enabled.
    any = any || entry.changed;
  }
  if (sheet->apply != nullptr) EnableWindow(sheet->apply, any);
}

// A dialog procedure's return value says only whether the message was handled. The answer for the
// sender has to be stored in DWLP_MSGRESULT, with TRUE returned.
INT_PTR Answer(HWND hwnd, LONG_PTR result) {
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR CALLBACK SheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: Ok(hwnd); return TRUE;
        case IDCANCEL: Cancel(hwnd); return TRUE;
        case ID_APPLY_NOW: ApplyNow(hwnd); return TRUE;
        case IDHELP:
          if (auto sheet = SheetOf(hwnd)) NotifyPage(hwnd, CurrentPage(*sheet), PSN_HELP);
          return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      auto sheet = SheetOf(hwnd);
      // Notifications from controls other than the sheet's tabs are left unhandled.
      if (header == nullptr || !sheet || header->hwndFrom != sheet->tab) return FALSE;
      // The sense is turned round: TRUE as the answer to TCN_SELCHANGING forbids the change, so it
      // is given when the page may not be left.
      if (header->code == TCN_SELCHANGING) return Answer(hwnd, MayLeave(hwnd) ? FALSE : TRUE);
      if (header->code == TCN_SELCHANGE) {
        // With no tab selected the answer -1 turns into a huge index, which Activate refuses as
        // out of range.
        const auto index = static_cast<std::size_t>(SendMessageW(sheet->tab, TCM_GETCURSEL, 0, 0));
        // A page that cannot be made leaves the sheet where it was.
        if (!Activate(hwnd, index) && sheet->current >= 0) SendMessageW(sheet->tab, TCM_SETCURSEL, sheet->current, 0);
      }
      return TRUE;
    }
    case PSM_CHANGED: MarkChanged(hwnd, reinterpret_cast<HWND>(wParam), true); return TRUE;
    case PSM_UNCHANGED: MarkChanged(hwnd, reinterpret_cast<HWND>(wParam), false); return TRUE;
    case PSM_APPLY: return Answer(hwnd, ApplyNow(hwnd) ? TRUE : FALSE);
    case PSM_SETCURSEL: {
      auto sheet = SheetOf(hwnd);
      if (!sheet) return Answer(hwnd, FALSE);
      // A page handle in lParam wins over the index in wParam; the index is used when the handle
      // is null or belongs to none of the pages.
      std::size_t index = wParam;
      for (std::size_t i = 0; lParam != 0 && i < sheet->pages.size(); ++i)
        if (sheet->pages[i].record == reinterpret_cast<HPROPSHEETPAGE>(lParam)) index = i;
      // Choosing the page already shown succeeds without PSN_KILLACTIVE or PSN_SETACTIVE being
      // sent.
      if (static_cast<int>(index) == sheet->current) return Answer(hwnd, TRUE);
      // Activate runs only if the current page agrees to be left.
      return Answer(hwnd, MayLeave(hwnd) && Activate(hwnd, index) ? TRUE : FALSE);
    }
    case PSM_PRESSBUTTON: {
      static constexpr struct {
        WPARAM button;
        WORD id;
      } kButtons[] = {{PSBTN_OK, IDOK}, {PSBTN_CANCEL, IDCANCEL}, {PSBTN_APPLYNOW, ID_APPLY_NOW}, {PSBTN_HELP, IDHELP}};
      // A pressed button is posted as the WM_COMMAND a real click would give, so both take the
      // same path above. A button not in the table does nothing.
      for (const auto& entry : kButtons)
        if (entry.button == wParam)
          PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(entry.id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hwnd, entry.id)));
      return TRUE;
    }
    case PSM_CANCELTOCLOSE:
      if (auto sheet = SheetOf(hwnd)) {
        EnableWindow(sheet->cancel, FALSE);
        SetWindowTextW(sheet->ok, u"Close");
      }
      return TRUE;
    case PSM_GETCURRENTPAGEHWND: {
      auto sheet = SheetOf(hwnd);
      return Answer(hwnd, sheet ? reinterpret_cast<LONG_PTR>(CurrentPage(*sheet)) : 0);
    }
    case PSM_GETTABCONTROL: {
      auto sheet = SheetOf(hwnd);
      return Answer(hwnd, sheet ? reinterpret_cast<LONG_PTR>(sheet->tab) : 0);
    }
    default: return FALSE;
  }
}

// For a child window the menu argument carries the control's id, by which WM_COMMAND and
// GetDlgItem know the button.
HWND Button(HWND sheet, LPCWSTR text, int id, int x, int y, DWORD style) {
  return CreateWindowExW(0, u"Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, kButtonWidth,
                         kButtonHeight, sheet, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// The sheet window with its tabs and buttons, laid out round the largest page.
HWND MakeSheet(const PROPSHEETHEADERW& header, const std::shared_ptr<Sheet>& sheet, HWND owner) {
  SIZE largest{0, 0};
  // One page with help is enough for the sheet to have a Help button; Activate then enables it
  // page by page.
  bool anyHelp = (header.dwFlags & PSH_HASHELP) != 0;
  for (const SheetPage& page : sheet->pages) {
    largest.cx = std::max(largest.cx, page.size.cx);
    largest.cy = std::max(largest.cy, page.size.cy);
    anyHelp = anyHelp || (page.record->Page()->dwFlags & PSP_HASHELP) != 0;
  }
  // OK and Cancel are always there; Apply and Help are counted only when they will be made, and
  // the same conditions must hold where they are created below.
  const int buttons = 2 + ((header.dwFlags & PSH_NOAPPLYNOW) == 0 ? 1 : 0) + (anyHelp ? 1 : 0);
  // Wide enough for the largest page or the row of buttons, whichever needs more. A page of 300 by
  // 162 with three buttons gives max(322, 250) = 322; the buttons start at 206 and the height is
  // 236.
  const int width = std::max<int>(largest.cx + 2 * (kMargin + kInset), buttons * (kButtonWidth + kButtonGap) + kMargin);
  const int buttonsTop = kMargin + kTabRow + largest.cy + 2 * kInset + kMargin;
  const int height = buttonsTop + kButtonHeight + kMargin;
  std::u16string caption = TextOrString(header.hInstance, header.pszCaption);
  if ((header.dwFlags & PSH_PROPTITLE) != 0) caption += u" Properties";
  const HWND hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, u"#32770", caption.c_str(),
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, (kScreenWidth - width) / 2,
                                    (kScreenHeight - height) / 2, width, height, owner, nullptr, header.hInstance, nullptr);
  if (hwnd == nullptr) return nullptr;
  {
    std::lock_guard lock(AllSheets().mutex);
    // Registered before SheetProc is attached, because SheetProc finds its sheet only through this
    // map.
    AllSheets().sheets[hwnd] = sheet;
  }
  AdoptDialog(hwnd, SheetProc, true);
  // For a largest page of 300 by 162 this is (11, 33, 311, 195), inside the tab control made next.
  // The pages are children of the sheet, not of the tab control.
  sheet->area = RECT{kMargin + kInset, kMargin + kTabRow + kInset, kMargin + kInset + largest.cx,
                     kMargin + kTabRow + kInset + largest.cy};
  sheet->tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, kMargin, kMargin,
                               width - 2 * kMargin, kTabRow + largest.cy + 2 * kInset, hwnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_TAB_CONTROL)), nullptr, nullptr);
  for (std::size_t i = 0; i < sheet->pages.size(); ++i) {
    TCITEMW item{TCIF_TEXT, 0, 0, sheet->pages[i].title.data(), 0, -1, 0};
    SendMessageW(sheet->tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  // The row ends at the right margin. With a width of 322 and three buttons, x starts at 322 - 7 -
  // 225 - 12 = 78 and the last button ends at 315.
  int x = width - kMargin - buttons * kButtonWidth - (buttons - 1) * kButtonGap;
  sheet->ok = Button(hwnd, u"OK", IDOK, x, buttonsTop, BS_DEFPUSHBUTTON);
  x += kButtonWidth + kButtonGap;
  sheet->cancel = Button(hwnd, u"Cancel", IDCANCEL, x, buttonsTop, BS_PUSHBUTTON);
  if ((header.dwFlags & PSH_NOAPPLYNOW) == 0) {
    x += kButtonWidth + kButtonGap;
    // Starts disabled; MarkChanged enables it once a page sends PSM_CHANGED.
    sheet->apply = Button(hwnd, u"&Apply", ID_APPLY_NOW, x, buttonsTop, BS_PUSHBUTTON | WS_DISABLED);
  }
  if (anyHelp) {
    x += kButtonWidth + kButtonGap;
    sheet->help = Button(hwnd, u"Help", IDHELP, x, buttonsTop, BS_PUSHBUTTON);
  }
  return hwnd;
}

// The callback is told first, as it is handed the record that is deleted right after.
void ReleasePage(HPROPSHEETPAGE record) {
  PROPSHEETPAGEW* page = record->Page();
  if ((page->dwFlags & PSP_USECALLBACK) != 0 && page->pfnCallback != nullptr) page->pfnCallback(nullptr, PSPCB_RELEASE, page);
  delete record;
}

// Picks the first page to show. A title that matches no page and an index out of range both lead
// to page 0, which exists because a sheet without pages is refused.
std::size_t StartPage(const PROPSHEETHEADERW& header, const Sheet& sheet) {
  if ((header.dwFlags & PSH_USEPSTARTPAGE) != 0) {
    const std::u16string wanted = TextOrString(header.hInstance, header.pStartPage);
    for (std::size_t i = 0; i < sheet.pages.size(); ++i)
      if (sheet.pages[i].title == wanted) return i;
    return 0;
  }
  return header.nStartPage < sheet.pages.size() ? header.nStartPage : 0;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

// The caller owns the returned record until it is given to a sheet or to DestroyPropertySheetPage;
// its own structure may go as soon as this returns.
LUMO_API HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) {
  // dwSize decides how many bytes are copied, so it is checked first: no less than the structure
  // and no more than 64 KB.
  if (constPropSheetPagePointer == nullptr || constPropSheetPagePointer->dwSize < sizeof(PROPSHEETPAGEW) ||
      constPropSheetPagePointer->dwSize > 0x10000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* record = new PropSheetPageRecord;
  const auto* bytes = reinterpret_cast<const BYTE*>(constPropSheetPagePointer);
  record->bytes.assign(bytes, bytes + constPropSheetPagePointer->dwSize);
  PROPSHEETPAGEW* page = record->Page();
  // The callback gets the sheet's copy, not the caller's structure, and hears of it again with
  // PSPCB_RELEASE in ReleasePage.
  if ((page->dwFlags & PSP_USECALLBACK) != 0 && page->pfnCallback != nullptr) page->pfnCallback(nullptr, PSPCB_ADDREF, page);
  return record;
}

LUMO_API BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPropPage) {
  if (hPropPage == nullptr) return FALSE;
  ReleasePage(hPropPage);
  return TRUE;
}

// Runs the sheet until it is closed. The result is the value given to EndDialog, 1 for OK or for
// changes applied before Cancel and 0 otherwise; -1 means the sheet could not be shown.
LUMO_API INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph) {
  if (lppsph == nullptr || lppsph->dwSize < sizeof(PROPSHEETHEADERW) || lppsph->nPages == 0 ||
      (lppsph->dwFlags & (PSH_MODELESS | PSH_WIZARD)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const PROPSHEETHEADERW& header = *lppsph;
  auto sheet = std::make_shared<Sheet>();
  sheet->flags = header.dwFlags;
  sheet->instance = header.hInstance;
  // The sheet owns every page handed to it, made from records or not, and releases them all.
  const auto* next = reinterpret_cast<const BYTE*>(header.ppsp);
  for (UINT i = 0; i < header.nPages; ++i) {
    HPROPSHEETPAGE record = nullptr;
    if ((header.dwFlags & PSH_PROPSHEETPAGE) != 0) {
      const auto* page = reinterpret_cast<LPCPROPSHEETPAGEW>(next);
      record = CreatePropertySheetPageW(page);
      // The records lie one after another, each as long as its own dwSize, so the step is taken in
      // bytes and not by the size of the structure.
      if (record != nullptr) next += page->dwSize;
    } else {
      record = header.phpage != nullptr ? header.phpage[i] : nullptr;
    }
    // Stops at the first page that is missing or cannot be copied. The count then falls short of
    // nPages, which the check below turns into a failure.
    if (record == nullptr) break;
    SheetPage page;
    page.record = record;
    sheet->pages.push_back(std::move(page));
  }
  // Clearing the list after the release keeps a record from being released twice.
  const auto releaseAll = [&] {
    for (SheetPage& page : sheet->pages) ReleasePage(page.record);
    sheet->pages.clear();
  };
  if (sheet->pages.size() != header.nPages ||
      !std::all_of(sheet->pages.begin(), sheet->pages.end(), [](SheetPage& page) { return PrepareTemplate(page); })) {
    releaseAll();
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // The owner is the top-level window above the given one, so a caller may pass any control or
  // child window.
  const HWND owner = header.hwndParent != nullptr ? GetAncestor(header.hwndParent, GA_ROOT) : nullptr;
  const HWND hwnd = MakeSheet(header, sheet, owner);
  if (hwnd == nullptr || !Activate(hwnd, StartPage(header, *sheet))) {
    // The windows go before the records, because the pages were created with pointers into them.
    if (hwnd != nullptr) DestroyWindow(hwnd);
    releaseAll();
    return -1;
  }
  // The caller's callback sees a complete sheet: the tabs, the buttons and the first page exist by
  // now.
  if ((header.dwFlags & PSH_USECALLBACK) != 0 && header.pfnCallback != nullptr)
    header.pfnCallback(hwnd, PSCB_INITIALIZED, 0);
  const INT_PTR result = RunModalDialog(hwnd, owner, false, 0);
  {
    std::lock_guard lock(AllSheets().mutex);
    // Once the entry is gone SheetOf no longer finds the sheet; only after that are its page
    // records released.
    AllSheets().sheets.erase(hwnd);
  }
  releaseAll();
  return result;
}
