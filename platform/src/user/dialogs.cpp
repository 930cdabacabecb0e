// Dialogs from templates: creation, the dialog procedure's protocol, modal runs handed to the
// operator, and the item helpers.
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "internal/reset.h"
#include "user/control_paint.h"
#include "user/dialog_state.h"
#include "user/dialog_template.h"
#include "user/modal_loop.h"
#include "user/window_table.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// The platform's dialog fonts have a 6 by 13 pixel average character at 8 points; the
// system font (a template without a font) 8 by 16.
constexpr int kFontBaseX = 6;
constexpr int kFontBaseY = 13;
// The point size at which 6 by 13 holds; other sizes scale from it, and it replaces a template
// size of 0.
constexpr int kFontBasePoints = 8;
constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;
constexpr int kSystemBaseX = 8;
constexpr int kSystemBaseY = 16;
// An in-memory template comes without a size; the caller vouches that it is whole, and no
// template the resource compiler writes comes near this bound.
constexpr std::size_t kIndirectTemplateBound = 0x10000;

// The mutex covers insertion, lookup and erasure in the map. FindDialog hands out addresses of
// entries, which works because std::map leaves an entry in place while others come and go.
struct Dialogs {
  std::mutex mutex;
  std::map<HWND, DialogInfo> dialogs;
};

// A function-local static is built on first use, so callers do not depend on the order of static
// initialization.
Dialogs& AllDialogs() {
  static Dialogs dialogs;
  return dialogs;
}

// Drops the records only; it destroys no window.
void ResetDialogs() {
  Dialogs& state = AllDialogs();
  std::lock_guard lock(state.mutex);
  state.dialogs.clear();
}
const ResetRegistrar kReset(ResetDialogs);

// Multiplies before dividing and rounds halves away from zero: 7 units at base 6 over 4 are 10.5,
// hence 11.
int Scale(int value, int base, int divisor) {
  return static_cast<int>(std::lround(static_cast<double>(value) * base / divisor));
}

void BaseUnits(const DialogTemplate& tmpl, int& x, int& y) {
  if (!tmpl.hasFont) {
    x = kSystemBaseX;
    y = kSystemBaseY;
    return;
  }
  const int points = tmpl.pointSize != 0 ? tmpl.pointSize : kFontBasePoints;
  x = Scale(kFontBaseX, points, kFontBasePoints);
  y = Scale(kFontBaseY, points, kFontBasePoints);
}

// Horizontal units are quarters of baseX and vertical ones eighths of baseY. The size is scaled
// apart from the position, so equal template widths give equal pixel widths wherever the control
// stands. At base 6 by 13, x 7, y 7, cx 50, cy 14 become left 11, top 11, right 86, bottom 34.
RECT ToPixels(int x, int y, int cx, int cy, int baseX, int baseY) {
  const int left = Scale(x, baseX, 4);
  const int top = Scale(y, baseY, 8);
  return RECT{left, top, left + Scale(cx, baseX, 4), top + Scale(cy, baseY, 8)};
}

// The class of a template's item or dialog as CreateWindowExW takes it.
LPCWSTR ClassArgument(const TemplateName& name, LPCWSTR fallback) {
  // The result may point into `name`, which must outlive the call it is passed to.
  if (name.isOrdinal) return MAKEINTATOM(name.ordinal);
  return name.text.empty() ? fallback : name.text.c_str();
}

// The font a template names, at its size on the 96-dot screen; null for a template without one.
HFONT TemplateFont(const DialogTemplate& tmpl) {
  if (!tmpl.hasFont) return nullptr;
  const int points = tmpl.pointSize != 0 ? tmpl.pointSize : kFontBasePoints;
  // A negative height asks for character height instead of cell height; 8 points give -11. Plain
  // templates carry no weight, so their 0 becomes FW_NORMAL.
  return CreateFontW(-MulDiv(points, kScreenDpi, kPointsPerInch), 0, 0, 0, tmpl.weight != 0 ? tmpl.weight : FW_NORMAL,
                     tmpl.italic, FALSE, FALSE, tmpl.charset, 0, 0, 0, 0, tmpl.typeface.c_str());
}

HWND FirstTabStop(HWND dialog) { return GetNextDlgTabItem(dialog, nullptr, FALSE); }

// Shared by the modal and modeless entry points. The order matters: window, record, procedure,
// font, controls, WM_INITDIALOG, and only then showing. It returns null when the template is
// faulty, when the window or a required control cannot be made, or when the dialog is gone after
// WM_INITDIALOG.
HWND Build(HINSTANCE instance, std::span<const BYTE> bytes, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  DialogTemplate tmpl;
  if (auto error = ReadDialogTemplate(bytes, tmpl)) {
    std::fprintf(stderr, "lumo: %s\n", error->what.c_str());
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  int baseX = 0, baseY = 0;
  BaseUnits(tmpl, baseX, baseY);
  RECT rect = ToPixels(tmpl.x, tmpl.y, tmpl.cx, tmpl.cy, baseX, baseY);
  // DS_CENTER overrides the template's position. Otherwise an owned popup's coordinates count from
  // its owner, while DS_ABSALIGN means screen coordinates and a WS_CHILD dialog keeps coordinates
  // relative to its parent.
  if ((tmpl.style & DS_CENTER) != 0) {
    OffsetRect(&rect, (kScreenWidth - (rect.right - rect.left)) / 2 - rect.left,
               (kScreenHeight - (rect.bottom - rect.top)) / 2 - rect.top);
  } else if ((tmpl.style & DS_ABSALIGN) == 0 && owner != nullptr && (tmpl.style & WS_CHILD) == 0) {
    const POINT origin = ScreenOrigin(owner);
    OffsetRect(&rect, origin.x, origin.y);
  }
  // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
  // WM_INITDIALOG has run; the end of this function applies it.
  const HWND dialog = CreateWindowExW(tmpl.exStyle, ClassArgument(tmpl.windowClass, u"#32770"), tmpl.title.c_str(),
                                      tmpl.style & ~static_cast<DWORD>(WS_VISIBLE), rect.left, rect.top,
                                      rect.right - rect.left, rect.bottom - rect.top, owner, nullptr, instance, nullptr);
  if (dialog == nullptr) return nullptr;
  {
    // The record must exist before controls are made and WM_INITDIALOG is sent: the default id is
    // stored in it, and EndDialog fails without it. The lock's scope ends before further window
    // calls, whose messages may come back to FindDialog and take the same mutex.
    Dialogs& state = AllDialogs();
    std::lock_guard lock(state.mutex);
    DialogInfo& info = state.dialogs[dialog];
    info = DialogInfo{};
    info.modal = modal;
    info.baseX = baseX;
    info.baseY = baseY;
  }
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  // The template's font belongs to the dialog; every control is given it as it is made.
  const HFONT font = TemplateFont(tmpl);
  if (font != nullptr) AdoptFont(dialog, font);
  for (const DialogItemTemplate& item : tmpl.items) {
    const RECT at = ToPixels(item.x, item.y, item.cx, item.cy, baseX, baseY);
    // A title given by ordinal (an icon's resource id) reaches the control as 0xFFFF, id.
    const WCHAR ordinalTitle[] = {0xFFFF, item.title.ordinal, 0};
    const LPCWSTR title = item.title.isOrdinal ? ordinalTitle : item.title.text.c_str();
    // For a child window the menu argument carries the control id, which is how GetDlgItem finds
    // it later.
    const HWND control = CreateWindowExW(
        item.exStyle | WS_EX_NOPARENTNOTIFY, ClassArgument(item.windowClass, nullptr), title, item.style | WS_CHILD,
        at.left, at.top, at.right - at.left, at.bottom - at.top, dialog,
        reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), instance,
        item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data()));
    // DS_NOFAILCREATE lets the dialog live on without the control; otherwise one failure discards
    // the whole dialog.
    if (control == nullptr && (tmpl.style & DS_NOFAILCREATE) == 0) {
      DestroyWindow(dialog);
      return nullptr;
    }
    if (control != nullptr && font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The low style bits mean other things in other window classes, so the control must also
    // answer DLGC_DEFPUSHBUTTON. If several buttons qualify, the last one wins.
    if (control != nullptr && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
        (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0)
      if (DialogInfo* info = FindDialog(dialog)) info->defaultId = static_cast<WORD>(item.id);
  }
  const HWND first = FirstTabStop(dialog);
  // A nonzero answer asks the dialog to place the focus; zero means the procedure has placed it
  // itself. The procedure may have destroyed the dialog, hence the IsWindow tests, or enabled,
  // hidden or added controls, hence the second search for a tab stop.
  if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) != 0 && IsWindow(dialog)) {
    if (HWND focus = FirstTabStop(dialog)) SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
  }
  if (!IsWindow(dialog)) return nullptr;
  if ((tmpl.style & WS_VISIBLE) != 0) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

// An empty span with null data means the resource was not found or not loaded; the callers test
// data() for that.
std::span<const BYTE> TemplateOfResource(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_DIALOG);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(instance, found);
  const auto* data = static_cast<const BYTE*>(LockResource(loaded));
  if (data == nullptr) return {};
  return {data, SizeofResource(instance, found)};
}

// Focus to a control of the dialog, selecting an edit's whole text as a dialog does.
void FocusControl(HWND dialog, HWND control) {
  if (control == nullptr) return;
  SetFocus(control);
  if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
  // Looked up only after the focus messages, whose handlers might have destroyed the dialog and
  // its record.
  if (DialogInfo* info = FindDialog(dialog)) info->savedFocus = control;
}

// The dialog's own handling of what its procedure left.
LRESULT DefaultDialog(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_CLOSE: {
      // Closing becomes a Cancel click, which the dialog procedure answers or ignores; nothing is
      // destroyed here. A disabled Cancel button blocks it, while a missing one still sends the
      // command with a null handle.
      const HWND cancel = GetDlgItem(hDlg, IDCANCEL);
      if (cancel == nullptr || IsWindowEnabled(cancel))
        PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_NEXTDLGCTL: {
      HWND target = nullptr;
      // A nonzero low word of lParam makes wParam the control's handle; otherwise wParam is a
      // direction, nonzero for the previous tab stop.
      if (LOWORD(lParam) != 0)
        target = reinterpret_cast<HWND>(wParam);
      else
        target = GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
      if (target != nullptr && IsChild(hDlg, target)) FocusControl(hDlg, target);
      return 0;
    }
    case WM_SETFOCUS:
      // Focus given to the dialog itself passes on to the control that last had it through
      // FocusControl. That control may have been destroyed since, so the handle is checked before
      // use.
      if (DialogInfo* info = FindDialog(hDlg); info && IsWindow(info->savedFocus) && IsChild(hDlg, info->savedFocus))
        SetFocus(info->savedFocus);
      return 0;
    case WM_ERASEBKGND: {
      // The dialog's procedure may give its own background through WM_CTLCOLORDLG.
      const auto brush = reinterpret_cast<HBRUSH>(
          SendMessageW(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
      RECT client;
      GetClientRect(hDlg, &client);
      return FillRect(reinterpret_cast<HDC>(wParam), &client, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SETFONT:
      SetFontOf(hDlg, reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(FontOf(hDlg));
    case DM_GETDEFID:
      // An id of 0 counts as no default, so DM_SETDEFID with 0 clears it; Enter then falls back to
      // IDOK.
      if (DialogInfo* info = FindDialog(hDlg); info && info->defaultId != 0)
        return MAKELONG(info->defaultId, DC_HASDEFID);
      return 0;
    case DM_SETDEFID:
      if (DialogInfo* info = FindDialog(hDlg)) info->defaultId = static_cast<WORD>(wParam);
      return TRUE;
    case WM_NCDESTROY: {
      Dialogs& state = AllDialogs();
      std::lock_guard lock(state.mutex);
      // Pointers obtained from FindDialog for this window are dead from here on.
      state.dialogs.erase(hDlg);
      return 0;
    }
    default: return DefWindowProcW(hDlg, Msg, wParam, lParam);
  }
}

// Messages whose answer is the dialog procedure's return value rather than DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  return message == WM_INITDIALOG || message == WM_COMPAREITEM || message == WM_VKEYTOITEM ||
         message == WM_CHARTOITEM || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

}  // namespace

// No template is read here, so the units are those of the 8-point font, and the default id starts
// as IDOK from DialogInfo's initializer. An earlier record for the window is overwritten.
void AdoptDialog(HWND hwnd, DLGPROC proc, bool modal) {
  {
    Dialogs& state = AllDialogs();
    std::lock_guard lock(state.mutex);
    DialogInfo& info = state.dialogs[hwnd];
    info = DialogInfo{};
    info.modal = modal;
    info.baseX = kFontBaseX;
    info.baseY = kFontBaseY;
  }
  SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
}

INT_PTR RunModalDialog(HWND dialog, HWND owner, bool messageBox, INT_PTR cancelAnswer) {
  // The owner takes no input while its modal dialog runs.
  const bool ownerWasEnabled = owner != nullptr && EnableWindow(owner, FALSE) == FALSE;
  // A dialog ended during WM_INITDIALOG is not shown.
  if (const DialogInfo* info = FindDialog(dialog); info != nullptr && !info->ended) ShowWindow(dialog, SW_SHOWNORMAL);
  RunModalLoop(
      dialog, messageBox ? ModalKind::kMessageBox : ModalKind::kDialog,
      [dialog] {
        // Looked up anew on each test, because a message may destroy the dialog; a missing record
        // ends the loop as EndDialog does.
        const DialogInfo* info = FindDialog(dialog);
        return info == nullptr || info->ended;
      },
      [dialog, cancelAnswer] { EndDialog(dialog, cancelAnswer); });
  const DialogInfo* info = FindDialog(dialog);
  // Read before DestroyWindow, since WM_NCDESTROY erases the record. If the record is already
  // gone, the cancel answer stands in.
  const INT_PTR result = info != nullptr ? info->result : cancelAnswer;
  // The owner is enabled before the dialog is destroyed, because a disabled window cannot take the
  // activation and another window would get it.
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
  return result;
}

HWND CreateDialogFromBytes(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param) {
  return Build(instance, bytes, parent, proc, param, false);
}

// The lock covers only the search, not later use of the pointer. It stays valid until the record
// is erased, so look it up again after sending messages that could destroy the dialog.
DialogInfo* FindDialog(HWND hwnd) {
  Dialogs& state = AllDialogs();
  std::lock_guard lock(state.mutex);
  const auto it = state.dialogs.find(hwnd);
  return it != state.dialogs.end() ? &it->second : nullptr;
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

// Offers the message to the dialog procedure first and lets DefaultDialog act only when that
// returns zero. Messages named by AnswersDirectly skip this rule: their return value goes back as
// it is, even zero, which is how Build learns the answer to WM_INITDIALOG.
LUMO_API LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!FindWindowByHandle(hDlg)) return 0;
  const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
  if (proc != nullptr) {
    // Cleared so that a procedure that handles the message without setting a result answers 0 and
    // not a value left by an earlier message.
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
    const INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
    if (AnswersDirectly(Msg)) return handled;
    if (handled != 0) return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
    // The procedure may have destroyed the dialog, and then there is nothing left for the default
    // handling.
    if (!IsWindow(hDlg)) return 0;
  }
  return DefaultDialog(hDlg, Msg, wParam, lParam);
}

LUMO_API HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                        DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  const std::span<const BYTE> bytes = TemplateOfResource(hInstance, lpTemplateName);
  if (bytes.data() == nullptr) return nullptr;
  return Build(hInstance, bytes, hWndParent, lpDialogFunc, dwInitParam, false);
}

LUMO_API HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, const DLGTEMPLATE* lpTemplate, HWND hWndParent,
                                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  if (lpTemplate == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Build(hInstance, {reinterpret_cast<const BYTE*>(lpTemplate), kIndirectTemplateBound}, hWndParent,
               lpDialogFunc, dwInitParam, false);
}

LUMO_API INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                        DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  const std::span<const BYTE> bytes = TemplateOfResource(hInstance, lpTemplateName);
  if (bytes.data() == nullptr) return -1;
  // A child window may be passed as parent; its top-level window becomes the owner, so that
  // RunModalDialog disables that whole window and not just the child.
  const HWND owner = hWndParent != nullptr ? GetAncestor(hWndParent, GA_ROOT) : nullptr;
  const HWND dialog = Build(hInstance, bytes, owner, lpDialogFunc, dwInitParam, true);
  if (dialog == nullptr) return -1;
  return RunModalDialog(dialog, owner, false, IDCANCEL);
}

LUMO_API INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, const DLGTEMPLATE* hDialogTemplate,
                                                HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  if (hDialogTemplate == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const HWND owner = hWndParent != nullptr ? GetAncestor(hWndParent, GA_ROOT) : nullptr;
  const HWND dialog = Build(hInstance, {reinterpret_cast<const BYTE*>(hDialogTemplate), kIndirectTemplateBound},
                            owner, lpDialogFunc, dwInitParam, true);
  if (dialog == nullptr) return -1;
  return RunModalDialog(dialog, owner, false, IDCANCEL);
}

// Only marks the record: RunModalDialog sees `ended`, fetches the result and destroys the window.
// A modal dialog is hidden at once, while a modeless one stays visible and its creator must
// destroy it.
LUMO_API BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  if (!FindWindowByHandle(hDlg)) return FALSE;
  DialogInfo* info = FindDialog(hDlg);
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->ended = true;
  info->result = nResult;
  if (info->modal) ShowWindow(hDlg, SW_HIDE);
  return TRUE;
}

LUMO_API BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  if (!FindWindowByHandle(hDlg) || lpRect == nullptr) return FALSE;
  const DialogInfo* info = FindDialog(hDlg);
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The rectangle 0, 0, 4, 8 gives back the base units themselves, for example 0, 0, 6, 13 with an
  // 8-point font.
  lpRect->left = Scale(lpRect->left, info->baseX, 4);
  lpRect->right = Scale(lpRect->right, info->baseX, 4);
  lpRect->top = Scale(lpRect->top, info->baseY, 8);
  lpRect->bottom = Scale(lpRect->bottom, info->baseY, 8);
  return TRUE;
}

// Packs the system font's units, 8 in the low word and 16 in the high one (0x00100008). Dialogs
// with their own font differ and need MapDialogRect.
LUMO_API LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(kSystemBaseX, kSystemBaseY); }
