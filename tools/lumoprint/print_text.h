// Text helpers of the main job: UTF-8 <-> UTF-16 and the readable text of a Win32 error code.
#pragma once

#include <string>

#include "win32/base.h"

namespace lumo::print {

std::string ToUtf8(const std::u16string& text);
// Empty for empty text and for text that is not valid UTF-8 (see IsUtf8).
std::u16string FromUtf8(const std::string& text);
bool IsUtf8(const std::string& text);

// Text from the command line made safe to print: control characters and bytes that are not
// UTF-8 are shown as escapes (\n, \x1b ...), so that a refused argument cannot move the cursor
// or rewrite the terminal.
std::string Printable(const std::string& text);

// "<description> (error N)", for every code the platform sets.
std::string ErrorText(DWORD code);

}  // namespace lumo::print
