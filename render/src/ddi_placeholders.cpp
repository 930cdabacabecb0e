// The DDI functions of the blit, text and font stages as the engine sees them until
// those stages are built: each checks its device as every entry does, then answers as a driver
// that draws nothing and offers no device font.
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

// Stands in until the raster blit stage is built.
BOOL WINAPI DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                      ROP4 rop4) {
  (void)psoSrc, (void)psoMask, (void)pco, (void)pxlo, (void)pptlSrc, (void)pptlMask, (void)pbo, (void)pptlBrush,
      (void)rop4;
  return DrawNothing(psoTrg, prclTrg != nullptr);
}

// Stands in until the raster blit stage is built.
BOOL WINAPI DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                          POINTL* pptlMask, ULONG iMode) {
  (void)psoSrc, (void)psoMask, (void)pco, (void)pxlo, (void)pca, (void)pptlHTOrg, (void)pptlMask, (void)iMode;
  return DrawNothing(psoDest, prclDest != nullptr && prclSrc != nullptr);
}

// Stands in until the raster blit stage is built. The engine reads the device surface back
// through this call when it simulates a masked ROP: nothing was drawn, so the page is white.
BOOL WINAPI DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                        POINTL* pptlSrc) {
  (void)pco, (void)pxlo, (void)pptlSrc;
  const bool fromDevice = psoSrc != nullptr && psoSrc->iType != STYPE_BITMAP;
  if (!fromDevice) return DrawNothing(psoDest, prclDest != nullptr);
  if (CheckedPdev(psoSrc) == nullptr) return FALSE;
  if (psoDest == nullptr || prclDest == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return EngEraseSurface(psoDest, prclDest, 0xFFFFFF);
}

// Stands in until the raster blit stage is built.
BOOL WINAPI DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                             COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                             POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
  (void)psoSrc, (void)psoMask, (void)pco, (void)pxlo, (void)pca, (void)pptlHTOrg, (void)prclSrc, (void)pptlMask,
      (void)iMode, (void)pbo, (void)rop4;
  return DrawNothing(psoDest, prclDest != nullptr);
}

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

// Stands in until the text stage is built: glyphs come as bitmaps.
ULONG WINAPI DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo) {
  (void)pfo;
  lumo::render::DdiPdev(dhpdev);  // a damaged device is reported, the mode answered all the same
  return FO_GLYPHBITS;
}

}  // extern "C"
