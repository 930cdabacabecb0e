// Escapes on printer device contexts: ExtEscape, which tells the printer's interface library
// before the driver answers, and the older Escape for the escapes it can map.
#include "engine/engine_host.h"
#include "gdi/gdi_dc.h"
#include "win32/ddi.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

using namespace lumo::platform::detail;

namespace {

// What the older call hands on: the output size of each escape it knows.
struct EscapeForm {
  int escape;
  int outputSize;
};
constexpr EscapeForm kEscapeForms[] = {
    {QUERYESCSUPPORT, 0},
    {SETCOPYCOUNT, static_cast<int>(sizeof(int))},
};

}  // namespace

LUMO_API int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  auto dc = FindPrinterDc(hdc);
  if (dc == nullptr) return -1;
  if (cjInput < 0 || cjOutput < 0 || (cjInput > 0 && lpInData == nullptr) ||
      (cjOutput > 0 && lpOutData == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  PrinterDevice& printer = *dc->printer;
  if (printer.documentEvent != nullptr) {
    DOCEVENT_ESCAPE event{iEscape, cjInput, const_cast<char*>(lpInData)};
    printer.documentEvent(printer.printer, dc->handle, DOCUMENTEVENT_ESCAPE, sizeof event, &event,
                          static_cast<ULONG>(cjOutput), lpOutData);
  }
  // The interface library may have reset or ended the device in between.
  if (printer.device == nullptr) return 0;
  auto escape = printer.device->driver->Get<PFN_DrvEscape>(INDEX_DrvEscape);
  if (escape == nullptr) return 0;
  const ULONG result =
      escape(printer.device->SurfaceObject(), static_cast<ULONG>(iEscape), static_cast<ULONG>(cjInput),
             const_cast<char*>(lpInData), static_cast<ULONG>(cjOutput), lpOutData);
  return static_cast<int>(result);
}

LUMO_API int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut) {
  if (FindPrinterDc(hdc) == nullptr) return -1;
  for (const EscapeForm& form : kEscapeForms) {
    if (form.escape != iEscape) continue;
    // Without an output buffer the escape still runs; it only has nowhere to answer.
    const int outputSize = pvOut != nullptr ? form.outputSize : 0;
    return ExtEscape(hdc, iEscape, cjIn, pvIn, outputSize, static_cast<LPSTR>(pvOut));
  }
  SetLastError(ERROR_NOT_SUPPORTED);
  return 0;
}
