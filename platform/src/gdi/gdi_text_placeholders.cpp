// Fonts and text on the application side until the font catalogue is built: every call fails
// with ERROR_NOT_SUPPORTED, so callers see a clean failure rather than a wrong answer.
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace {

template <typename T>
T NotYet(T failure) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return failure;
}

}  // namespace

LUMO_API HFONT WINAPI CreateFontIndirectW(const LOGFONTW*) { return NotYet<HFONT>(nullptr); }
LUMO_API HFONT WINAPI CreateFontW(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                                  LPCWSTR) {
  return NotYet<HFONT>(nullptr);
}
LUMO_API int WINAPI EnumFontFamiliesW(HDC, LPCWSTR, FONTENUMPROCW, LPARAM) { return NotYet(0); }
LUMO_API int WINAPI EnumFontFamiliesExW(HDC, LPLOGFONTW, FONTENUMPROCW, LPARAM, DWORD) { return NotYet(0); }
LUMO_API BOOL WINAPI TextOutW(HDC, int, int, LPCWSTR, int) { return NotYet(FALSE); }
LUMO_API BOOL WINAPI ExtTextOutW(HDC, int, int, UINT, const RECT*, LPCWSTR, UINT, const INT*) {
  return NotYet(FALSE);
}
LUMO_API BOOL WINAPI GetTextExtentPoint32W(HDC, LPCWSTR, int, LPSIZE) { return NotYet(FALSE); }
LUMO_API BOOL WINAPI GetTextMetricsW(HDC, LPTEXTMETRICW) { return NotYet(FALSE); }
LUMO_API BOOL WINAPI GetCharWidth32W(HDC, UINT, UINT, LPINT) { return NotYet(FALSE); }
LUMO_API int WINAPI GetTextFaceW(HDC, int, LPWSTR) { return NotYet(0); }
LUMO_API DWORD WINAPI GetGlyphIndicesW(HDC, LPCWSTR, int, LPWORD, DWORD) { return NotYet<DWORD>(GDI_ERROR); }
LUMO_API DWORD WINAPI GetFontData(HDC, DWORD, DWORD, PVOID, DWORD) { return NotYet<DWORD>(GDI_ERROR); }
LUMO_API UINT WINAPI SetTextAlign(HDC, UINT) { return NotYet<UINT>(GDI_ERROR); }
LUMO_API UINT WINAPI GetTextAlign(HDC) { return NotYet<UINT>(GDI_ERROR); }
