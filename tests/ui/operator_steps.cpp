// The operator's steps: what a person does to a sheet or a dialog, one act per step.
#include "operator_steps.h"

#include "win32/comctl.h"
#include "win32/user.h"

namespace lumo::ui::testing {

HWND CurrentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

HWND Control(HWND window, int id) {
  if (HWND page = CurrentPage(window); page != nullptr) {
    if (HWND control = GetDlgItem(page, id)) return control;
  }
  return GetDlgItem(window, id);
}

Step Click(int id) {
  return [=](HWND w) { return LumoClick(Control(w, id)); };
}

Step ChooseRow(int id, int row) {
  return [=](HWND w) { return LumoChooseRow(Control(w, id), row); };
}

Step TypeInto(int id, const std::u16string& text) {
  return [=](HWND w) {
    // The focus moves at once (a click would be queued after the typing).
    HWND control = Control(w, id);
    if (control == nullptr || !IsWindowEnabled(control)) return FALSE;
    SetFocus(control);
    SendMessageW(control, EM_SETSEL, 0, -1);
    if (text.empty()) return LumoPressKey(VK_DELETE);
    return LumoTypeText(text.c_str());
  };
}

Step PressKey(UINT key) {
  return [=](HWND) { return LumoPressKey(key); };
}

Step ChooseTab(int index) {
  return [=](HWND w) { return LumoChooseRow(GetDlgItem(w, ID_TAB_CONTROL), index); };
}

Step PressOk() {
  return [](HWND w) { return LumoClick(GetDlgItem(w, IDOK)); };
}

Step PressCancel() {
  return [](HWND w) { return LumoClick(GetDlgItem(w, IDCANCEL)); };
}

Step Look(std::function<void(HWND)> check) {
  return [check = std::move(check)](HWND w) {
    check(w);
    return TRUE;
  };
}

std::u16string WindowText(HWND window) {
  WCHAR text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

}  // namespace lumo::ui::testing
