// Helpers that reach a dialog's controls by id: text, numbers, check states, messages.
#include <cstdint>
#include <string>

#include "user/window_table.h"

using namespace lumo::platform::detail;

// Finds a control through GetDlgItem and turns the request into a message or a window-text call on
// it, keeping no state between calls. A missing control yields zero or FALSE, except in
// CheckRadioButton, which skips ids that have no control. The number helpers work through the
// control's text: SetDlgItemInt writes decimal digits and GetDlgItemInt parses them back, so both
// need the same bSigned for a value to survive the round trip.
LUMO_API LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item != nullptr ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

LUMO_API UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  // Emptied before the lookup, so a missing control leaves an empty string and not the buffer's
  // old contents.
  if (lpString != nullptr && cchMax > 0) lpString[0] = 0;
  const HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (item == nullptr) return 0;
  return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}

LUMO_API BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  const HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item != nullptr ? SetWindowTextW(item, lpString) : FALSE;
}

LUMO_API UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  // Cleared first so that the early returns report failure; a returned 0 may also be a real zero.
  if (lpTranslated != nullptr) *lpTranslated = FALSE;
  WCHAR text[64];
  const HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (item == nullptr) return 0;
  const int length = GetWindowTextW(item, text, 64);
  // Leading and trailing blanks are allowed around the number, as in an edit a person typed.
  int at = 0;
  while (at < length && text[at] == u' ') ++at;
  bool negative = false;
  // With bSigned FALSE the minus is not consumed, so "-5" has no digits and fails.
  if (at < length && text[at] == u'-' && bSigned) {
    negative = true;
    ++at;
  }
  std::int64_t value = 0;
  int digits = 0;
  for (; at < length && text[at] >= u'0' && text[at] <= u'9'; ++at, ++digits) {
    value = value * 10 + (text[at] - u'0');
    if (value > 0xFFFFFFFFll) return 0;  // too long for any 32-bit number
  }
  while (at < length && text[at] == u' ') ++at;
  if (digits == 0 || at != length) return 0;
  if (negative) value = -value;
  // A signed read of 3000000000 passes the loop's bound but is refused here.
  if (bSigned ? (value < INT32_MIN || value > INT32_MAX) : value > 0xFFFFFFFFll) return 0;
  if (lpTranslated != nullptr) *lpTranslated = TRUE;
  return static_cast<UINT>(static_cast<std::int32_t>(value & 0xFFFFFFFF));
}

LUMO_API BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  // 0xFFFFFFFF becomes "-1" when signed, "4294967295" otherwise.
  const std::string digits =
      bSigned ? std::to_string(static_cast<std::int32_t>(uValue)) : std::to_string(uValue);
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

LUMO_API BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  const HWND item = GetDlgItem(hDlg, nIDButton);
  if (item == nullptr) return FALSE;
  SendMessageW(item, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

LUMO_API UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  const HWND item = GetDlgItem(hDlg, nIDButton);
  return item != nullptr ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

LUMO_API BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  if (!FindWindowByHandle(hDlg)) return FALSE;
  // A nIDCheckButton outside the range leaves the whole range unchecked.
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    if (const HWND item = GetDlgItem(hDlg, id))
      SendMessageW(item, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}
