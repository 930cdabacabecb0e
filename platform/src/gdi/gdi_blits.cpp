// Application blits: BitBlt, StretchBlt and MaskBlt between device contexts, with the stretch mode.
#include "gdi/gdi_dc.h"
#include "win32/kernel.h"

namespace {

BOOL NotYet() {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

}  // namespace

LUMO_API BOOL WINAPI BitBlt(HDC, int, int, int, int, HDC, int, int, DWORD) { return NotYet(); }

LUMO_API BOOL WINAPI StretchBlt(HDC, int, int, int, int, HDC, int, int, int, int, DWORD) { return NotYet(); }

LUMO_API int WINAPI SetStretchBltMode(HDC, int) { return NotYet(); }

LUMO_API int WINAPI GetStretchBltMode(HDC) { return NotYet(); }

LUMO_API BOOL WINAPI MaskBlt(HDC, int, int, int, int, HDC, int, int, HBITMAP, int, int, DWORD) { return NotYet(); }
