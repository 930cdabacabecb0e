// What the test driver's DrvRealizeBrush stores for a brush: the arguments the engine gave it.
#pragma once

#include "win32/ddi.h"

inline constexpr int kTestBrushRows = 8;
inline constexpr int kTestBrushRowBytes = 8;
inline constexpr int kTestBrushEntries = 4;

struct TestRealizedBrush {
  ULONG hatch;
  SURFOBJ* target;
  LONG width;
  LONG height;
  ULONG format;
  LONG stride;
  bool hasMask;
  BYTE rows[kTestBrushRows][kTestBrushRowBytes];  // the first bytes of the first rows, top first
  BYTE maskRows[kTestBrushRows];                  // the first byte of each mask row
  FLONG xlateFlags;
  ULONG entries;
  ULONG table[kTestBrushEntries];       // pulXlate
  ULONG translated[kTestBrushEntries];  // XLATEOBJ_iXlate of 0, 1 ...
};
