// ANSI code pages: 1252 by table, UTF-8 directly, every other page through iconv.
#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "internal/text.h"
#include "system_state.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// 0x80-0x9F of code page 1252; the five unassigned bytes map to the C1 controls, as the system does.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// What an undecodable byte sequence becomes when the caller does not ask for strictness.
constexpr char16_t kDbcsUndecodable = 0x30FB;

UINT ResolveCodePage(UINT codePage) {
  if (codePage == CP_ACP) return GetACP();
  if (codePage == CP_OEMCP) return GetOEMCP();
  return codePage;
}

bool IsLeadByte(UINT codePage, BYTE b) {
  switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts one whole unit; false when it cannot be represented.
  bool Convert(const char* in, std::size_t inLen, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* src = const_cast<char*>(in);
    char* dst = buffer;
    std::size_t left = sizeof buffer;
    if (iconv(cd_, &src, &inLen, &dst, &left) == static_cast<std::size_t>(-1) || inLen != 0) return false;
    out.assign(buffer, sizeof buffer - left);
    return true;
  }

 private:
  iconv_t cd_;
};

std::string IconvName(UINT codePage) { return "CP" + std::to_string(codePage); }

// Decodes; nullopt when a sequence is invalid and strict is set.
std::optional<std::u16string> Decode(UINT codePage, const char* in, std::size_t len, bool strict) {
  std::u16string out;
  out.reserve(len);
  if (codePage == 1252 || codePage == 28591) {
    for (std::size_t i = 0; i < len; ++i) {
      auto b = static_cast<BYTE>(in[i]);
      out += (codePage == 1252 && b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
    }
    return out;
  }
  if (codePage == CP_UTF8) {
    out = FromUtf8(std::string_view(in, len));
    if (strict && out.find(u'\xFFFD') != std::u16string::npos &&
        std::string_view(in, len).find("\xEF\xBF\xBD") == std::string_view::npos) {
      return std::nullopt;
    }
    return out;
  }
  Iconv cd("UTF-16LE", IconvName(codePage).c_str());
  if (!cd.ok()) return std::nullopt;
  for (std::size_t i = 0; i < len;) {
    std::size_t unit = (IsLeadByte(codePage, static_cast<BYTE>(in[i])) && i + 1 < len) ? 2 : 1;
    std::string utf16;
    if (!cd.Convert(in + i, unit, utf16) || utf16.size() < 2) {
      if (strict) return std::nullopt;
      out += (codePage == 932) ? kDbcsUndecodable : u'?';
    } else {
      for (std::size_t k = 0; k + 1 < utf16.size(); k += 2) {
        out += static_cast<char16_t>(static_cast<BYTE>(utf16[k]) | (static_cast<BYTE>(utf16[k + 1]) << 8));
      }
    }
    i += unit;
  }
  return out;
}

struct Encoded {
  std::string bytes;
  bool usedDefault = false;
};

std::optional<Encoded> Encode(UINT codePage, const char16_t* in, std::size_t len, char defaultChar) {
  Encoded out;
  if (codePage == CP_UTF8) {
    out.bytes = ToUtf8(std::u16string_view(in, len));
    return out;
  }
  std::optional<Iconv> cd;
  if (codePage != 1252 && codePage != 28591) {
    cd.emplace(IconvName(codePage).c_str(), "UTF-16LE");
    if (!cd->ok()) return std::nullopt;
  }
  for (std::size_t i = 0; i < len; ++i) {
    char16_t c = in[i];
    if (!cd) {
      if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || (codePage == 28591 && c <= 0xFF)) {
        out.bytes += static_cast<char>(c);
        continue;
      }
      bool found = false;
      for (std::size_t k = 0; k < kCp1252High.size() && !found; ++k) {
        if (kCp1252High[k] == c) {
          out.bytes += static_cast<char>(0x80 + k);
          found = true;
        }
      }
      if (!found) {
        out.bytes += defaultChar;
        out.usedDefault = true;
      }
      continue;
    }
    char unit[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    std::string bytes;
    if (c >= 0xD800 && c <= 0xDFFF) {
      // Supplementary characters have no form in the double-byte pages.
      if (c <= 0xDBFF && i + 1 < len) ++i;
      out.bytes += defaultChar;
      out.usedDefault = true;
    } else if (cd->Convert(unit, 2, bytes)) {
      out.bytes += bytes;
    } else {
      out.bytes += defaultChar;
      out.usedDefault = true;
    }
  }
  return out;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API void LumoSetAnsiCodePage(UINT codePage) {
  auto& s = System();
  std::lock_guard lock(s.mutex);
  s.ansiCodePage = codePage;
}

LUMO_API UINT WINAPI GetACP(void) {
  auto& s = System();
  std::lock_guard lock(s.mutex);
  return s.ansiCodePage;
}

LUMO_API UINT WINAPI GetOEMCP(void) {
  UINT acp = GetACP();
  return acp == 1252 ? 437 : acp;
}

LUMO_API BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
  return IsLeadByte(ResolveCodePage(CodePage), TestChar) ? TRUE : FALSE;
}

LUMO_API BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) { return IsDBCSLeadByteEx(CP_ACP, TestChar); }

LUMO_API int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR in, int cbMultiByte, LPWSTR out,
                                        int cchWideChar) {
  if (in == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && out == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::size_t len = cbMultiByte == -1 ? std::strlen(in) + 1 : static_cast<std::size_t>(cbMultiByte);
  auto text = Decode(ResolveCodePage(CodePage), in, len, (dwFlags & MB_ERR_INVALID_CHARS) != 0);
  if (!text) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (cchWideChar == 0) return static_cast<int>(text->size());
  if (text->size() > static_cast<std::size_t>(cchWideChar)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  text->copy(out, text->size());
  return static_cast<int>(text->size());
}

LUMO_API int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR in, int cchWideChar, LPSTR out,
                                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  (void)dwFlags;
  UINT cp = ResolveCodePage(CodePage);
  if (in == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && out == nullptr) ||
      (cp == CP_UTF8 && (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::size_t len = cchWideChar == -1 ? Length16(in) + 1 : static_cast<std::size_t>(cchWideChar);
  auto encoded = Encode(cp, in, len, lpDefaultChar != nullptr ? *lpDefaultChar : '?');
  if (!encoded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = encoded->usedDefault ? TRUE : FALSE;
  if (cbMultiByte == 0) return static_cast<int>(encoded->bytes.size());
  if (encoded->bytes.size() > static_cast<std::size_t>(cbMultiByte)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  encoded->bytes.copy(out, encoded->bytes.size());
  return static_cast<int>(encoded->bytes.size());
}
