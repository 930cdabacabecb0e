// Choosing a run's font mode: substitution through the font substitution table, and the resident
// font's coverage of the run's characters.
#include "text/font_mode.h"

#include "device/pdev_access.h"
#include "device/render_pdev.h"
#include "fonts/device_font_tables.h"
#include "fonts/resident_fonts.h"
#include "lumo/core/spooler_data.h"

namespace lumo::render::text {
namespace {

constexpr WORD kSubstituteOption = 3;
constexpr WORD kSubstituteByTable = 1;
constexpr WCHAR kNoBreakSpace = 0x00A0;
constexpr WCHAR kSymbolFirst = 0xF000;
constexpr WCHAR kSymbolLast = 0xF0FF;

bool IsTrueType(const FONTOBJ* font) { return (font->flFontType & FO_TYPE_TRUETYPE) != 0; }

// The family name of the font's metrics, or null.
const WCHAR* FamilyName(const IFIMETRICS* ifi) {
  if (ifi->dpwszFamilyName <= 0 || static_cast<ULONG>(ifi->dpwszFamilyName) >= ifi->cjThis) return nullptr;
  return reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
}

bool SameWide(const WCHAR* a, const WCHAR* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// The index of the name record that the table pairs with the family and whose charset is the
// font's: 2 with the index, 1 when there is none, 5 when the table cannot be had.
int MatchSubstituteDeviceFont(RenderPdev* pdev, const IFIMETRICS* ifi, const WCHAR* family, int* deviceIndex) {
  const DeviceFontTables* tables = DeviceFonts(pdev);
  if (tables == nullptr || tables->count == 0 || family == nullptr || family[0] == 0) return 1;
  WCHAR*& table = pdev->deviceFonts.fontSubstitution;
  if (table == nullptr) table = core::LoadFontSubstitutionTable(pdev->printer, 0);
  if (table == nullptr) return 5;
  const WCHAR* substitute = core::FindSubstituteFont(table, family);
  if (substitute == nullptr) return 1;
  for (WORD i = 0; i < tables->count; ++i) {
    const DeviceFontNameRecord& record = tables->records[i];
    if (record.faceName[0] != 0 && SameWide(record.faceName, substitute) && record.charset == ifi->jWinCharSet) {
      *deviceIndex = i;
      return 2;
    }
  }
  return 1;
}

}  // namespace

int SubstituteDeviceFont(RenderPdev* pdev, FONTOBJ* font, int* deviceIndex) {
  *deviceIndex = kNoDeviceFont;
  const IFIMETRICS* ifi = FONTOBJ_pifi(font);
  if (ifi == nullptr) return -1;
  return SubstituteForMetrics(pdev, *ifi, font->flFontType, deviceIndex);
}

int SubstituteForMetrics(RenderPdev* pdev, const IFIMETRICS& metrics, FLONG flFontType, int* deviceIndex) {
  *deviceIndex = kNoDeviceFont;
  const IFIMETRICS* ifi = &metrics;
  const DeviceFontTables* tables = DeviceFonts(pdev);
  if (tables == nullptr || tables->count == 0 || (flFontType & FO_TYPE_TRUETYPE) == 0) return 0;
  // Substitution asked for without the table's way of substituting names no device font: the
  // font is downloaded rather than the text lost.
  if (GetPdevSettingWord(pdev, text_ids::kTrueTypeMode) != kSubstituteByTable) return 0;
  switch (MatchSubstituteDeviceFont(pdev, ifi, FamilyName(ifi), deviceIndex)) {
    case 1: *deviceIndex = kNoDeviceFont; return 0;
    case 2: return 0;
    default: *deviceIndex = kNoDeviceFont; return -1;
  }
}

int ChooseFontMode(RenderPdev* pdev, FONTOBJ* font, const STROBJ* str, FontMode* mode, int* deviceIndex) {
  *mode = kOutlineFontMode;
  *deviceIndex = kNoDeviceFont;
  const bool bitmapsAlways = GetPdevSettingWord(pdev, text_ids::kBitmapSoftFonts) == 1;
  const FontMode softMode = bitmapsAlways || !IsTrueType(font) ? kBitmapFontMode : kOutlineFontMode;
  if ((str->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0) {
    *mode = softMode;
    return 0;
  }
  if ((font->flFontType & FO_TYPE_DEVICE) != 0) {
    const DeviceFontTables* tables = DeviceFonts(pdev);
    const DWORD offered = tables != nullptr ? tables->offeredCount : 0;
    if (font->iFace >= 1 && font->iFace <= offered) {
      *mode = kDeviceFontMode;
      *deviceIndex = static_cast<int>(font->iFace - 1);
    }
    return 0;
  }
  if (GetPdevSettingWord(pdev, text_ids::kTrueTypeOption) == kSubstituteOption) {
    if (SubstituteDeviceFont(pdev, font, deviceIndex) != 0) return -1;
    if (*deviceIndex != kNoDeviceFont) {
      *mode = kDeviceFontMode;
      return 0;
    }
  }
  *mode = softMode;
  return 0;
}

int CheckResidentCoverage(RenderPdev* pdev, DWORD count, FontMode* mode, WORD* codes, int deviceIndex) {
  const DeviceFontTables* tables = DeviceFonts(pdev);
  if (tables == nullptr || deviceIndex < 0 || deviceIndex >= tables->count) return -1;
  const DeviceFontNameRecord& record = tables->records[deviceIndex];
  if (record.charset == kShiftJisCharsetText) {
    for (DWORD i = 0; i < count; ++i)
      if (codes[i] == kNoBreakSpace) codes[i] = 0x0020;
  } else if (record.charset == kSymbolCharset) {
    for (DWORD i = 0; i < count; ++i)
      if (codes[i] >= kSymbolFirst && codes[i] <= kSymbolLast) codes[i] = static_cast<WORD>(codes[i] & 0xFF);
  }
  if (record.coverage == 0) return 0;
  const fonts::ResidentFont* resident = fonts::FindResidentFont(record.pclName);
  if (resident == nullptr) return -1;
  for (DWORD i = 0; i < count; ++i) {
    const bool outside = record.charset != kShiftJisCharsetText &&
                         (codes[i] < resident->firstCode || codes[i] > resident->lastCode);
    if (outside || fonts::ResidentFontLacks(*resident, codes[i])) {
      *mode = kOutlineFontMode;
      return 0;
    }
  }
  return 0;
}

}  // namespace lumo::render::text
