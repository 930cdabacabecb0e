// Text conversions, the decimal parser of numeric edits and the colour profile header test.
#include "ui_text.h"

#include <array>
#include <cstring>

#include "win32/kernel.h"

namespace lumo::ui {
namespace {

// Bytes one character takes in the code page (0 when it cannot be converted at all).
int CharacterBytes(UINT codePage, WCHAR c, char out[8]) {
  return WideCharToMultiByte(codePage, 0, &c, 1, out, 8, nullptr, nullptr);
}

constexpr DWORD kProfileHeaderBytes = 132;

DWORD BigEndianAt(const BYTE* header, std::size_t offset) {
  return (DWORD{header[offset]} << 24) | (DWORD{header[offset + 1]} << 16) | (DWORD{header[offset + 2]} << 8) |
         DWORD{header[offset + 3]};
}

constexpr DWORD Tag(const char (&text)[5]) {
  return (DWORD(BYTE(text[0])) << 24) | (DWORD(BYTE(text[1])) << 16) | (DWORD(BYTE(text[2])) << 8) |
         DWORD(BYTE(text[3]));
}

}  // namespace

int ConvertWideToMultiByte(UINT codePage, const WCHAR* text, char* buffer, int size) {
  if (text == nullptr || size < 0 || (size > 0 && buffer == nullptr)) return 0;
  int total = 0;
  int written = 0;
  bool full = false;
  for (const WCHAR* c = text; *c != 0; ++c) {
    char bytes[8];
    const int n = CharacterBytes(codePage, *c, bytes);
    total += n;
    if (size == 0 || full) continue;
    // A double-byte character that does not fit whole before the terminator is left out with
    // everything after it: half of one would turn the terminator into its trail byte.
    if (written + n > size - 1) {
      full = true;
      continue;
    }
    std::memcpy(buffer + written, bytes, static_cast<std::size_t>(n));
    written += n;
  }
  if (size > 0) buffer[written] = '\0';
  return total;
}

void CopyWideToAnsi(char* buffer, const WCHAR* text, int size) {
  if (buffer == nullptr || text == nullptr) return;
  if (size <= 0) size = lstrlenW(text) + 1;
  // Whole characters only: a lead byte without its trail byte would swallow the terminator.
  ConvertWideToMultiByte(CP_ACP, text, buffer, size);
  buffer[size - 1] = '\0';
}

int ParseInt32Text(const char* text, LONG* value) {
  if (text == nullptr || value == nullptr) return 0;
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    ++text;
  }
  const std::size_t digits = std::strlen(text);
  if (digits == 0 || digits > 10) return 0;
  for (std::size_t i = 0; i < digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
  }
  // Ten digits are compared as text: the limit does not fit the 32 bits being accumulated.
  if (digits == 10 && std::strcmp(text, negative ? "2147483648" : "4294967295") > 0) return 0;
  DWORD accumulated = 0;
  for (std::size_t i = 0; i < digits; ++i) accumulated = accumulated * 10u + static_cast<DWORD>(text[i] - '0');
  if (negative) accumulated = 0u - accumulated;
  *value = static_cast<LONG>(accumulated);
  return 1;
}

int CheckIccProfileHeader(const WCHAR* path) {
  if (path == nullptr) return -1;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return -2;
  std::array<BYTE, kProfileHeaderBytes> header{};
  DWORD read = 0;
  const BOOL ok = ReadFile(file, header.data(), kProfileHeaderBytes, &read, nullptr);
  int result = 0;
  if (!ok || read < kProfileHeaderBytes) {
    result = -3;
  } else if (BigEndianAt(header.data(), 36) != Tag("acsp")) {
    result = -5;
  } else {
    const DWORD space = BigEndianAt(header.data(), 16);
    const DWORD profileClass = BigEndianAt(header.data(), 12);
    const DWORD connection = BigEndianAt(header.data(), 20);
    if (space != Tag("RGB ") || (profileClass != Tag("mntr") && profileClass != Tag("scnr"))) {
      result = -6;
    } else if (connection != Tag("XYZ ") && connection != Tag("Lab ")) {
      result = -7;
    }
  }
  if (!CloseHandle(file) && result == 0) result = -4;
  return result;
}

}  // namespace lumo::ui
