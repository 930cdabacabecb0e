// Device-independent bitmaps drawn to and read from device contexts and bitmaps.
#include "gdi/gdi_dc.h"
#include "win32/kernel.h"

namespace {

int NotYet() {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return 0;
}

}  // namespace

LUMO_API int WINAPI StretchDIBits(HDC, int, int, int, int, int, int, int, int, const void*, const BITMAPINFO*, UINT,
                                  DWORD) {
  return NotYet();
}

LUMO_API int WINAPI SetDIBitsToDevice(HDC, int, int, DWORD, DWORD, int, int, UINT, UINT, const void*,
                                      const BITMAPINFO*, UINT) {
  return NotYet();
}

LUMO_API int WINAPI GetDIBits(HDC, HBITMAP, UINT, UINT, LPVOID, BITMAPINFO*, UINT) { return NotYet(); }

LUMO_API HBITMAP WINAPI CreateDIBitmap(HDC, const BITMAPINFOHEADER*, DWORD, const void*, const BITMAPINFO*, UINT) {
  NotYet();
  return nullptr;
}

LUMO_API int WINAPI SetDIBits(HDC, HBITMAP, UINT, UINT, const void*, const BITMAPINFO*, UINT) { return NotYet(); }
