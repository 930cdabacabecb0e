// Where and how the spooler keeps printers, drivers, printer data and forms in the registry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/registry.h"

namespace lumo::platform::detail {

inline constexpr std::u16string_view kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr std::u16string_view kDriversKey =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\Version-3";
inline constexpr std::u16string_view kFormsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";
inline constexpr std::u16string_view kPrinterDataKey = u"PrinterDriverData";
inline constexpr std::u16string_view kEnvironment = u"Windows NT x86";

// An open registry key that closes itself.
class RegKey {
 public:
  RegKey() = default;
  explicit RegKey(HKEY key) : key_(key) {}
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  RegKey(RegKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  RegKey& operator=(RegKey&& other) noexcept;
  ~RegKey();

  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_ = nullptr;
};

// Opens (or with `create` creates) HKLM\`path`; the Win32 error goes to `error`.
RegKey OpenMachineKey(std::u16string_view path, bool create, LONG* error);
RegKey OpenSubKey(HKEY parent, std::u16string_view name, bool create, LONG* error);

// The bytes and type of a value; nullopt with the Win32 error in `error` when it cannot be read.
std::optional<std::vector<BYTE>> ReadValue(HKEY key, std::u16string_view name, DWORD* type, LONG* error);
// Typed reads of a value; nullopt when it is missing or of another type.
std::optional<std::u16string> ReadString(HKEY key, std::u16string_view name);
std::optional<DWORD> ReadDword(HKEY key, std::u16string_view name);
std::optional<std::vector<BYTE>> ReadBinary(HKEY key, std::u16string_view name);
// A REG_MULTI_SZ as its strings.
std::optional<std::vector<std::u16string>> ReadMultiString(HKEY key, std::u16string_view name);

// Typed writes; each answers the Win32 error.
LONG WriteString(HKEY key, std::u16string_view name, std::u16string_view value);
LONG WriteDword(HKEY key, std::u16string_view name, DWORD value);
LONG WriteBinary(HKEY key, std::u16string_view name, const void* data, std::size_t size);
LONG WriteMultiString(HKEY key, std::u16string_view name, const std::vector<std::u16string>& values);
// Writes the string, or deletes the value when there is none.
LONG WriteOptionalString(HKEY key, std::u16string_view name, const WCHAR* value);

// Names of the subkeys, or of the values, of a key in the registry's order.
std::vector<std::u16string> SubKeyNames(HKEY key);
std::vector<std::u16string> ValueNames(HKEY key);
// Deletes `name` under `parent` with everything below it.
LONG DeleteKeyTree(HKEY parent, std::u16string_view name);

// Copies a possibly null string; nullopt for null.
std::optional<std::u16string> OptionalText(const WCHAR* text);

}  // namespace lumo::platform::detail
