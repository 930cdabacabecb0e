// The account password inside the PrinterData: the field holds the platform's protected text,
// so that the block every user of the printer can read never carries the password in clear.
#include <cstring>

#include "setting_password.h"
#include "win32/security.h"

namespace lumo::core::detail {
namespace {

constexpr std::size_t kMaxFieldChars = 64;

// Characters before the terminator inside the field, or -1 without one.
long FieldLength(const BYTE* field, std::size_t chars) {
  for (std::size_t i = 0; i < chars; ++i) {
    WCHAR c;
    std::memcpy(&c, field + 2 * i, 2);
    if (c == 0) return static_cast<long>(i);
  }
  return -1;
}

}  // namespace

const WCHAR* RevealPasswordField(const BYTE* field, std::size_t capacityBytes) {
  thread_local WCHAR clear[kMaxFieldChars + 1];
  const std::size_t chars = capacityBytes / 2;
  if (chars == 0 || chars > kMaxFieldChars) return nullptr;
  WCHAR text[kMaxFieldChars + 1] = {};
  std::memcpy(text, field, 2 * chars);
  if (FieldLength(field, chars) < 0) return nullptr;
  if (LumoIsProtectedText(text, static_cast<DWORD>(chars))) {
    DWORD written = 0;
    if (!LumoUnprotectText(text, static_cast<DWORD>(chars), clear, static_cast<DWORD>(chars), &written)) {
      return nullptr;
    }
    return clear;
  }
  // Stored in clear by an earlier version: read as it is.
  std::memcpy(clear, text, sizeof clear);
  return clear;
}

bool ConcealPasswordField(BYTE* field, std::size_t capacityBytes, const WCHAR* text, LONG chars) {
  const std::size_t fieldChars = capacityBytes / 2;
  if (fieldChars == 0 || fieldChars > kMaxFieldChars || chars < 0 ||
      static_cast<std::size_t>(chars) >= fieldChars) {
    return false;
  }
  WCHAR protectedText[kMaxFieldChars + 1] = {};
  if (chars > 0) {
    WCHAR clear[kMaxFieldChars + 1] = {};
    std::memcpy(clear, text, 2 * static_cast<std::size_t>(chars));
    DWORD written = 0;
    const BOOL ok = LumoProtectText(clear, CRYPTPROTECT_LOCAL_MACHINE, protectedText,
                                    static_cast<DWORD>(fieldChars), &written);
    // The clear copy on the stack is wiped before it goes out of scope.
    volatile WCHAR* wipe = clear;
    for (std::size_t i = 0; i <= kMaxFieldChars; ++i) wipe[i] = 0;
    if (!ok) return false;
  }
  // The whole field is rewritten so that no earlier clear text survives behind the terminator.
  std::memcpy(field, protectedText, 2 * fieldChars);
  return true;
}

bool IsPasswordFieldClear(const BYTE* field, std::size_t capacityBytes) {
  const std::size_t chars = capacityBytes / 2;
  if (chars == 0 || chars > kMaxFieldChars) return false;
  WCHAR text[kMaxFieldChars + 1] = {};
  std::memcpy(text, field, 2 * chars);
  if (text[0] == 0) return false;
  return !LumoIsProtectedText(text, static_cast<DWORD>(chars));
}

}  // namespace lumo::core::detail
