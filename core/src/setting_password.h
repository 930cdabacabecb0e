// The account password of the PrinterData: protected at rest, clear to get and set by id.
#pragma once

#include <cstddef>

#include "win32/base.h"

namespace lumo::core::detail {

// The clear password held in a field, in a buffer of the calling thread that stays valid
// until the next call; a field stored in clear by an older version is read as it is.
// Null when the field cannot be read (no terminator, or a protected form that fails).
const WCHAR* RevealPasswordField(const BYTE* field, std::size_t capacityBytes);

// Stores chars characters of text into the field in protected form (an empty text as an
// empty field). False when the text cannot be protected into the field; the field is then
// left as it was.
bool ConcealPasswordField(BYTE* field, std::size_t capacityBytes, const WCHAR* text, LONG chars);

// True when the field holds a password in clear (an older block); such a field is
// protected before the block is used, so that the clear text is never written back.
bool IsPasswordFieldClear(const BYTE* field, std::size_t capacityBytes);

}  // namespace lumo::core::detail
