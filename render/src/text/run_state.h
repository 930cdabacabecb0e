// The state of one glyph run: its font mode and the character attributes, font name, size and
// symbol set it is written with.
#pragma once

#include "fonts/soft_font_registry.h"
#include "win32/ddi.h"

namespace lumo::render::text {

enum FontMode : BYTE {
  kDeviceFontMode = 0,   // a printer-resident font named by the model
  kOutlineFontMode = 1,  // a downloaded TrueType outline font
  kBitmapFontMode = 2,   // a downloaded bitmap font
};

// The face part of a font name is cut at this many bytes; the suffixes of bitmap mode add at
// most 30 more, which kSoftFontNameBytes holds with the terminator.
inline constexpr DWORD kFaceNameBytes = 94;
static_assert(kFaceNameBytes + 30 < kSoftFontNameBytes);

struct RunCharState {
  WORD charAngle;  // whole degrees 0..359
  float charScaleX;
  float charScaleY;
  float charShearX;
  float charShearY;  // always 0
  float charBoldValue;
  BYTE subMode;      // 1: vertical substitution
  BYTE writingMode;  // 1: vertical
  char fontName[kSoftFontNameBytes];
  float charSize;  // the em height in device pixels
  WORD symbolSet;
};

// Angle, scale and shear of a run from the font's transform (device y grows downward).
void ComputeCharTransform(float m11, float m12, float m21, float m22, RunCharState* state);

// The ANSI face part of a name: at most kFaceNameBytes bytes, NUL-terminated in `face`.
void FaceNameBytes(const WCHAR* faceName, char (&face)[kFaceNameBytes + 1]);

// The soft font's name and symbol set for modes 1 and 2 (bitmap mode then sets the angle to 0 and
// the x scale to 1: size, angle and x scale are in the name). fsSelection is the IFIMETRICS's,
// flFontType the FONTOBJ's.
void BuildSoftFontName(FontMode mode, const char* face, USHORT fsSelection, FLONG flFontType, RunCharState* state);

}  // namespace lumo::render::text
