// ANSI to UTF-16 conversions and the small text formatter.
#include "lumo/core/text_convert.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "lumo/core/tracked_memory.h"
#include "win32/kernel.h"

namespace lumo::core {
namespace {

// Characters of a code page's text (at most `limit`), a lead byte with its trail byte
// counting once; *bytesOut gets the bytes they take.
int CountDbcsCharacters(UINT codePage, const char* text, int limit, std::size_t* bytesOut) {
  int count = 0;
  std::size_t i = 0;
  while (text[i] != '\0' && count < limit) {
    // A lead byte right before the terminator counts alone, so the index cannot step over the
    // zero. A lead byte, its trail byte and "A" give two characters in three bytes.
    if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i])) && text[i + 1] != '\0') ++i;
    ++i;
    ++count;
  }
  if (bytesOut != nullptr) *bytesOut = i;
  return count;
}

// The width includes the sign, and longer text is never cut. For -5 in width 4, zero fill puts the
// sign first and gives "-005", while blank fill gives "  -5".
void AppendPadded(std::string& out, const std::string& digits, bool negative, bool zeroFill, int width) {
  std::string body = digits;
  int length = static_cast<int>(body.size()) + (negative ? 1 : 0);
  if (zeroFill) {
    if (negative) out.push_back('-');
    for (int i = length; i < width; ++i) out.push_back('0');
  } else {
    for (int i = length; i < width; ++i) out.push_back(' ');
    if (negative) out.push_back('-');
  }
  out += body;
}

// Both x and X write the digits A-F, as the banner pages expect.
std::string Hex(unsigned value) {
  const char* digits = "0123456789ABCDEF";
  std::string text;
  // Digits emerge lowest first and go in at the front: 0x1AF yields F, then AF, then 1AF. The loop
  // body runs once even for 0, which gives "0".
  do {
    text.insert(text.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return text;
}

// Signed 24.8 fixed point: integer part, then up to three decimals without trailing zeros.
std::string Fixed248(int value, bool* negative) {
  // The wider type lets the smallest int be negated without overflow.
  long long magnitude = value;
  *negative = magnitude < 0;
  if (magnitude < 0) magnitude = -magnitude;
  std::string text = std::to_string(magnitude >> 8);
  long long fraction = magnitude & 0xFF;
  if (fraction != 0) {
    // Rounds to the nearest thousandth: 128 gives 500 and 1 gives 4. The largest fraction, 255,
    // gives 996, so there are never more than three digits and the padding below cannot go
    // negative.
    long long thousandths = (fraction * 1000 + 128) / 256;
    std::string decimals = std::to_string(thousandths);
    decimals.insert(0, 3 - decimals.size(), '0');
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    if (!decimals.empty()) text += "." + decimals;
  }
  return text;
}

}  // namespace

int AnsiToWideFixed(WCHAR* destination, SIZE_T capacity, const char* text, int n) {
  if (destination == nullptr || capacity == 0) return 0;
  if (text == nullptr) {
    destination[0] = 0;
    return 0;
  }
  // An n of zero or less takes the whole text. The limit counts the terminator in that case, so a
  // text that fits is kept entire.
  SIZE_T limit = n > 0 ? static_cast<SIZE_T>(n) : std::strlen(text) + 1;
  // The caller's count may exceed its buffer: the capacity bounds the write.
  if (limit > capacity) limit = capacity;
  std::size_t bytes = strnlen(text, limit);
  int written = 0;
  if (bytes > 0) {
    written = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(bytes), destination, static_cast<int>(limit));
    if (written < 0) written = 0;
  }
  // Keeps room for the terminator: "ABCD" with n and capacity 4 converts to four characters and is
  // cut to "ABC".
  if (static_cast<SIZE_T>(written) >= limit) written = static_cast<int>(limit) - 1;
  destination[written] = 0;
  return written;
}

// The result is terminated whenever n is not 0, and the rest of the n characters is zeroed:
// "ABCDEFG" with n = 5 gives "ABCD". A null source clears the destination.
void CopyWideBounded(WCHAR* destination, const WCHAR* source, SIZE_T n) {
  if (destination == nullptr || n == 0) return;
  SIZE_T i = 0;
  if (source != nullptr) {
    for (; i + 1 < n && source[i] != 0; ++i) destination[i] = source[i];
  }
  for (; i < n; ++i) destination[i] = 0;
}

// The count returned is in bytes, not characters. A textBytes of -1 converts up to and including
// the terminator, so "AB" gives 6; with an explicit length no terminator is added. A failed
// conversion gives 0.
int AnsiToWide(WCHAR* destination, SIZE_T byteSize, DWORD* byteCount, const char* text, int textBytes) {
  int bytes = 0;
  if (destination != nullptr && text != nullptr && byteSize >= sizeof(WCHAR)) {
    int characters = MultiByteToWideChar(CP_ACP, 0, text, textBytes, destination,
                                         static_cast<int>(byteSize / sizeof(WCHAR)));
    if (characters > 0) bytes = characters * static_cast<int>(sizeof(WCHAR));
  }
  if (byteCount != nullptr) *byteCount = static_cast<DWORD>(bytes);
  return bytes;
}

// Returns the character count of the whole text, even when fewer are stored, so a null destination
// serves to measure. n is the room in WCHARs, including the terminator.
int AnsiToWideDbcs(UINT codePage, WCHAR* destination, const char* text, int n) {
  if (text == nullptr) return 0;
  if (codePage == 0) codePage = GetACP();
  std::size_t bytes = 0;
  int count = CountDbcsCharacters(codePage, text, INT32_MAX, &bytes);
  if (destination != nullptr && n > 0) {
    // Only the characters that fit before the terminator are converted.
    CountDbcsCharacters(codePage, text, n - 1, &bytes);
    int converted = 0;
    if (bytes > 0) {
      converted = MultiByteToWideChar(codePage, 0, text, static_cast<int>(bytes), destination, n - 1);
      if (converted < 0) converted = 0;
    }
    if (converted > n - 1) converted = n - 1;
    destination[converted] = 0;
  }
  return count;
}

WCHAR* AnsiToWideAlloc(UINT codePage, const char* text, int* characterCount) {
  if (characterCount != nullptr) *characterCount = 0;
  if (text == nullptr) return nullptr;
  if (codePage == 0) codePage = GetACP();
  int length = static_cast<int>(std::strlen(text));
  // An empty text skips the call, since MultiByteToWideChar treats a source length of 0 as an
  // error.
  int characters = length == 0 ? 0 : MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
  if (characters < 0) return nullptr;
  // The two extra bytes are the terminator, already zero from TrackedAlloc. The caller releases
  // the block with TrackedFree.
  auto* copy = static_cast<WCHAR*>(TrackedAlloc(static_cast<SIZE_T>(characters) * 2 + 2));
  if (copy == nullptr) return nullptr;
  if (characters > 0) MultiByteToWideChar(codePage, 0, text, length, copy, characters);
  if (characterCount != nullptr) *characterCount = characters;
  return copy;
}

int FormatText(char* destination, SIZE_T capacity, const char* format, ...) {
  if (destination == nullptr || capacity == 0) return 0;
  std::string out;
  va_list args;
  va_start(args, format);
  for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
    if (*p != '%') {
      out.push_back(*p);
      continue;
    }
    ++p;
    bool zeroFill = false;
    if (*p == '0') {
      zeroFill = true;
      ++p;
    }
    int width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    switch (*p) {
      case '\0':
        // A format ending inside a conversion steps back, so the loop's own increment lands on the
        // terminator and not past it.
        --p;
        break;
      case 'x':
      case 'X':
        AppendPadded(out, Hex(va_arg(args, unsigned)), false, zeroFill, width);
        break;
      case 'd':
      // The letter l is a conversion of its own, not a size modifier: it reads an int just as d
      // does.
      case 'l': {
        long long value = va_arg(args, int);
        AppendPadded(out, std::to_string(value < 0 ? -value : value), value < 0, zeroFill, width);
        break;
      }
      case 'u':
        AppendPadded(out, std::to_string(va_arg(args, unsigned)), false, zeroFill, width);
        break;
      case 'c':
        out.push_back(static_cast<char>(va_arg(args, int)));
        break;
      case 'b':
        out += va_arg(args, int) != 0 ? "true" : "false";
        break;
      case 's': {
        const char* text = va_arg(args, const char*);
        out += text != nullptr ? text : "";
        break;
      }
      // Takes an int in 24.8 fixed point, not a double: 384 prints as "1.5".
      case 'f': {
        bool negative = false;
        std::string text = Fixed248(va_arg(args, int), &negative);
        AppendPadded(out, text, negative, zeroFill, width);
        break;
      }
      default:
        // The character stands for itself and uses no argument, so "%%" prints one percent sign.
        out.push_back(*p);
        break;
    }
  }
  va_end(args);
  // The caller's buffer bounds the result; a longer text is cut.
  std::size_t length = out.size() < capacity ? out.size() : capacity - 1;
  std::memcpy(destination, out.data(), length);
  destination[length] = '\0';
  // Returns the stored length after any cut: "ABCDEF" in a capacity of 4 gives 3.
  return static_cast<int>(length);
}

}  // namespace lumo::core
