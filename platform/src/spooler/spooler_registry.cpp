// Registry access of the spooler: typed values of its keys, recursive key deletion.
#include "spooler/spooler_registry.h"

#include <cstring>
#include <limits>

#include "internal/text.h"

namespace lumo::platform::detail {

RegKey& RegKey::operator=(RegKey&& other) noexcept {
  if (this != &other) {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = other.key_;
    other.key_ = nullptr;
  }
  return *this;
}

RegKey::~RegKey() {
  if (key_ != nullptr) RegCloseKey(key_);
}

RegKey OpenSubKey(HKEY parent, std::u16string_view name, bool create, LONG* error) {
  const std::u16string path(name);
  HKEY key = nullptr;
  LONG status = create ? RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                         nullptr, &key, nullptr)
                       : RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key);
  if (error != nullptr) *error = status;
  return status == ERROR_SUCCESS ? RegKey(key) : RegKey();
}

RegKey OpenMachineKey(std::u16string_view path, bool create, LONG* error) {
  return OpenSubKey(HKEY_LOCAL_MACHINE, path, create, error);
}

std::optional<std::vector<BYTE>> ReadValue(HKEY key, std::u16string_view name, DWORD* type, LONG* error) {
  const std::u16string valueName(name);
  DWORD size = 0;
  LONG status = RegQueryValueExW(key, valueName.c_str(), nullptr, type, nullptr, &size);
  if (error != nullptr) *error = status;
  if (status != ERROR_SUCCESS) return std::nullopt;
  std::vector<BYTE> data(size);
  // The value can grow between the two calls when another process writes it; retry a few times.
  for (int attempt = 0; attempt < 4; ++attempt) {
    size = static_cast<DWORD>(data.size());
    status = RegQueryValueExW(key, valueName.c_str(), nullptr, type, data.data(), &size);
    if (error != nullptr) *error = status;
    if (status == ERROR_SUCCESS) {
      data.resize(size);
      return data;
    }
    if (status != ERROR_MORE_DATA) return std::nullopt;
    data.resize(size);
  }
  return std::nullopt;
}

namespace {

std::optional<std::vector<BYTE>> ReadRaw(HKEY key, std::u16string_view name, DWORD* type) {
  return ReadValue(key, name, type, nullptr);
}

std::u16string TextFromBytes(const std::vector<BYTE>& data) {
  std::u16string text(data.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
  return text;
}

}  // namespace

std::optional<std::u16string> ReadString(HKEY key, std::u16string_view name) {
  DWORD type = 0;
  auto data = ReadRaw(key, name, &type);
  if (!data || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  std::u16string text = TextFromBytes(*data);
  // A stored terminator is optional; the text ends at the first NUL.
  const auto end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);
  return text;
}

std::optional<DWORD> ReadDword(HKEY key, std::u16string_view name) {
  DWORD type = 0;
  auto data = ReadRaw(key, name, &type);
  if (!data || type != REG_DWORD || data->size() != sizeof(DWORD)) return std::nullopt;
  DWORD value = 0;
  std::memcpy(&value, data->data(), sizeof(value));
  return value;
}

std::optional<std::vector<BYTE>> ReadBinary(HKEY key, std::u16string_view name) {
  DWORD type = 0;
  auto data = ReadRaw(key, name, &type);
  if (!data || type != REG_BINARY) return std::nullopt;
  return data;
}

std::optional<std::vector<std::u16string>> ReadMultiString(HKEY key, std::u16string_view name) {
  DWORD type = 0;
  auto data = ReadRaw(key, name, &type);
  if (!data || type != REG_MULTI_SZ) return std::nullopt;
  const std::u16string all = TextFromBytes(*data);
  std::vector<std::u16string> values;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find(u'\0', start);
    if (end == std::u16string::npos) end = all.size();
    if (end == start) break;  // the empty string ends the list
    values.emplace_back(all.substr(start, end - start));
    start = end + 1;
  }
  return values;
}

LONG WriteBinary(HKEY key, std::u16string_view name, const void* data, std::size_t size) {
  if (size > std::numeric_limits<DWORD>::max()) return ERROR_INVALID_PARAMETER;
  const std::u16string valueName(name);
  return RegSetValueExW(key, valueName.c_str(), 0, REG_BINARY, static_cast<const BYTE*>(data),
                        static_cast<DWORD>(size));
}

LONG WriteString(HKEY key, std::u16string_view name, std::u16string_view value) {
  const std::u16string valueName(name);
  const std::u16string text(value);
  return RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

LONG WriteDword(HKEY key, std::u16string_view name, DWORD value) {
  const std::u16string valueName(name);
  return RegSetValueExW(key, valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

LONG WriteMultiString(HKEY key, std::u16string_view name, const std::vector<std::u16string>& values) {
  std::u16string all;
  for (const auto& value : values) {
    all += value;
    all.push_back(u'\0');
  }
  all.push_back(u'\0');
  const std::u16string valueName(name);
  return RegSetValueExW(key, valueName.c_str(), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(all.data()),
                        static_cast<DWORD>(all.size() * sizeof(char16_t)));
}

LONG WriteOptionalString(HKEY key, std::u16string_view name, const WCHAR* value) {
  if (value != nullptr) return WriteString(key, name, value);
  const std::u16string valueName(name);
  const LONG status = RegDeleteValueW(key, valueName.c_str());
  return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

std::vector<std::u16string> SubKeyNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

std::vector<std::u16string> ValueNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[16384];
    DWORD length = 16384;
    if (RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

LONG DeleteKeyTree(HKEY parent, std::u16string_view name) {
  LONG status = ERROR_SUCCESS;
  RegKey key = OpenSubKey(parent, name, false, &status);
  if (!key) return status;
  for (const auto& child : SubKeyNames(key.get())) {
    status = DeleteKeyTree(key.get(), child);
    if (status != ERROR_SUCCESS) return status;
  }
  key = RegKey();
  const std::u16string path(name);
  return RegDeleteKeyW(parent, path.c_str());
}

std::optional<std::u16string> OptionalText(const WCHAR* text) {
  if (text == nullptr) return std::nullopt;
  return std::u16string(text, Length16(text));
}

}  // namespace lumo::platform::detail
