// The printers' resident fonts and the characters each really has: a font substituted for a
// TrueType font prints a run only when it has every character of it.
#pragma once

#include "win32/base.h"

namespace lumo::render::fonts {

inline constexpr int kResidentFontCount = 40;
inline constexpr DWORD kMissingBitmapBytes = 8192;

struct ResidentFont {
  DWORD flag;     // 1; 0 marks the last entry
  char name[18];  // PCL font name, space-padded to 16 characters
  WORD firstCode;
  WORD lastCode;
  BYTE missing[kMissingBitmapBytes];  // bit (7 - code % 8) of byte code / 8: the font lacks the code
  BYTE reserved[2];
};

// The whole table, built on first use.
const ResidentFont* ResidentFontTable();
// The entry of a name (byte compare, up to and including the entry marked last), or null.
const ResidentFont* FindResidentFont(const char* name);
bool ResidentFontLacks(const ResidentFont& font, WORD code);

}  // namespace lumo::render::fonts
