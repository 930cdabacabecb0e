// Text conversions, the decimal parser of numeric edits and the colour profile header test.
#pragma once

#include "win32/base.h"

namespace lumo::ui {

// The byte length of `text` in `codePage` (0: the ANSI code page). With a buffer of `size`
// bytes the text is converted and terminated inside it, whole characters only. 0 for a
// negative size or a positive size without buffer.
int ConvertWideToMultiByte(UINT codePage, const WCHAR* text, char* buffer, int size);
// Converts into `size` bytes (0 or less: the text's length + 1) with the ANSI code page and
// terminates at the last byte.
void CopyWideToAnsi(char* buffer, const WCHAR* text, int size);
// 1 and the value for an optional sign and 1-10 decimal digits within 32 bits, else 0.
int ParseInt32Text(const char* text, LONG* value);
// 0 for a usable colour profile, else a negative reason (see the definition).
int CheckIccProfileHeader(const WCHAR* path);

}  // namespace lumo::ui
