// Text on a printer device context: the driver's DrvTextOut with the engine's font and string
// objects, the engine's own EngTextOut (glyph images painted as a fill through EngFillPath, so
// bitmap and device surfaces alike), and the FONTOBJ, STROBJ and XFORMOBJ services.
#include "engine/eng_text.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "engine/eng_font_objects.h"
#include "engine/surfaces.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {

namespace {

// Draws text runs and answers a driver's questions about the font, string and transform objects it
// was given. EngineTextOut builds those objects for one call, offers them to the driver, and
// passes the same ones to EngTextOut when the driver does not draw. EngTextOut turns glyph images
// and extra rectangles into a single path and fills it. The exported services first resolve their
// public pointer through Checked, which sets the last error and gives null for an unrecognised
// object, so each caller has to test the result.
template <typename Object, typename Public>
Object* Checked(Public* object) {
  Object* checked = Object::From(object);
  if (checked == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
  return checked;
}

// Appends one closed figure of three lines, the closing flag supplying the left edge. An empty or
// inverted rectangle adds nothing.
void AddTextRect(raster::Path& path, const RECTL& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  raster::Figure figure;
  figure.start = {raster::ToFix(r.left), raster::ToFix(r.top)};
  for (raster::PointFix p : {raster::PointFix{raster::ToFix(r.right), raster::ToFix(r.top)},
                             raster::PointFix{raster::ToFix(r.right), raster::ToFix(r.bottom)},
                             raster::PointFix{raster::ToFix(r.left), raster::ToFix(r.bottom)}}) {
    raster::Segment segment;
    segment.p[0] = p;
    figure.segments.push_back(segment);
  }
  figure.closed = true;
  path.figures.push_back(std::move(figure));
}

// The ink of a glyph image at its position as rectangles, one per run of set pixels.
void AddGlyph(raster::Path& path, const GLYPHBITS& bits, POINTL at) {
  // Image rows are padded to whole bytes, so a glyph 10 pixels wide uses 2 bytes per row.
  const LONG stride = (bits.sizlBitmap.cx + 7) / 8;
  for (LONG row = 0; row < bits.sizlBitmap.cy; ++row) {
    const BYTE* line = bits.aj + row * stride;
    LONG col = 0;
    while (col < bits.sizlBitmap.cx) {
      if ((line[col / 8] & (0x80 >> (col % 8))) == 0) {
        ++col;
        continue;
      }
      // A row byte of 0x70 has columns 1 to 3 set: start is 1, col stops at 4, and the rectangle
      // spans x + 1 to x + 4 with its right edge exclusive.
      const LONG start = col;
      while (col < bits.sizlBitmap.cx && (line[col / 8] & (0x80 >> (col % 8))) != 0) ++col;
      const LONG x = at.x + bits.ptlOrigin.x, y = at.y + bits.ptlOrigin.y + row;
      AddTextRect(path, {x + start, y, x + col, y + 1});
    }
  }
}

}  // namespace

// Returns false when there is no surface or when neither the driver nor the engine could draw. The
// objects built here live on the stack, so a driver must not keep their addresses after its call.
bool EngineTextOut(EngineDevice& device, const TextRun& run, const RECTL* opaque, const EngineDrawing& drawing) {
  SURFOBJ* surface = device.SurfaceObject();
  if (surface == nullptr) return false;
  const RECTL bounds{0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
  std::optional<ClipObject> clip;
  if (drawing.clip != nullptr) {
    clip.emplace(*drawing.clip, bounds);
  } else {
    clip.emplace(bounds);
  }
  const SIZE dpi{static_cast<LONG>(device.gdiInfo.ulLogPixelsX), static_cast<LONG>(device.gdiInfo.ulLogPixelsY)};
  FontObject font(run.font, dpi);
  auto glyphMode = device.driver->Get<PFN_DrvGetGlyphMode>(INDEX_DrvGetGlyphMode);
  ULONG mode = glyphMode != nullptr ? glyphMode(device.pdev, &font) : FO_GLYPHBITS;
  // Anything but a request for paths becomes glyph images, as does a driver without
  // DrvGetGlyphMode.
  if (mode != FO_PATHOBJ) mode = FO_GLYPHBITS;
  StrObject string(run, font, mode);
  auto realize = device.driver->Get<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush);
  raster::Brush fore, back;
  fore.color = drawing.paint.textColor;
  back.color = drawing.paint.backColor;
  // Both brushes outlast the two drawing attempts, so a form realised during the driver's call can
  // serve the engine's fallback too.
  BrushObject foreBrush(fore, drawing.paint, surface, realize);
  BrushObject backBrush(back, drawing.paint, surface, realize);
  // The drawing calls take non-const pointers, so they get copies of the extras, the opaque
  // rectangle and the origin, and the caller's data stays unchanged.
  std::vector<RECTL> extras = run.extras;
  if (!extras.empty()) extras.push_back({0, 0, 0, 0});  // the list ends with an all-zero rectangle
  std::optional<RECTL> opaqueRect;
  if (opaque != nullptr) opaqueRect = *opaque;
  POINTL origin = drawing.brushOrigin;
  const MIX mix = MixOf(drawing.paint);
  bool done = false;
  PFN_DrvTextOut textOut = nullptr;
  // Exporting DrvTextOut is not enough: the surface must also have been associated with
  // HOOK_TEXTOUT.
  if ((SurfaceHooks(device.surface) & HOOK_TEXTOUT) != 0) textOut = device.driver->Get<PFN_DrvTextOut>(INDEX_DrvTextOut);
  if (textOut != nullptr) {
    done = textOut(surface, &string, &font, &*clip, extras.empty() ? nullptr : extras.data(),
                   opaqueRect ? &*opaqueRect : nullptr, &foreBrush, &backBrush, &origin, mix) != FALSE;
  }
  // Reached when the call is not hooked and also when the driver returned FALSE.
  if (!done) {
    done = EngTextOut(surface, &string, &font, &*clip, extras.empty() ? nullptr : extras.data(),
                      opaqueRect ? &*opaqueRect : nullptr, &foreBrush, &backBrush, &origin, mix) != FALSE;
  }
  // This has to come after both attempts and before font goes out of scope, because the driver
  // releases what it hung on pvConsumer.
  auto destroy = device.driver->Get<PFN_DrvDestroyFont>(INDEX_DrvDestroyFont);
  if (destroy != nullptr && font.pvConsumer != nullptr) destroy(&font);
  return done;
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;
namespace raster = lumo::platform::raster;

LUMO_API BOOL WINAPI EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  StrObject* string = Checked<StrObject>(pstro);
  FontObject* font = Checked<FontObject>(pfo);
  if (pso == nullptr || string == nullptr || font == nullptr || pboFore == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The foreground mix is copied into the background byte, so 0x0B0D becomes 0x0D0D and hatch gaps
  // are combined the same way as the lines.
  const MIX fill = (mix & 0xFF) | ((mix & 0xFF) << 8);
  // The background goes down before the ink, otherwise it would cover the text. A null rectangle
  // or brush skips it.
  if (prclOpaque != nullptr && pboOpaque != nullptr) {
    raster::Path box;
    AddTextRect(box, *prclOpaque);
    PathObject path(std::move(box));
    if (!EngFillPath(pso, &path, pco, pboOpaque, pptlOrg, fill, FP_WINDINGMODE)) return FALSE;
  }
  raster::Path ink;
  // A driver that declined the call may have left the enumeration part way through, so it is
  // rewound before reading.
  string->Start();
  ULONG count = 0;
  GLYPHPOS* batch = nullptr;
  bool more = true;
  while (more) {
    more = string->Next(&count, &batch);
    for (ULONG i = 0; i < count; ++i) {
      // Images are requested whatever mode the string was built with, since the ink is made from
      // pixels. One missing glyph fails the call before any ink is painted, though the opaque
      // rectangle is already down.
      GLYPHDATA* data = font->Glyph(batch[i].hg, FO_GLYPHBITS);
      if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      AddGlyph(ink, *data->gdf.pgb, batch[i].ptl);
    }
  }
  // The list ends at the first rectangle whose four fields are all zero. Extras join the ink and
  // so take the foreground brush.
  for (RECTL* r = prclExtra; r != nullptr && (r->left | r->top | r->right | r->bottom) != 0; ++r) AddTextRect(ink, *r);
  string->Start();
  // Text without ink, such as a run of spaces, counts as success.
  if (ink.figures.empty()) return TRUE;
  PathObject path(std::move(ink));
  // All rectangles run in the same direction, so winding mode fills their union: where glyphs and
  // extras overlap, a pixel is mixed once, which matters for inverting mixes.
  return EngFillPath(pso, &path, pco, pboFore, pptlOrg, fill, FP_WINDINGMODE);
}

// ---- Font objects ----

LUMO_API ULONG WINAPI FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  FontObject* font = Checked<FontObject>(pfo);
  if (font == nullptr) return 0;
  if (cGlyph == 0 || phg == nullptr || ppvGlyph == nullptr || (iMode != FO_GLYPHBITS && iMode != FO_PATHOBJ)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Only the first handle is read, and the return value is 1 whatever larger cGlyph was passed.
  GLYPHDATA* data = font->Glyph(*phg, iMode);
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  *ppvGlyph = data;
  return 1;
}

LUMO_API IFIMETRICS* WINAPI FONTOBJ_pifi(FONTOBJ* pfo) {
  FontObject* font = Checked<FontObject>(pfo);
  return font == nullptr ? nullptr : font->Metrics();
}

LUMO_API XFORMOBJ* WINAPI FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
  FontObject* font = Checked<FontObject>(pfo);
  return font == nullptr ? nullptr : font->Transform();
}

LUMO_API PVOID WINAPI FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) {
  // Cleared first, so the early returns leave a size of 0 beside the null pointer.
  if (pcjFile != nullptr) *pcjFile = 0;
  FontObject* font = Checked<FontObject>(pfo);
  if (font == nullptr) return nullptr;
  const auto& file = font->font().file();
  if (file == nullptr || (font->flFontType & FO_TYPE_TRUETYPE) == 0) return nullptr;
  if (pcjFile != nullptr) *pcjFile = static_cast<ULONG>(file->size());
  // This points into the font's own file data and is not a copy, so the driver must neither write
  // to it nor free it.
  return const_cast<std::uint8_t*>(file->data());
}

LUMO_API ULONG WINAPI FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg) {
  FontObject* font = Checked<FontObject>(pfo);
  if (font == nullptr) return 0;
  const ULONG count = font->font().GlyphCount();
  if (phg != nullptr) {
    // Glyph handles are the indices 0 to count - 1. A null phg asks for the count alone, which
    // lets a driver size its array first.
    for (ULONG i = 0; i < count; ++i) phg[i] = i;
  }
  return count;
}

LUMO_API void WINAPI FONTOBJ_vGetInfo(FONTOBJ* pfo, ULONG cjSize, FONTINFO* pfi) {
  FontObject* font = Checked<FontObject>(pfo);
  if (font == nullptr || pfi == nullptr || cjSize < sizeof(FONTINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  *pfi = FONTINFO{};
  pfi->cjThis = sizeof(FONTINFO);
  pfi->flCaps = FO_OUTLINE_CAPABLE;
  pfi->cGlyphsSupported = font->font().GlyphCount();
  // The largest image: an em square widened for slant and emboldening.
  const ULONG side = static_cast<ULONG>(font->font().realization().emPixels) * 2 + 2;
  // Each size is the header plus padded rows: an em of 50 gives side 102, so 13 * 102 = 1326 bytes
  // at 1 bpp, 51 * 102 = 5202 at 4 bpp and 10404 at 8 bpp.
  pfi->cjMaxGlyph1 = static_cast<ULONG>(offsetof(GLYPHBITS, aj)) + (side + 7) / 8 * side;
  pfi->cjMaxGlyph4 = static_cast<ULONG>(offsetof(GLYPHBITS, aj)) + (side + 1) / 2 * side;
  pfi->cjMaxGlyph8 = static_cast<ULONG>(offsetof(GLYPHBITS, aj)) + side * side;
  pfi->cjMaxGlyph32 = static_cast<ULONG>(offsetof(GLYPHBITS, aj)) + side * side * 4;
}

LUMO_API FD_GLYPHSET* WINAPI FONTOBJ_pfdg(FONTOBJ* pfo) {
  FontObject* font = Checked<FontObject>(pfo);
  return font == nullptr ? nullptr : font->GlyphSet();
}

// ---- String objects ----

LUMO_API void WINAPI STROBJ_vEnumStart(STROBJ* pstro) {
  StrObject* string = Checked<StrObject>(pstro);
  if (string != nullptr) string->Start();
}

LUMO_API BOOL WINAPI STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  // The outputs are reset before any check, so a failed call reads as an empty batch.
  if (pc != nullptr) *pc = 0;
  if (ppgpos != nullptr) *ppgpos = nullptr;
  StrObject* string = Checked<StrObject>(pstro);
  if (string == nullptr || pc == nullptr || ppgpos == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return string->Next(pc, ppgpos) ? TRUE : FALSE;
}

LUMO_API DWORD WINAPI STROBJ_dwGetCodePage(STROBJ* pstro) {
  if (Checked<StrObject>(pstro) == nullptr) return 0;
  // The string object only has to be valid; the answer is the active code page and does not depend
  // on the text.
  return GetACP();
}

// ---- Transforms ----

LUMO_API BOOL WINAPI XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) {
  XformObject* xform = Checked<XformObject>(pxo);
  if (xform == nullptr) return FALSE;
  if (pvIn == nullptr || pvOut == nullptr || iMode > XF_INV_FXTOL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const XFORML& m = xform->transform();
  const double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
  const bool inverse = iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL;
  // Only the inverse divides by the determinant, so a transform that flattens everything to a line
  // still works forwards.
  if (inverse && det == 0.0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (ULONG i = 0; i < cPoints; ++i) {
    double x, y;
    if (iMode == XF_INV_FXTOL) {
      // The point is copied out before its result is written, so pvIn and pvOut may be the same
      // array. Coordinates are 28.4 fixed point: 24 means 1.5.
      const POINTFIX p = static_cast<POINTFIX*>(pvIn)[i];
      x = p.x / 16.0;
      y = p.y / 16.0;
    } else {
      const POINTL p = static_cast<POINTL*>(pvIn)[i];
      x = p.x;
      y = p.y;
    }
    double ox, oy;
    if (inverse) {
      // Undoes the offset first, then the matrix. With eM11 = 2, eM22 = 4, eDx = 10 and the rest
      // 0, the point (14, 8) gives tx = 4, det = 8 and the result (2, 2).
      const double tx = x - m.eDx, ty = y - m.eDy;
      ox = (tx * m.eM22 - ty * m.eM21) / det;
      oy = (ty * m.eM11 - tx * m.eM12) / det;
    } else {
      ox = x * m.eM11 + y * m.eM21 + m.eDx;
      oy = x * m.eM12 + y * m.eM22 + m.eDy;
    }
    if (iMode == XF_LTOFX) {
      // Scaling by 16 before rounding keeps the fraction: 1.53 becomes 24.48 and is stored as 24,
      // or 1.5.
      static_cast<POINTFIX*>(pvOut)[i] = {static_cast<FIX>(std::lround(ox * 16.0)), static_cast<FIX>(std::lround(oy * 16.0))};
    } else {
      static_cast<POINTL*>(pvOut)[i] = {static_cast<LONG>(std::lround(ox)), static_cast<LONG>(std::lround(oy))};
    }
  }
  return TRUE;
}
