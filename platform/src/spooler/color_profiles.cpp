// Associating installed colour profiles with printers and the display, and reading the
// associations back for EnumICMProfilesW.
#include "spooler/color_profiles.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "internal/text.h"
#include "kernel/paths.h"
#include "spooler/spooler_registry.h"
#include "spooler/spooler_state.h"
#include "win32/icm.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// Where the print system lists the profiles it copies to a printer's clients.
constexpr std::u16string_view kPrinterProfilesKey = u"CopyFiles\\ICM";
constexpr std::u16string_view kPrinterProfilesValue = u"Files";
// The monitor's device class key, and the value that lists its profiles.
constexpr std::u16string_view kDisplayClassKey =
    u"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96E-E325-11CE-BFC1-08002BE10318}\\0000";
constexpr std::u16string_view kDisplayProfilesValue = u"ICMProfile";

bool SameName(std::u16string_view a, std::u16string_view b) { return FoldCase(a) == FoldCase(b); }

bool IsDisplay(std::u16string_view device) {
  return SameName(device, kDisplayDevice) || SameName(device, u"\\\\.\\DISPLAY1");
}

std::u16string ColorDirectory() {
  WCHAR system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  return std::u16string(system, length) + u"\\spool\\drivers\\color";
}

// The key that holds the device's list; empty (with the error set) when there is no such device.
RegKey DeviceKey(std::u16string_view device, bool create, std::u16string_view* valueName) {
  LONG error = ERROR_SUCCESS;
  if (IsDisplay(device)) {
    *valueName = kDisplayProfilesValue;
    RegKey key = OpenMachineKey(kDisplayClassKey, create, &error);
    if (!key && create) SetLastError(static_cast<DWORD>(error));
    return key;
  }
  *valueName = kPrinterProfilesValue;
  if (!OpenMachineKey(PrinterKeyPath(device), false, nullptr)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return RegKey();
  }
  std::u16string path = PrinterKeyPath(device);
  path += u'\\';
  path += kPrinterProfilesKey;
  RegKey key = OpenMachineKey(path, create, &error);
  if (!key && create) SetLastError(static_cast<DWORD>(error));
  return key;
}

// The profile's file name, which must name an installed profile.
std::optional<std::u16string> InstalledProfile(LPCWSTR profile) {
  std::u16string_view name(profile, Length16(profile));
  if (const std::size_t cut = name.find_last_of(u"\\/"); cut != std::u16string_view::npos) name.remove_prefix(cut + 1);
  if (name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const PathResult path = MapWindowsPathEx(ColorDirectory() + u'\\' + std::u16string(name));
  std::error_code ec;
  if (path.error != ERROR_SUCCESS || !std::filesystem::is_regular_file(path.host, ec)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  return std::u16string(name);
}

// Adds or removes one profile of the device's list.
BOOL ChangeAssociation(LPCWSTR machine, LPCWSTR profile, LPCWSTR device, bool add) {
  if (machine != nullptr || profile == nullptr || device == nullptr || *device == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::optional<std::u16string> name = InstalledProfile(profile);
  if (!name) return FALSE;
  std::u16string_view valueName;
  RegKey key = DeviceKey(std::u16string_view(device, Length16(device)), true, &valueName);
  if (!key) return FALSE;
  std::vector<std::u16string> names = ReadMultiString(key.get(), valueName).value_or(std::vector<std::u16string>{});
  const auto found = std::find_if(names.begin(), names.end(), [&](const auto& n) { return SameName(n, *name); });
  if (add == (found != names.end())) return TRUE;  // already as asked
  if (add) {
    names.push_back(*name);
  } else {
    names.erase(found);
  }
  const LONG error = WriteMultiString(key.get(), valueName, names);
  if (error != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(error));
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::vector<std::u16string> AssociatedProfilePaths(std::u16string_view device) {
  std::u16string_view valueName;
  RegKey key = DeviceKey(device, false, &valueName);
  std::vector<std::u16string> paths;
  if (!key) return paths;
  const std::u16string directory = ColorDirectory();
  for (const std::u16string& name : ReadMultiString(key.get(), valueName).value_or(std::vector<std::u16string>{})) {
    if (!name.empty()) paths.push_back(directory + u'\\' + name);
  }
  return paths;
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API BOOL WINAPI AssociateColorProfileWithDeviceW(LPCWSTR pMachineName, LPCWSTR pProfileName,
                                                      LPCWSTR pDeviceName) {
  try {
    return ChangeAssociation(pMachineName, pProfileName, pDeviceName, true);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

LUMO_API BOOL WINAPI DisassociateColorProfileFromDeviceW(LPCWSTR pMachineName, LPCWSTR pProfileName,
                                                         LPCWSTR pDeviceName) {
  try {
    return ChangeAssociation(pMachineName, pProfileName, pDeviceName, false);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

LUMO_API BOOL WINAPI GetColorDirectoryW(LPCWSTR pMachineName, LPWSTR pBuffer, LPDWORD pdwSize) {
  if (pMachineName != nullptr || pdwSize == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string directory = ColorDirectory();
  const DWORD needed = static_cast<DWORD>((directory.size() + 1) * sizeof(WCHAR));
  const DWORD room = *pdwSize;
  *pdwSize = needed;
  if (pBuffer == nullptr || room < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::copy(directory.begin(), directory.end(), pBuffer);
  pBuffer[directory.size()] = 0;
  return TRUE;
}
