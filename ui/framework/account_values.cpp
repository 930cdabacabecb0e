// The per-user account values: the user name and the password of each printer, kept under the
// user's own registry key, the password only in the platform's protected text form.
#include <memory>
#include <string>

#include "lumo/core/settings.h"
#include "printer_data_writer.h"
#include "win32/registry.h"
#include "win32/security.h"

namespace lumo::ui {
namespace {

constexpr WORD kSettingUserName = 1027;
constexpr WORD kSettingPassword = 1096;
constexpr std::size_t kUserNameChars = 32;  // the field holds 33 with its terminator
constexpr std::size_t kPasswordChars = 12;
// A value longer than this is no value of ours: its read is refused, not cut.
constexpr DWORD kLargestValueBytes = 4096;

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using RegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// The key and the value name are the same text: "Printers\<printer>\<what>".
std::u16string AccountPath(const WCHAR* printerName, const char16_t* what) {
  return std::u16string(u"Printers\\") + printerName + u"\\" + what;
}

bool WriteValue(const std::u16string& path, const WCHAR* text, std::size_t chars) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegistryKey owner(key);
  return RegSetValueExW(key, path.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(chars * sizeof(WCHAR))) == ERROR_SUCCESS;
}

// The value's text, asked for its size first; stored without terminator, so it is terminated
// here. False when it is missing, not text or implausibly long.
bool ReadValue(const std::u16string& path, std::u16string* text) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegistryKey owner(key);
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key, path.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ ||
      bytes > kLargestValueBytes) {
    return false;
  }
  std::u16string data(bytes / sizeof(WCHAR) + 1, u'\0');
  if (bytes != 0 && RegQueryValueExW(key, path.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(data.data()),
                                     &bytes) != ERROR_SUCCESS) {
    return false;
  }
  data.resize(bytes / sizeof(WCHAR));
  const std::size_t end = data.find(u'\0');
  if (end != std::u16string::npos) data.resize(end);
  *text = std::move(data);
  return true;
}

std::u16string FieldText(const WCHAR* field, std::size_t capacity) {
  std::size_t n = 0;
  while (n < capacity && field[n] != 0) ++n;
  return std::u16string(field, n);
}

bool SetText(core::PrinterData* printerData, WORD id, const std::u16string& text) {
  const WCHAR* address = text.c_str();
  return core::SetSetting(id, nullptr, printerData, core::kSettingText,
                          static_cast<LONG>((text.size() + 1) * sizeof(WCHAR)), &address) == core::kSettingOk;
}

}  // namespace

int WriteAccountValues(const WCHAR* printerName, const core::PrinterData* printerData) {
  if (printerName == nullptr || printerData == nullptr) return 0;
  const std::u16string user = FieldText(printerData->accountUserName, kUserNameChars);
  bool ok = WriteValue(AccountPath(printerName, u"USERNAME"), user.c_str(), user.size());

  // The clear password only ever lives in memory: the block holds it protected, get by id
  // reveals it, and it is protected again for this user before it reaches the registry.
  core::PrinterData copy = *printerData;
  WCHAR* clear = nullptr;
  WORD type = 0;
  LONG size = 0;
  if (core::GetSetting(kSettingPassword, nullptr, &copy, &type, &size, &clear) != core::kSettingOk ||
      clear == nullptr) {
    return 0;
  }
  const std::u16string password = FieldText(clear, kPasswordChars + 1);
  std::u16string stored;
  if (!password.empty()) {
    WCHAR protectedText[LUMO_PROTECTED_TEXT_CHARS + 1] = {};
    DWORD written = 0;
    if (!LumoProtectText(password.c_str(), 0, protectedText, LUMO_PROTECTED_TEXT_CHARS + 1, &written)) return 0;
    stored.assign(protectedText, written);
  }
  ok = WriteValue(AccountPath(printerName, u"PASSWORD"), stored.c_str(), stored.size()) && ok;
  return ok ? 1 : 0;
}

AccountValuesRead ReadAccountValues(const WCHAR* printerName, core::PrinterData* printerData) {
  AccountValuesRead read;
  if (printerName == nullptr || printerData == nullptr) return read;
  std::u16string text;
  if (ReadValue(AccountPath(printerName, u"USERNAME"), &text)) {
    if (text.size() > kUserNameChars) text.resize(kUserNameChars);
    read.userName = SetText(printerData, kSettingUserName, text);
  }
  if (!ReadValue(AccountPath(printerName, u"PASSWORD"), &text)) return read;
  std::u16string password;
  const DWORD chars = static_cast<DWORD>(text.size());
  if (text.empty()) {
    read.password = true;
  } else if (LumoIsProtectedText(text.c_str(), chars)) {
    WCHAR clear[kPasswordChars + 1] = {};
    DWORD written = 0;
    if (LumoUnprotectText(text.c_str(), chars, clear, kPasswordChars + 1, &written)) {
      password.assign(clear, written);
      read.password = true;
    } else {
      read.passwordRefused = true;  // altered, or another user's: nothing of it is used
    }
  } else if (text.size() <= kPasswordChars) {
    password = text;  // written in clear by an earlier version
    read.password = true;
    read.passwordLegacy = true;
  } else {
    read.passwordRefused = true;  // too long to be a password this driver ever stored
  }
  if (!SetText(printerData, kSettingPassword, password)) {
    read.password = false;
    read.passwordLegacy = false;
  }
  return read;
}

}  // namespace lumo::ui
