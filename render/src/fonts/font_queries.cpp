// The GDI font queries for device fonts. No device font is offered to GDI (text reaches the
// printer's fonts through substitution), so every face a query names lies outside the offered
// range and the queries fail as the interface asks: ERROR_INVALID_PARAMETER and the failure value.
#include "fonts/font_queries.h"

#include <cstdlib>

#include "device/render_pdev.h"
#include "fonts/device_font_tables.h"
#include "win32/ddi.h"
#include "win32/kernel.h"

namespace lumo::render {
namespace {

constexpr LONG kFontDataError = -1;  // FD_ERROR

// The device of a query whose face lies among the offered fonts, or null with
// ERROR_INVALID_PARAMETER.
RenderPdev* OfferedFace(DHPDEV dhpdev, ULONG face) {
  RenderPdev* pdev = DdiPdev(dhpdev);
  if (pdev == nullptr) return nullptr;
  const DeviceFontTables* tables = DeviceFonts(pdev);
  const DWORD offered = tables != nullptr ? tables->offeredCount : 0;
  if (face == 0 || face > offered) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return pdev;
}

// No offered font carries metrics: a face that passed the range check still has nothing to give.
template <typename T>
T NothingOffered(T failure) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return failure;
}

}  // namespace

LONG IntVectorLength(LONG x, LONG y) {
  const long long ax = std::llabs(x);
  const long long ay = std::llabs(y);
  if (ax == 0) return static_cast<LONG>(ay);
  if (ay == 0) return static_cast<LONG>(ax);
  long long r = ax > ay ? ax : ay;
  const long long shorter = ax > ay ? ay : ax;
  const long long target = shorter * shorter;
  long long sum = 0;
  while (sum < target) {
    sum += 2 * r + 1;
    ++r;
  }
  return static_cast<LONG>(r);
}

}  // namespace lumo::render

using lumo::render::NothingOffered;
using lumo::render::OfferedFace;

extern "C" {

PIFIMETRICS WINAPI DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid) {
  (void)iFile;
  if (pid != nullptr) *pid = 0;
  if (OfferedFace(dhpdev, iFace) == nullptr) return nullptr;
  return NothingOffered<PIFIMETRICS>(nullptr);
}

PVOID WINAPI DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
  (void)iFile, (void)iMode;
  if (pid != nullptr) *pid = 0;
  if (OfferedFace(dhpdev, iFace) == nullptr) return nullptr;
  return NothingOffered<PVOID>(nullptr);
}

LONG WINAPI DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                             ULONG cjSize) {
  (void)iMode, (void)hg, (void)pgd, (void)pv, (void)cjSize;
  if (OfferedFace(dhpdev, pfo != nullptr ? pfo->iFace : 0) == nullptr) return lumo::render::kFontDataError;
  return NothingOffered<LONG>(lumo::render::kFontDataError);
}

BOOL WINAPI DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                                  ULONG cGlyphs) {
  (void)phg, (void)pvWidths;
  if (OfferedFace(dhpdev, pfo != nullptr ? pfo->iFace : 0) == nullptr) return FALSE;
  if (iMode > 1) return NothingOffered<BOOL>(FALSE);
  if (cGlyphs == 0) return TRUE;
  return NothingOffered<BOOL>(FALSE);
}

}  // extern "C"
