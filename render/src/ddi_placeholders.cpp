// The DDI functions of the blit and escape stages as the engine sees them until those stages are
// built: each checks its device as every entry does, then answers as a driver that draws nothing
// and supports no escape.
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

}  // namespace
}  // namespace lumo::render

using lumo::render::CheckedPdev;
using lumo::render::DrawNothing;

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

// Stands in until the escape stage is built: QUERYESCSUPPORT (answered without a device, as
// applications ask it before anything else) says no escape is supported; others are refused.
ULONG WINAPI DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  (void)cjIn, (void)pvIn, (void)cjOut, (void)pvOut;
  if (pso == nullptr) return 0;
  if (iEsc == QUERYESCSUPPORT) return 0;
  CheckedPdev(pso);
  return 0;
}

}  // extern "C"
