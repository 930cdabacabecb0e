// The engine's font and string services until realised fonts exist: no FONTOBJ or STROBJ is
// ever handed out yet, so each call answers its failure value.
#include "win32/ddi.h"
#include "win32/kernel.h"

namespace {

template <typename T>
T NotYet(T failure) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return failure;
}

}  // namespace

LUMO_API ULONG WINAPI FONTOBJ_cGetGlyphs(FONTOBJ*, ULONG, ULONG, HGLYPH*, PVOID*) { return NotYet<ULONG>(0); }
LUMO_API IFIMETRICS* WINAPI FONTOBJ_pifi(FONTOBJ*) { return NotYet<IFIMETRICS*>(nullptr); }
LUMO_API XFORMOBJ* WINAPI FONTOBJ_pxoGetXform(FONTOBJ*) { return NotYet<XFORMOBJ*>(nullptr); }
LUMO_API PVOID WINAPI FONTOBJ_pvTrueTypeFontFile(FONTOBJ*, ULONG* pcjFile) {
  if (pcjFile != nullptr) *pcjFile = 0;
  return NotYet<PVOID>(nullptr);
}
LUMO_API ULONG WINAPI FONTOBJ_cGetAllGlyphHandles(FONTOBJ*, HGLYPH*) { return NotYet<ULONG>(0); }
LUMO_API void WINAPI FONTOBJ_vGetInfo(FONTOBJ*, ULONG, FONTINFO*) { SetLastError(ERROR_NOT_SUPPORTED); }
LUMO_API FD_GLYPHSET* WINAPI FONTOBJ_pfdg(FONTOBJ*) { return NotYet<FD_GLYPHSET*>(nullptr); }
LUMO_API void WINAPI STROBJ_vEnumStart(STROBJ*) { SetLastError(ERROR_NOT_SUPPORTED); }
LUMO_API BOOL WINAPI STROBJ_bEnum(STROBJ*, ULONG* pc, PGLYPHPOS* ppgpos) {
  if (pc != nullptr) *pc = 0;
  if (ppgpos != nullptr) *ppgpos = nullptr;
  return NotYet(FALSE);
}
LUMO_API DWORD WINAPI STROBJ_dwGetCodePage(STROBJ*) { return NotYet<DWORD>(0); }
LUMO_API BOOL WINAPI XFORMOBJ_bApplyXform(XFORMOBJ*, ULONG, ULONG, PVOID, PVOID) { return NotYet(FALSE); }
LUMO_API BOOL WINAPI EngTextOut(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                                POINTL*, MIX) {
  return NotYet(FALSE);
}
