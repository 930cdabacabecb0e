// What the dialog manager keeps per dialog beside its window longs.
#pragma once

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

}  // namespace lumo::platform::detail
