// The DDI functions of the text, font and escape stages as the engine sees them until
// those stages are built: each checks its device as every entry does, then answers as a driver
// that draws nothing, offers no device font and supports no escape.
#include <cstring>

#include "device/ddi_functions.h"
#include "sink/output_sink.h"
#include "device/render_pdev.h"
#include "win32/kernel.h"

namespace lumo::render {
namespace {

// The device behind a drawing call, or null with ERROR_INVALID_PARAMETER (a null surface too).
RenderPdev* CheckedPdev(SURFOBJ* pso) {
  if (pso == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return DdiDevice(pso);
}

// A drawing call that draws nothing: TRUE on a sound device whose output has not failed, given
// the arguments the call cannot do without (ERROR_INVALID_PARAMETER otherwise).
BOOL DrawNothing(SURFOBJ* pso, bool argumentsGiven = true) {
  RenderPdev* pdev = CheckedPdev(pso);
  if (pdev == nullptr) return FALSE;
  if (!argumentsGiven) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return PdevWriteFailed(pdev) ? FALSE : TRUE;
}

// The font queries: a damaged device is refused, and on a sound one no device font is
// offered, so every face is out of range; both answer ERROR_INVALID_PARAMETER.
void NoFontFace(DHPDEV dhpdev) {
  (void)dhpdev;
  SetLastError(ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace lumo::render

using lumo::render::CheckedPdev;
using lumo::render::DrawNothing;
using lumo::render::NoFontFace;

extern "C" {

// Stands in until the text stage is built.
BOOL WINAPI DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                       RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  (void)pstro, (void)pfo, (void)pco, (void)prclExtra, (void)prclOpaque, (void)pboFore, (void)pboOpaque,
      (void)pptlOrg, (void)mix;
  return DrawNothing(pso);
}

// Stands in until the device font stage is built: no device font is offered to GDI.
PIFIMETRICS WINAPI DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid) {
  (void)iFile, (void)iFace;
  if (pid != nullptr) *pid = 0;
  NoFontFace(dhpdev);
  return nullptr;
}

// Stands in until the device font stage is built.
PVOID WINAPI DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
  (void)iFile, (void)iFace, (void)iMode;
  if (pid != nullptr) *pid = 0;
  NoFontFace(dhpdev);
  return nullptr;
}

// Stands in until the device font stage is built: FD_ERROR.
LONG WINAPI DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                             ULONG cjSize) {
  (void)pfo, (void)iMode, (void)hg, (void)pgd, (void)pv, (void)cjSize;
  NoFontFace(dhpdev);
  return -1;
}

// Stands in until the device font stage is built.
BOOL WINAPI DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                                  ULONG cGlyphs) {
  (void)pfo, (void)iMode, (void)phg, (void)pvWidths, (void)cGlyphs;
  NoFontFace(dhpdev);
  return FALSE;
}

// Stands in until the escape stage is built: QUERYESCSUPPORT (answered without a device, as
// applications ask it before anything else) says no escape is supported; others are refused.
ULONG WINAPI DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  (void)cjIn, (void)pvIn, (void)cjOut, (void)pvOut;
  if (pso == nullptr) return 0;
  if (iEsc == QUERYESCSUPPORT) return 0;
  CheckedPdev(pso);
  return 0;
}

// Stands in until the text stage is built: glyphs come as bitmaps.
ULONG WINAPI DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo) {
  (void)pfo;
  lumo::render::DdiPdev(dhpdev);  // a damaged device is reported, the mode answered all the same
  return FO_GLYPHBITS;
}

}  // extern "C"
