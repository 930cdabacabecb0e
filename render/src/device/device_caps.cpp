// What the device tells the engine about itself: GDIINFO (page size, resolution, halftoning)
// and DEVINFO (drawing capabilities, default fonts, palette).
#include <algorithm>
#include <cstring>

#include "lumo/core/model_db.h"
#include "lumo/core/tracked_memory.h"
#include "device/pdev_access.h"
#include "win32/kernel.h"

namespace lumo::render {
namespace {

// The device's colour description in the engine's fixed units.
constexpr COLORINFO kDeviceColors = {
    {6380, 3350, 0}, {2345, 6075, 0}, {1410, 932, 0}, {2000, 2450, 0}, {5210, 2100, 0}, {4750, 5100, 0},
    {3127, 3290, 0}, 12500,           12500,          12500,          585,             120,
    0,               0,               0,              10000,
};

inline constexpr ULONG kGdiInfoVersion = 0x400;
inline constexpr FLONG kTextCaps = 0x19F7;

// A face name into a LOGFONT, always terminated within the field.
void SetFace(LOGFONTW* font, const WCHAR* face) {
  std::fill(std::begin(font->lfFaceName), std::end(font->lfFaceName), WCHAR{0});
  for (std::size_t i = 0; i + 1 < LF_FACESIZE && face != nullptr && face[i] != 0; ++i) font->lfFaceName[i] = face[i];
}

bool ReadPrinterDword(HANDLE printer, const char16_t* name, DWORD* value) {
  std::u16string valueName = name;
  DWORD type = 0;
  DWORD needed = 0;
  DWORD data = 0;
  if (GetPrinterDataW(printer, valueName.data(), &type, reinterpret_cast<LPBYTE>(&data), sizeof data, &needed) !=
          ERROR_SUCCESS ||
      needed != sizeof data) {
    return false;
  }
  *value = data;
  return true;
}

// The default font the printer's own data may name instead of the model's: all four values
// must be readable, in this order.
bool ReadPrinterDefaultFont(HANDLE printer, BYTE* charSet, BYTE* pitchAndFamily, WCHAR face[LF_FACESIZE]) {
  DWORD charSetValue = 0;
  DWORD pitchValue = 0;
  DWORD point = 0;
  if (!ReadPrinterDword(printer, u"DefaultFontCharSet", &charSetValue)) return false;
  if (!ReadPrinterDword(printer, u"DefaultFontPitchAndFamily", &pitchValue)) return false;
  std::u16string faceValue = u"DefaultFontFaceName";
  WCHAR stored[LF_FACESIZE] = {};
  DWORD type = 0;
  DWORD needed = 0;
  if (GetPrinterDataW(printer, faceValue.data(), &type, reinterpret_cast<LPBYTE>(stored), sizeof stored, &needed) !=
      ERROR_SUCCESS) {
    return false;
  }
  if (!ReadPrinterDword(printer, u"DefaultFontPoint", &point)) return false;
  // A stored name of 32 characters or more carries no terminator inside the field.
  stored[LF_FACESIZE - 1] = 0;
  std::memcpy(face, stored, sizeof stored);
  *charSet = static_cast<BYTE>(charSetValue);
  *pitchAndFamily = static_cast<BYTE>(pitchValue);
  return true;
}

void FillDefaultFonts(RenderPdev* pdev, DEVINFO* info, DWORD resolution) {
  LOGFONTW base{};
  // A 10-point font at the device resolution.
  base.lfHeight = -static_cast<LONG>((10 * resolution + 36) / 72);
  base.lfWeight = FW_NORMAL;
  base.lfOutPrecision = 3;
  base.lfClipPrecision = 2;
  base.lfQuality = 1;

  LOGFONTW font = base;
  WCHAR* face = nullptr;
  if (core::GetModelString(pdev->modelMain, pdev->modelLinked, 4500, &face) == core::kModelDbOk && face != nullptr) {
    SetFace(&font, face);
  } else {
    SetFace(&font, u"Arial");
  }
  core::FreeGlobalIfSet(face);
  WORD number = 0;
  font.lfCharSet = core::GetModelNumber(pdev->modelMain, pdev->modelLinked, 4501, &number) == core::kModelDbOk
                       ? static_cast<BYTE>(number)
                       : 128;
  font.lfPitchAndFamily = core::GetModelNumber(pdev->modelMain, pdev->modelLinked, 4502, &number) == core::kModelDbOk
                              ? static_cast<BYTE>(number)
                              : 0x22;
  BYTE charSet = 0;
  BYTE pitch = 0;
  WCHAR printerFace[LF_FACESIZE] = {};
  if (ReadPrinterDefaultFont(pdev->printer, &charSet, &pitch, printerFace)) {
    font.lfCharSet = charSet;
    font.lfPitchAndFamily = pitch;
    SetFace(&font, printerFace);
  }
  info->lfDefaultFont = font;

  info->lfAnsiVarFont = base;
  info->lfAnsiVarFont.lfCharSet = 0;
  info->lfAnsiVarFont.lfPitchAndFamily = 0x22;
  SetFace(&info->lfAnsiVarFont, u"Arial");
  info->lfAnsiFixFont = base;
  info->lfAnsiFixFont.lfCharSet = 0;
  info->lfAnsiFixFont.lfPitchAndFamily = 0x31;
  SetFace(&info->lfAnsiFixFont, u"Courier New");
}

}  // namespace

ULONG HalftonePatternSize(DWORD xResolution, DWORD yResolution, BOOL reduce) {
  const DWORD r = std::min(xResolution, yResolution);
  ULONG code = 5;
  if (r >= 2400) {
    code = 15;
  } else if (r >= 1800) {
    code = 13;
  } else if (r >= 1200) {
    code = 11;
  } else if (r >= 900) {
    code = 9;
  } else if (r >= 400) {
    code = 7;
  } else if (r < 180) {
    code = 3;
  }
  return reduce ? code - 2 : code;
}

void FillGdiInfo(RenderPdev* pdev, ULONG capsSize, GDIINFO* gdiInfo) {
  if (gdiInfo == nullptr) return;
  const DWORD r = GetPdevSetting(pdev, 20);
  const DWORD scale = GetPdevSetting(pdev, 11);
  const PrintableArea area = GetPrintableArea(pdev);
  const DWORD width = area.right - area.left;
  const DWORD height = area.top - area.bottom;
  const PaperRecord& paper = pdev->documentPaper;

  GDIINFO info{};
  info.ulVersion = kGdiInfoVersion;
  info.ulTechnology = DT_RASPRINTER;
  // Negative sizes are micrometres; the scale makes the logical page larger or smaller.
  const auto micrometres = [scale](DWORD units) {
    const ULONGLONG value = scale == 0 ? 0 : ULONGLONG{UnitsToMicrons(units)} * 100 / scale;
    return static_cast<ULONG>(-static_cast<LONG>(std::min<ULONGLONG>(value, 0x7FFFFFFF)));
  };
  info.ulHorzSize = micrometres(width);
  info.ulVertSize = micrometres(height);
  info.ulHorzRes = UnitsToDots(width, r);
  info.ulVertRes = UnitsToDots(height, r);
  info.cBitsPixel = GetPdevSetting(pdev, 513) != 0 ? 1 : 24;
  info.cPlanes = 1;
  info.ulNumColors = 16;
  info.flRaster = 0;
  info.ulLogPixelsX = pdev->logicalDpi;
  info.ulLogPixelsY = pdev->logicalDpi;
  info.flTextCaps = kTextCaps;
  info.ulAspectX = r;
  info.ulAspectY = r;
  info.ulAspectXY = static_cast<ULONG>(ULONGLONG{r} * 1414 / 1000);
  info.xStyleStep = 1;
  info.yStyleStep = 1;
  info.denStyleStep = static_cast<LONG>(r / 25);
  info.ptlPhysOffset.x = static_cast<LONG>(UnitsToDots(area.left, r));
  info.ptlPhysOffset.y = static_cast<LONG>(UnitsToDots(paper.paperLength - area.top, r));
  info.szlPhysSize.cx = static_cast<LONG>(UnitsToDots(paper.paperWidth, r));
  info.szlPhysSize.cy = static_cast<LONG>(UnitsToDots(paper.paperLength, r));
  info.ciDevice = kDeviceColors;
  info.ulDevicePelsDPI = 0;
  info.ulPrimaryOrder = PRIMARY_ORDER_ABC;
  info.ulHTPatternSize = HalftonePatternSize(r, r, FALSE);
  const bool colour = GetPdevSetting(pdev, 15) == 2 && GetPdevSetting(pdev, 275) != 1;
  info.ulHTOutputFormat = colour ? HT_FORMAT_4BPP : HT_FORMAT_1BPP;
  info.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  // Our record is longer than the 32-bit engine's 304 bytes (pointer-sized fields): the caller's
  // size, up to our own, decides.
  std::memcpy(gdiInfo, &info, std::min<std::size_t>(capsSize, sizeof info));
}

bool FillDevInfo(RenderPdev* pdev, ULONG devInfoSize, DEVINFO* devInfo) {
  if (devInfo == nullptr) return false;
  DEVINFO info{};
  info.flGraphicsCaps = GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL |
                        GCAPS_HALFTONE | GCAPS_OPAQUERECT;
  if (GetPdevSetting(pdev, 1028) == 0 || GetPdevSetting(pdev, 413) == 1) info.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  FillDefaultFonts(pdev, &info, GetPdevSetting(pdev, 20));
  info.iDitherFormat = BMF_24BPP;
  if (pdev->palette != nullptr) {
    EngDeletePalette(pdev->palette);
    pdev->palette = nullptr;
  }
  pdev->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  if (pdev->palette == nullptr) return false;
  info.hpalDefault = pdev->palette;
  // As for GDIINFO: up to the caller's size, never more than our 312-byte record.
  std::memcpy(devInfo, &info, std::min<std::size_t>(devInfoSize, sizeof info));
  return true;
}

}  // namespace lumo::render
