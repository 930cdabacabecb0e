// What the dialog manager keeps per dialog beside its window longs.
#pragma once

#include <span>

#include "win32/user.h"

namespace lumo::platform::detail {

struct DialogInfo {
  bool ended = false;
  INT_PTR result = 0;
  bool modal = false;
  int baseX = 8;  // dialog base units of the dialog's font
  int baseY = 16;
  WORD defaultId = IDOK;
  HWND savedFocus = nullptr;  // given back when the dialog gets the focus again
};

// The dialog manager's record of a dialog; null for any other window.
DialogInfo* FindDialog(HWND hwnd);

// Makes a window of the dialog class, built by the system itself (a message box), a dialog
// with that procedure.
void AdoptDialog(HWND hwnd, DLGPROC proc, bool modal);

// Makes a modeless dialog from the bytes of a template (a property sheet's page, whose
// template the sheet has adjusted): as CreateDialogIndirectParamW, with the size known.
HWND CreateDialogFromBytes(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param);

// Runs a modal dialog until EndDialog, with its owner disabled meanwhile, then destroys it
// and answers what EndDialog was given; `cancel` ends it when the operator does not.
INT_PTR RunModalDialog(HWND dialog, HWND owner, bool messageBox, INT_PTR cancelAnswer);

}  // namespace lumo::platform::detail
