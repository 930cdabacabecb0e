// A stand-in for the common property sheet host: it answers every call with a marker, so a test
// can tell which file of that name was loaded.
#include "win32/base.h"

using SheetFunction = LONG (*)(void* sheetInfo, LPARAM lParam);

extern "C" LUMO_API LONG CommonPropertySheetUIW(HWND /*owner*/, SheetFunction /*sheet*/, LPARAM /*lParam*/,
                                                DWORD* result) {
  if (result != nullptr) *result = 77;
  return 1;
}
