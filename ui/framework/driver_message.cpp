// Formatting of the driver's messages into a caller's bounded buffer.
#include "driver_message.h"

#include <algorithm>
#include <string>

#include "win32/user.h"

namespace lumo::ui {
namespace {

constexpr int kLargestString = 256;

std::u16string Number(DWORD value, char16_t conversion) {
  if (conversion == u'd' && static_cast<LONG>(value) < 0) {
    return u"-" + Number(0u - value, u'u');
  }
  const DWORD base = (conversion == u'X' || conversion == u'x') ? 16 : 10;
  const char16_t* digits = conversion == u'X' ? u"0123456789ABCDEF" : u"0123456789abcdef";
  std::u16string text;
  do {
    text.insert(text.begin(), digits[value % base]);
    value /= base;
  } while (value != 0);
  return text;
}

// Appends pieces into the caller's buffer, keeping its last character for the terminator.
class BoundedOutput {
 public:
  BoundedOutput(WCHAR* buffer, DWORD chars) : buffer_(buffer), room_(chars == 0 ? 0 : chars - 1) {}

  // counted: whether the piece adds to the needed count.
  void Put(const char16_t* text, std::size_t length, bool counted = true) {
    if (counted) needed_ += static_cast<DWORD>(length);
    const std::size_t fits = std::min<std::size_t>(length, room_ - written_);
    for (std::size_t i = 0; i < fits; ++i) buffer_[written_ + i] = text[i];
    written_ += static_cast<DWORD>(fits);
    if (fits < length) full_ = true;
  }
  // Only for a buffer of at least one character.
  void Finish() { buffer_[written_] = 0; }
  bool full() const { return full_; }
  DWORD written() const { return written_; }
  DWORD needed() const { return needed_; }

 private:
  WCHAR* buffer_;
  DWORD room_;
  DWORD written_ = 0;
  DWORD needed_ = 1;  // the terminator
  bool full_ = false;
};

}  // namespace

int FormatDriverMessageV(HMODULE resources, WCHAR* buffer, DWORD bufferChars, DWORD* needed, const WCHAR* format,
                         va_list arguments) {
  if (format == nullptr) return 0;
  // No buffer, or one without room even for the terminator: nothing may be written into it.
  if (buffer == nullptr) bufferChars = 0;
  BoundedOutput out(buffer, bufferChars);
  for (const WCHAR* p = format; *p != 0; ++p) {
    if (out.full() && needed == nullptr) break;
    if (*p != u'%' || p[1] == 0) {
      out.Put(p, 1);
      continue;
    }
    const char16_t conversion = *++p;
    switch (conversion) {
      case u'!': {
        WCHAR text[kLargestString + 1] = {};
        const int length = LoadStringW(resources, va_arg(arguments, DWORD), text, kLargestString + 1);
        out.Put(text, length > 0 ? static_cast<std::size_t>(length) : 0);
        break;
      }
      case u'X':
      case u'x':
      case u'u':
      case u'd': {
        const std::u16string text = Number(va_arg(arguments, DWORD), conversion);
        out.Put(text.data(), text.size());
        break;
      }
      case u's': {
        const WCHAR* text = va_arg(arguments, const WCHAR*);
        if (text == nullptr) {
          out.Put(u" ", 1, false);
        } else {
          out.Put(text, std::char_traits<char16_t>::length(text));
        }
        break;
      }
      case u'c': {
        const char16_t c = static_cast<char16_t>(va_arg(arguments, int));
        out.Put(&c, 1);
        break;
      }
      default:
        out.Put(&conversion, 1);
        break;
    }
  }
  if (bufferChars > 0) out.Finish();
  if (needed != nullptr) *needed = out.needed();
  return static_cast<int>(out.written());
}

int FormatDriverMessage(HMODULE resources, WCHAR* buffer, DWORD bufferChars, DWORD* needed, const WCHAR* format,
                        ...) {
  va_list arguments;
  va_start(arguments, format);
  const int written = FormatDriverMessageV(resources, buffer, bufferChars, needed, format, arguments);
  va_end(arguments);
  return written;
}

}  // namespace lumo::ui
