// The DDI function of the escape stage as the engine sees it until that stage is built: it checks
// its device as every entry does, then answers as a driver that supports no escape.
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
