// The font of a glyph run: a printer-resident font reached through substitution, or a soft font
// downloaded as TrueType outlines or as bitmaps.
#pragma once

#include "text/run_state.h"

namespace lumo::render {
struct RenderPdev;
}

namespace lumo::render::text {

inline constexpr int kNoDeviceFont = -1;

namespace text_ids {
inline constexpr WORD kTrueTypeOption = 17;    // dmTTOption; 3 substitutes device fonts
inline constexpr WORD kResolution = 20;
inline constexpr WORD kTrueTypeMode = 329;     // 1: substitute through the substitution table
inline constexpr WORD kBitmapSoftFonts = 337;  // 1: every soft font as bitmaps
inline constexpr WORD kHpCompatible = 448;
inline constexpr WORD kVerticalAsBitmaps = 482;
}  // namespace text_ids

inline constexpr BYTE kSymbolCharset = 2;
inline constexpr BYTE kShiftJisCharsetText = 128;

// 0 with the mode and device font index (kNoDeviceFont for none), or -1.
int ChooseFontMode(RenderPdev* pdev, FONTOBJ* font, const STROBJ* str, FontMode* mode, int* deviceIndex);

// The device font that the substitution table pairs with the font: 0 with the index or
// kNoDeviceFont, -1 when the font cannot be examined or the table cannot be had.
int SubstituteDeviceFont(RenderPdev* pdev, FONTOBJ* font, int* deviceIndex);
// The same for the font's metrics and type flags.
int SubstituteForMetrics(RenderPdev* pdev, const IFIMETRICS& metrics, FLONG flFontType, int* deviceIndex);

// The codes of a substituted run as the device font takes them, and whether the resident font
// has every one of them (else the mode turns to 1, a download). 0, or -1 when the device font
// is not in the resident table.
int CheckResidentCoverage(RenderPdev* pdev, DWORD count, FontMode* mode, WORD* codes, int deviceIndex);

}  // namespace lumo::render::text
