// The driver's help file, named in the registry under the model's driver key.
#include "help_file.h"

#include <algorithm>
#include <memory>

#include "lumo/core/devmode.h"
#include "win32/kernel.h"
#include "win32/registry.h"

namespace lumo::ui {
namespace {

constexpr char16_t kDriversKey[] = u"System\\CurrentControlSet\\Control\\Print\\Environments\\windows NT x86\\Drivers\\Version-3\\";
constexpr char16_t kHelpValue[] = u"Help File";
constexpr char16_t kDriverFolder[] = u"\\system32\\spool\\drivers\\w32x86\\3\\";
constexpr DWORD kPathChars = 260;

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using RegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

}  // namespace

std::u16string HelpFilePath(const DEVMODEW* devmode) {
  if (devmode == nullptr || devmode->dmSize + devmode->dmDriverExtra < core::kDriverDevmodeSize) return {};
  const WCHAR* model = reinterpret_cast<const core::DriverDevmode*>(devmode)->dmPrivate.modelName;
  // A name that fills its field without a terminator is taken as far as the field goes.
  const std::size_t modelChars = std::find(model, model + std::size(core::PrivateDevmode{}.modelName), u'\0') - model;
  if (modelChars == 0) return {};
  const std::u16string keyName = kDriversKey + std::u16string(model, modelChars);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  const RegistryKey owner(key);
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key, kHelpValue, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ ||
      bytes == 0 || bytes > kPathChars * sizeof(WCHAR))
    return {};
  std::u16string value(kPathChars, u'\0');
  if (RegQueryValueExW(key, kHelpValue, nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &bytes) !=
      ERROR_SUCCESS)
    return {};
  value.resize(std::min<std::size_t>(value.find(u'\0'), bytes / sizeof(WCHAR)));
  if (value.empty()) return {};
  WCHAR windows[kPathChars] = {};
  const UINT length = GetWindowsDirectoryW(windows, kPathChars);
  if (length == 0 || length >= kPathChars) return {};
  return std::u16string(windows, length) + kDriverFolder + value;
}

}  // namespace lumo::ui
