// Formatting of the driver's messages into a caller's bounded buffer.
#pragma once

#include <cstdarg>

#include "win32/base.h"

namespace lumo::ui {

// Directives: %! a string id of the resource module, %X %x %u %d a 32-bit number, %s a wide
// text (null: one blank, not counted), %c a 16-bit character; any other character after %
// stands for itself. The last character of the buffer always receives the terminator; the
// needed count (with the terminator) is stored when asked for, and then counting goes on past
// a full buffer. Answers the characters written; a buffer of 0 characters gets nothing.
int FormatDriverMessage(HMODULE resources, WCHAR* buffer, DWORD bufferChars, DWORD* needed, const WCHAR* format,
                        ...);
int FormatDriverMessageV(HMODULE resources, WCHAR* buffer, DWORD bufferChars, DWORD* needed, const WCHAR* format,
                         va_list arguments);

}  // namespace lumo::ui
