// ChooseColorW: the colour dialog with its Red, Green and Blue edits, the custom colours and
// OK and Cancel, run modally for the operator.
#include <algorithm>
#include <array>

#include "shell/dialog_builder.h"
#include "win32/common_dialogs.h"
#include "win32/kernel.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

// Runs a modal colour dialog and hands back the chosen colour and an updated custom palette.
// ChooseColorW copies the caller's values into a session on its stack, builds the template and
// passes the session's address to the dialog procedure, which keeps it in DWLP_USER. The procedure
// changes just the session; the caller's structure is written after the dialog has closed.
constexpr int kCustomColors = 16;
constexpr UINT kMaxComponent = 255;

struct ColorSession {
  COLORREF color = 0;
  std::array<COLORREF, kCustomColors> custom{};
  int nextCustom = 0;
};

ColorSession* SessionOf(HWND dialog) { return reinterpret_cast<ColorSession*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// Text that is empty or not a number counts as 0, and larger numbers are clamped: 999 becomes 255,
// so the cast to BYTE loses nothing.
BYTE Component(HWND dialog, int id) {
  BOOL translated = FALSE;
  const UINT value = GetDlgItemInt(dialog, id, &translated, FALSE);
  return static_cast<BYTE>(translated ? std::min(value, kMaxComponent) : 0);
}

// Red goes in the lowest byte: 255, 128 and 0 give 0x000080FF.
COLORREF Current(HWND dialog) {
  return RGB(Component(dialog, COLOR_RED), Component(dialog, COLOR_GREEN), Component(dialog, COLOR_BLUE));
}

INT_PTR CALLBACK ColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // SessionOf reads this slot, so it must be set before a command needs the session.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const ColorSession* session = reinterpret_cast<ColorSession*>(lParam);
      const COLORREF c = session->color;
      for (const auto& [id, value] : {std::pair{COLOR_RED, c & 0xFF}, std::pair{COLOR_GREEN, (c >> 8) & 0xFF},
                                      std::pair{COLOR_BLUE, (c >> 16) & 0xFF}}) {
        SetDlgItemInt(dialog, id, static_cast<UINT>(value), FALSE);
        SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, 3, 0);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      ColorSession* session = SessionOf(dialog);
      switch (LOWORD(wParam)) {
        case IDOK:
          session->color = Current(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case COLOR_ADD:
          // nextCustom starts at 0 for each dialog, so the first addition replaces the caller's
          // first custom colour; after slot 15 the index wraps to 0.
          session->custom[static_cast<std::size_t>(session->nextCustom)] = Current(dialog);
          session->nextCustom = (session->nextCustom + 1) % kCustomColors;
          return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API BOOL WINAPI ChooseColorW(LPCHOOSECOLORW lpcc) {
  if (lpcc == nullptr || lpcc->lStructSize != sizeof(CHOOSECOLORW)) {
    SetCommonDialogError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  // The caller's array must hold 16 entries, since that many are read below and written back after
  // the dialog.
  if (lpcc->lpCustColors == nullptr) {
    SetCommonDialogError(CDERR_INITIALIZATION);
    return FALSE;
  }
  try {
    ColorSession session;
    // Without CC_RGBINIT the dialog starts at black; the mask clears the top byte, which holds no
    // colour component.
    session.color = (lpcc->Flags & CC_RGBINIT) != 0 ? lpcc->rgbResult & 0x00FFFFFF : 0;
    std::copy_n(lpcc->lpCustColors, kCustomColors, session.custom.begin());

    DialogBuilder dialog(u"Color", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 160, 96);
    const struct {
      int id;
      const char16_t* label;
      short y;
    } edits[] = {{COLOR_RED, u"&Red:", 8}, {COLOR_GREEN, u"&Green:", 24}, {COLOR_BLUE, u"Bl&ue:", 40}};
    for (const auto& edit : edits) {
      // Each label is added directly before its edit, so the label's mnemonic moves the focus to
      // that edit.
      dialog.Add(ControlClass::kStatic, -1, edit.label, SS_LEFT, 8, static_cast<short>(edit.y + 2), 30, 8);
      dialog.Add(ControlClass::kEdit, edit.id, u"", WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, 40,
                 edit.y, 30, 12);
    }
    dialog.Add(ControlClass::kStatic, COLOR_CURRENT, u"", SS_SUNKEN, 84, 8, 68, 44);
    dialog.Add(ControlClass::kButton, COLOR_ADD, u"&Add to Custom Colors", BS_PUSHBUTTON | WS_TABSTOP, 8, 58, 144, 14);
    dialog.Add(ControlClass::kButton, IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 8, 76, 70, 14);
    dialog.Add(ControlClass::kButton, IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 82, 76, 70, 14);

    const INT_PTR answer =
        DialogBoxIndirectParamW(nullptr, static_cast<const DLGTEMPLATE*>(dialog.Template()), lpcc->hwndOwner,
                                ColorDialogProc, reinterpret_cast<LPARAM>(&session));
    if (answer == -1) {
      SetCommonDialogError(CDERR_DIALOGFAILURE);
      return FALSE;
    }
    // Custom colours added stay added, whichever button closed the dialog.
    std::copy(session.custom.begin(), session.custom.end(), lpcc->lpCustColors);
    // Cancelling and failing both return FALSE; an extended error of 0 is how the caller
    // recognises a cancel.
    SetCommonDialogError(0);
    if (answer != IDOK) return FALSE;
    lpcc->rgbResult = session.color;
    return TRUE;
  } catch (const std::bad_alloc&) {
    SetCommonDialogError(CDERR_MEMALLOCFAILURE);
    return FALSE;
  }
}
