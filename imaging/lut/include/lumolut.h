// lumolut: in-place conversion of 24-bit pixels through a 17x17x17 colour grid.
#pragma once

#include "win32/base.h"

// One colour replaced exactly instead of interpolated.
struct DlutSpecialColor {
  BYTE source[3];       // pixel bytes 0, 1, 2 to match
  BYTE replacement[3];  // bytes 0, 1, 2 written on a match
  BYTE reserved;
  BYTE flags;  // bit 0, 1 or 2: the entry applies to type 0, 1 or 2
};
static_assert(sizeof(DlutSpecialColor) == 8);
static_assert(offsetof(DlutSpecialColor, source) == 0);
static_assert(offsetof(DlutSpecialColor, replacement) == 3);
static_assert(offsetof(DlutSpecialColor, reserved) == 6);
static_assert(offsetof(DlutSpecialColor, flags) == 7);

// Grid geometry: byte 2 of a pixel selects the outermost index, byte 0 the innermost.
inline constexpr int kDlutGridPoints = 17;
inline constexpr int kDlutGridWords = kDlutGridPoints * kDlutGridPoints * kDlutGridPoints * 3;
inline constexpr int kDlutGridBytes = kDlutGridWords * 2;  // 29,478
static_assert(kDlutGridBytes == 29478);

// Converts `count` pixels in place; `grid` holds kDlutGridWords values (output byte x 16),
// `curve` is 256 bytes or null, `type` 0, 1 or 2 (2 also converts black). Returns `count`.
LUMO_API DWORD WINAPI DLUTFunc(BYTE* pixels, DWORD count, const WORD* grid, WORD specialCount,
                               const DlutSpecialColor* specials, const BYTE* curve, WORD type);
// The same results computed with MMX.
LUMO_API DWORD WINAPI DLUTFuncMMX(BYTE* pixels, DWORD count, const WORD* grid, WORD specialCount,
                                  const DlutSpecialColor* specials, const BYTE* curve, WORD type);
// 1 when the processor's ID flag can be toggled.
LUMO_API BOOL WINAPI IsSupportCPUID(void);
// 1 when CPUID is supported and reports MMX.
LUMO_API BOOL WINAPI IsSupportMMX(void);
