// Text helpers of the main job: UTF-8 <-> UTF-16 and the readable text of a Win32 error code.
#pragma once

#include <string>

#include "win32/base.h"

namespace lumo::print {

std::string ToUtf8(const std::u16string& text);
std::u16string FromUtf8(const std::string& text);

// "<description> (error N)"; the number alone for a code without a description.
std::string ErrorText(DWORD code);

}  // namespace lumo::print
