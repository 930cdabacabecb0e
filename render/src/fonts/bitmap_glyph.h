// Bitmap characters of a bitmap soft font, from the glyph bits GDI renders, with the growth that
// simulates bold on systems before version 5.1.
#pragma once

#include <vector>

#include "win32/ddi.h"

namespace lumo::render::fonts {

struct BoldGrowth {
  int left;
  int up;
  int right;
  int down;
  bool Any() const { return left != 0 || up != 0 || right != 0 || down != 0; }
};

// The growth for a char size (pixels) at a resolution (setting 20; 0 counts as 72); none on a
// system of version 5.1 or later.
BoldGrowth ComputeBoldGrowth(float charSize, DWORD xResolution, bool systemBefore51);

// Whether the running system is older than version 5.1.
bool SystemBefore51();

// The PCL XL bitmap character (format 0, class 0) of a glyph's bits, emboldened by `growth`;
// false when the glyph is too large for the character's 16-bit fields.
bool BuildBitmapChar(const GLYPHBITS& bits, BoldGrowth growth, std::vector<BYTE>* character);

}  // namespace lumo::render::fonts
