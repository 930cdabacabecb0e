// Bitmaps as PNG files, so that tests and people can look at what was drawn.
#include "gdi/gdi_kinds.h"
#include "win32/kernel.h"
#include "win32/testing.h"

using namespace lumo::platform::detail;

LUMO_API BOOL WINAPI LumoSaveBitmapPng(HBITMAP bitmap, const char* hostPath) {
  auto object = Find<GdiBitmap>(bitmap, {OBJ_BITMAP});
  if (object == nullptr) return FALSE;
  if (hostPath == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string error;
  if (!lumo::platform::raster::WritePng(object->bits, hostPath, &error)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}
