// The 16-bit and ANSI string routines, and MulDiv.
#include <cstdint>
#include <cstring>

#include "internal/text.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// The system compares with a word sort: letters first without regard to case, and
// only where that finds no difference does lower case sort before upper case.
template <typename Char, typename Fold>
int Compare(const Char* a, const Char* b, bool ignoreCase, Fold fold) {
  if (a == nullptr) a = reinterpret_cast<const Char*>(u"");
  if (b == nullptr) b = reinterpret_cast<const Char*>(u"");
  int caseOrder = 0;
  for (std::size_t i = 0;; ++i) {
    auto ca = static_cast<char16_t>(a[i]);
    auto cb = static_cast<char16_t>(b[i]);
    char16_t fa = fold(ca), fb = fold(cb);
    if (fa != fb) return fa < fb ? -1 : 1;
    if (caseOrder == 0 && ca != cb) caseOrder = (ca > cb) ? -1 : 1;  // lower case (larger code) first
    if (ca == 0) break;
  }
  return ignoreCase ? 0 : caseOrder;
}

char16_t FoldAnsi(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c; }

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API int WINAPI lstrlenW(LPCWSTR s) { return static_cast<int>(Length16(s)); }

LUMO_API int WINAPI lstrlenA(LPCSTR s) { return s == nullptr ? 0 : static_cast<int>(std::strlen(s)); }

LUMO_API LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src) {
  if (dst == nullptr || src == nullptr) return nullptr;
  std::size_t n = Length16(src);
  std::memmove(dst, src, (n + 1) * sizeof(WCHAR));
  return dst;
}

namespace {
// Copies at most maxLength - 1 characters and always terminates, as the system does.
template <typename Char>
Char* CopyBounded(Char* dst, const Char* src, int maxLength) {
  if (dst == nullptr || src == nullptr) return nullptr;
  if (maxLength <= 0) return dst;
  int i = 0;
  for (; i < maxLength - 1 && src[i] != 0; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}
}  // namespace

LUMO_API LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int iMaxLength) { return CopyBounded(dst, src, iMaxLength); }

LUMO_API LPSTR WINAPI lstrcpynA(LPSTR dst, LPCSTR src, int iMaxLength) { return CopyBounded(dst, src, iMaxLength); }

LUMO_API LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src) {
  if (dst == nullptr || src == nullptr) return nullptr;
  lstrcpyW(dst + Length16(dst), src);
  return dst;
}

LUMO_API int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) {
  return Compare(a, b, false, [](char16_t c) { return FoldCase(c); });
}

LUMO_API int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  return Compare(a, b, true, [](char16_t c) { return FoldCase(c); });
}

namespace {
template <typename F>
int CompareAnsi(LPCSTR a, LPCSTR b, bool ignoreCase, F fold) {
  // Byte strings compare through unsigned bytes so that the high half sorts after ASCII.
  std::u16string wa, wb;
  for (const char* p = a ? a : ""; *p; ++p) wa += static_cast<char16_t>(static_cast<unsigned char>(*p));
  for (const char* p = b ? b : ""; *p; ++p) wb += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return Compare(wa.c_str(), wb.c_str(), ignoreCase, fold);
}
}  // namespace

LUMO_API int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) { return CompareAnsi(a, b, false, FoldAnsi); }

LUMO_API int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) { return CompareAnsi(a, b, true, FoldAnsi); }

namespace {
char16_t ToLower(char16_t c) {
  // Inverse of the folding for the ranges FoldCase covers.
  for (char16_t candidate : {static_cast<char16_t>(c + 0x20), static_cast<char16_t>(c + 1),
                             static_cast<char16_t>(c + 0x50)}) {
    if (candidate != c && FoldCase(candidate) == c) return candidate;
  }
  if (c == 0x178) return 0xFF;
  return c;
}
}  // namespace

// A pointer whose high word is zero carries a single character, as the system allows.
LUMO_API LPWSTR WINAPI CharUpperW(LPWSTR s) {
  if (IS_INTRESOURCE(s)) {
    auto c = static_cast<char16_t>(reinterpret_cast<ULONG_PTR>(s));
    return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(FoldCase(c)));
  }
  for (WCHAR* p = s; *p; ++p) *p = FoldCase(*p);
  return s;
}

LUMO_API LPWSTR WINAPI CharLowerW(LPWSTR s) {
  if (IS_INTRESOURCE(s)) {
    auto c = static_cast<char16_t>(reinterpret_cast<ULONG_PTR>(s));
    return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(ToLower(c)));
  }
  for (WCHAR* p = s; *p; ++p) *p = ToLower(*p);
  return s;
}

// Rounds half away from zero; -1 for a zero divisor or a result outside 32 bits.
LUMO_API int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  std::int64_t product = static_cast<std::int64_t>(nNumber) * nNumerator;
  std::int64_t divisor = nDenominator;
  bool negative = (product < 0) != (divisor < 0);
  std::uint64_t p = product < 0 ? static_cast<std::uint64_t>(-product) : static_cast<std::uint64_t>(product);
  std::uint64_t d = divisor < 0 ? static_cast<std::uint64_t>(-divisor) : static_cast<std::uint64_t>(divisor);
  std::uint64_t q = (p + d / 2) / d;
  if (q > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return -1;
  return negative ? static_cast<int>(-static_cast<std::int64_t>(q)) : static_cast<int>(q);
}
