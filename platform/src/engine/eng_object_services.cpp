// The engine's object services a driver calls on the objects of a drawing call: BRUSHOBJ,
// CLIPOBJ, PATHOBJ, XLATEOBJ and XFORMOBJ, and EngDeletePath. An object the engine did not make
// is refused with ERROR_INVALID_PARAMETER and the service's failure answer.
#include "engine/eng_objects.h"
#include "win32/kernel.h"

using namespace lumo::platform::detail;

namespace {

template <typename Object, typename Public>
Object* Checked(Public* object) {
  Object* checked = Object::From(object);
  if (checked == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
  return checked;
}

}  // namespace

// ---- Brushes ----

LUMO_API PVOID WINAPI BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  BrushObject* brush = Checked<BrushObject>(pbo);
  return brush == nullptr ? nullptr : BrushRealization::Allocate(*brush, cj);
}

LUMO_API PVOID WINAPI BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  BrushObject* brush = Checked<BrushObject>(pbo);
  return brush == nullptr ? nullptr : BrushRealization::Get(*brush);
}

// The brush's colour as a COLORREF; 0xFFFFFFFF for hatch and pattern brushes.
LUMO_API ULONG WINAPI BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) {
  BrushObject* brush = Checked<BrushObject>(pbo);
  if (brush == nullptr || brush->iSolidColor == 0xFFFFFFFF) return 0xFFFFFFFF;
  return brush->brush().color & 0x00FFFFFF;
}

// ---- Clipping ----

LUMO_API ULONG WINAPI CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit) {
  (void)bAll;  // the region is already limited to the surface: whole and relevant part agree
  ClipObject* clip = Checked<ClipObject>(pco);
  if (clip == nullptr) return DDI_ERROR;
  if (iType != CT_RECTANGLES || iDirection > CD_ANY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return DDI_ERROR;
  }
  return ClipEnumeration::Start(*clip, iDirection, cLimit);
}

LUMO_API BOOL WINAPI CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  ClipObject* clip = Checked<ClipObject>(pco);
  if (clip == nullptr) return FALSE;
  if (pul == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ClipEnumeration::Next(*clip, cj, pul);
}

LUMO_API PATHOBJ* WINAPI CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
  ClipObject* clip = Checked<ClipObject>(pco);
  if (clip == nullptr) return nullptr;
  PATHOBJ* path = ClipEnumeration::AsPath(*clip);
  if (path == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return path;
}

// ---- Paths ----

LUMO_API void WINAPI PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  if (PathObject* path = Checked<PathObject>(ppo)) PathEnumeration::Start(*path);
}

LUMO_API BOOL WINAPI PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  PathObject* path = Checked<PathObject>(ppo);
  if (path == nullptr) return FALSE;
  if (ppd == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return PathEnumeration::Next(*path, ppd);
}

LUMO_API void WINAPI PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
  if (prectfx == nullptr) return;
  PathObject* path = Checked<PathObject>(ppo);
  *prectfx = path == nullptr ? RECTFX{0, 0, 0, 0} : PathEnumeration::Bounds(*path);
}

// Only paths the engine made for the driver (CLIPOBJ_ppoGetPath) are the driver's to delete.
LUMO_API BOOL WINAPI EngDeletePath(PATHOBJ* ppo) {
  if (PathEnumeration::Delete(ppo)) return TRUE;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// ---- Colour translation and transforms ----

// Without a translation a colour stays as it is.
LUMO_API ULONG WINAPI XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  if (pxlo == nullptr) return iColor;
  XlateObject* xlate = Checked<XlateObject>(pxlo);
  return xlate == nullptr ? DDI_ERROR : xlate->Translate(iColor);
}

LUMO_API ULONG WINAPI XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
  XlateObject* xlate = Checked<XlateObject>(pxlo);
  return xlate == nullptr ? 0 : xlate->Palette(iPal, cPal, pPal);
}

LUMO_API PULONG WINAPI XLATEOBJ_piVector(XLATEOBJ* pxlo) {
  XlateObject* xlate = Checked<XlateObject>(pxlo);
  if (xlate == nullptr) return nullptr;
  return (xlate->flXlate & XO_TABLE) != 0 ? xlate->pulXlate : nullptr;
}

LUMO_API ULONG WINAPI XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  XformObject* xform = Checked<XformObject>(pxo);
  if (xform == nullptr) return DDI_ERROR;
  if (pxform != nullptr) *pxform = xform->transform();
  return xform->Complexity();
}
