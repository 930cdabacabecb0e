// The drawing calls of the test driver: each is logged with what the engine handed over (the
// path in 28.4 device units, the clip's complexity and rectangles, the brush, the line
// attributes and the mix) and answers TRUE, or FALSE with nothing drawn while ROOT/testdriver.punt
// exists, so that tests can watch the engine take the call back and draw it through DrvCopyBits.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "test_driver_log.h"
#include "win32/ddi.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace testdriver {
namespace {

bool Punting() { return std::filesystem::exists(std::string(LumoGetRoot()) + "/testdriver.punt"); }

std::string Hex(ULONG value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string Point(const POINTFIX& p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

// "M(x,y) L(x,y)... B(x,y)... Z" per subpath, in 28.4 units.
std::string PathText(PATHOBJ* ppo) {
  if (ppo == nullptr) return "none";
  std::string text;
  PATHOBJ_vEnumStart(ppo);
  PATHDATA data{};
  BOOL more = TRUE;
  while (more) {
    more = PATHOBJ_bEnum(ppo, &data);
    ULONG i = 0;
    if (data.flags & PD_BEGINSUBPATH) {
      if (!text.empty()) text += ' ';
      if (data.count > 0) text += "M" + Point(data.pptfx[0]);
      i = 1;
    }
    for (; i < data.count; ++i) text += ((data.flags & PD_BEZIERS) ? " B" : " L") + Point(data.pptfx[i]);
    if ((data.flags & PD_ENDSUBPATH) && (data.flags & PD_CLOSEFIGURE)) text += " Z";
    if (data.count == 0) break;
  }
  if (ppo->fl & PO_ELLIPSE) text += " ellipse";
  return text;
}

std::string ClipText(CLIPOBJ* pco) {
  if (pco == nullptr) return "clip=none";
  std::string text = "clip=" + std::to_string(pco->iDComplexity) + " bounds=" + std::to_string(pco->rclBounds.left) +
                     "," + std::to_string(pco->rclBounds.top) + "," + std::to_string(pco->rclBounds.right) + "," +
                     std::to_string(pco->rclBounds.bottom);
  if (pco->iDComplexity != DC_COMPLEX) return text;
  CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
  struct {
    ULONG c;
    RECTL rects[8];
  } batch{};
  BOOL more = TRUE;
  text += " rects=";
  while (more) {
    more = CLIPOBJ_bEnum(pco, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    for (ULONG i = 0; i < batch.c && i < 8; ++i) {
      const RECTL& r = batch.rects[i];
      text += "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
              std::to_string(r.bottom) + "]";
    }
  }
  return text;
}

std::string BrushText(const char* name, BRUSHOBJ* pbo) {
  if (pbo == nullptr) return std::string(name) + "=none";
  if (pbo->iSolidColor != 0xFFFFFFFF) return std::string(name) + "=" + Hex(pbo->iSolidColor);
  // A pattern: realised through DrvRealizeBrush, which logs what it received.
  void* realized = BRUSHOBJ_pvGetRbrush(pbo);
  return std::string(name) + (realized != nullptr ? "=realized" : "=unrealized");
}

std::string LineText(LINEATTRS* la) {
  if (la == nullptr) return "line=none";
  std::string text = "line=" + Hex(la->fl) + " join=" + std::to_string(la->iJoin) + " cap=" + std::to_string(la->iEndCap);
  if (la->fl & LA_GEOMETRIC) {
    char width[32];
    std::snprintf(width, sizeof width, "%g", static_cast<double>(la->elWidth.e));
    text += std::string(" width=") + width;
  } else {
    text += " width=" + std::to_string(la->elWidth.l);
  }
  text += " styles=" + std::to_string(la->cstyle);
  return text;
}

std::string XformText(XFORMOBJ* pxo) {
  if (pxo == nullptr) return "xform=none";
  XFORML xform{};
  XFORMOBJ_iGetXform(pxo, &xform);
  char text[96];
  std::snprintf(text, sizeof text, "xform=%g,%g", static_cast<double>(xform.eM11), static_cast<double>(xform.eM22));
  return text;
}

std::string RectText(const RECTL* r) {
  if (r == nullptr) return "none";
  return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
         std::to_string(r->bottom);
}

// The stored value of a bitmap surface's pixel, read as the driver would.
ULONG StoredPixel(SURFOBJ* pso, LONG x, LONG y) {
  const auto* row = static_cast<const BYTE*>(pso->pvScan0) + static_cast<std::ptrdiff_t>(y) * pso->lDelta;
  switch (pso->iBitmapFormat) {
    case BMF_1BPP: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case BMF_4BPP: return (x & 1) ? row[x >> 1] & 0x0Fu : row[x >> 1] >> 4;
    case BMF_8BPP: return row[x];
    case BMF_16BPP: return row[2 * x] | (static_cast<ULONG>(row[2 * x + 1]) << 8);
    case BMF_24BPP: return row[3 * x] | (static_cast<ULONG>(row[3 * x + 1]) << 8) | (static_cast<ULONG>(row[3 * x + 2]) << 16);
    case BMF_32BPP: {
      ULONG v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
    default: return 0;
  }
}

// A source surface and its translation: size, format, row order, and the device colour of the
// pixel at the source origin through XLATEOBJ_iXlate (the table too, for indexed sources).
std::string SourceText(SURFOBJ* pso, XLATEOBJ* pxlo, LONG x, LONG y) {
  if (pso == nullptr) return "source=none";
  std::string text = "source=" + std::to_string(pso->sizlBitmap.cx) + "x" + std::to_string(pso->sizlBitmap.cy) +
                     " format=" + std::to_string(pso->iBitmapFormat) + " type=" + std::to_string(pso->iType) +
                     ((pso->fjBitmap & BMF_TOPDOWN) ? " topdown" : " bottomup") + " from=" + std::to_string(x) + "," +
                     std::to_string(y);
  if (pxlo == nullptr) return text + " xlate=none";
  text += " xlate=" + Hex(pxlo->flXlate) + " types=" + std::to_string(pxlo->iSrcType) + "," +
          std::to_string(pxlo->iDstType);
  if ((pxlo->flXlate & XO_TABLE) && XLATEOBJ_piVector(pxlo) != nullptr) {
    text += " table=";
    for (ULONG i = 0; i < pxlo->cEntries && i < 4; ++i) text += (i ? "," : "") + Hex(pxlo->pulXlate[i]);
  }
  if (pso->pvScan0 != nullptr && x >= 0 && y >= 0 && x < pso->sizlBitmap.cx && y < pso->sizlBitmap.cy) {
    text += " first=" + Hex(XLATEOBJ_iXlate(pxlo, StoredPixel(pso, x, y)));
  }
  return text;
}

std::string MaskText(SURFOBJ* pso, POINTL* origin) {
  if (pso == nullptr) return "";
  return " mask=" + std::to_string(pso->sizlBitmap.cx) + "x" + std::to_string(pso->sizlBitmap.cy) + " format=" +
         std::to_string(pso->iBitmapFormat) + " at=" + (origin != nullptr ? std::to_string(origin->x) + "," +
                                                                                std::to_string(origin->y)
                                                                          : std::string("none"));
}

}  // namespace
}  // namespace testdriver

using namespace testdriver;

LUMO_API BOOL WINAPI DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                   POINTL*, LINEATTRS* plineattrs, MIX mix) {
  if (pso == nullptr) return FALSE;
  Log("StrokePath " + PathText(ppo) + " | " + ClipText(pco) + " " + BrushText("pen", pbo) + " " +
      LineText(plineattrs) + " " + XformText(pxo) + " mix=" + Hex(mix));
  return !Punting();
}

LUMO_API BOOL WINAPI DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                 MIX mix, FLONG flOptions) {
  if (pso == nullptr) return FALSE;
  std::string origin = pptlBrushOrg != nullptr
                           ? " org=" + std::to_string(pptlBrushOrg->x) + "," + std::to_string(pptlBrushOrg->y)
                           : "";
  Log("FillPath " + PathText(ppo) + " | " + ClipText(pco) + " " + BrushText("brush", pbo) + origin +
      " mix=" + Hex(mix) + " mode=" + std::to_string(flOptions));
  return !Punting();
}

LUMO_API BOOL WINAPI DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                          BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL*,
                                          MIX mixFill, FLONG flOptions) {
  if (pso == nullptr) return FALSE;
  Log("StrokeAndFillPath " + PathText(ppo) + " | " + ClipText(pco) + " " + BrushText("pen", pboStroke) + " " +
      BrushText("brush", pboFill) + " " + LineText(plineattrs) + " " + XformText(pxo) + " mix=" + Hex(mixFill) +
      " mode=" + std::to_string(flOptions));
  return !Punting();
}

LUMO_API BOOL WINAPI DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL*, ROP4 rop4) {
  if (psoTrg == nullptr || prclTrg == nullptr) return FALSE;
  std::string source;
  if (psoSrc != nullptr) {
    const POINTL from = pptlSrc != nullptr ? *pptlSrc : POINTL{-1, -1};
    source = " " + SourceText(psoSrc, pxlo, from.x, from.y);
  }
  Log("BitBlt rect=" + RectText(prclTrg) + source + MaskText(psoMask, pptlMask) + " | " + ClipText(pco) + " " +
      BrushText("brush", pbo) + " rop=" + Hex(rop4));
  return !Punting();
}

LUMO_API BOOL WINAPI DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                   XLATEOBJ* pxlo, COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc,
                                   POINTL* pptlMask, ULONG iMode) {
  if (psoDest == nullptr || psoSrc == nullptr || prclDest == nullptr || prclSrc == nullptr) return FALSE;
  Log("StretchBlt dest=" + RectText(prclDest) + " src=" + RectText(prclSrc) + " " +
      SourceText(psoSrc, pxlo, prclSrc->left, prclSrc->top) + MaskText(psoMask, pptlMask) + " mode=" +
      std::to_string(iMode) + " | " + ClipText(pco));
  return !Punting();
}

LUMO_API BOOL WINAPI DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                      XLATEOBJ* pxlo, COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc,
                                      POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4) {
  if (psoDest == nullptr || psoSrc == nullptr || prclDest == nullptr || prclSrc == nullptr) return FALSE;
  Log("StretchBltROP dest=" + RectText(prclDest) + " src=" + RectText(prclSrc) + " " +
      SourceText(psoSrc, pxlo, prclSrc->left, prclSrc->top) + MaskText(psoMask, pptlMask) + " mode=" +
      std::to_string(iMode) + " | " + ClipText(pco) + " " + BrushText("brush", pbo) + " rop=" + Hex(rop4));
  return !Punting();
}

// Keeps the pattern's size, depth and the hatch index; the driver's block is what
// BRUSHOBJ_pvGetRbrush answers afterwards.
LUMO_API BOOL WINAPI DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                                     XLATEOBJ* pxlo, ULONG iHatch) {
  if (pbo == nullptr || psoTarget == nullptr) return FALSE;
  std::string text = "RealizeBrush hatch=" + std::to_string(iHatch);
  if (psoPattern != nullptr) {
    text += " pattern=" + std::to_string(psoPattern->sizlBitmap.cx) + "x" + std::to_string(psoPattern->sizlBitmap.cy) +
            " format=" + std::to_string(psoPattern->iBitmapFormat);
  }
  if (psoMask != nullptr) text += " mask";
  if (pxlo != nullptr && pxlo->cEntries >= 2 && pxlo->pulXlate != nullptr) {
    text += " colors=" + Hex(pxlo->pulXlate[0]) + "," + Hex(pxlo->pulXlate[1]);
  }
  Log(text);
  void* block = BRUSHOBJ_pvAllocRbrush(pbo, 16);
  return block != nullptr;
}

// The engine's read-back of the surface for a call the driver handed back: reading gives white
// paper, writing logs the rectangle and the colour of its top-left pixel (0xRRGGBB).
LUMO_API BOOL WINAPI DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                                 POINTL* pptlSrc) {
  if (psoDest == nullptr || psoSrc == nullptr || prclDest == nullptr || pptlSrc == nullptr) return FALSE;
  const std::string rect = std::to_string(prclDest->left) + "," + std::to_string(prclDest->top) + "," +
                           std::to_string(prclDest->right) + "," + std::to_string(prclDest->bottom);
  if (psoSrc->iType != STYPE_BITMAP) {
    Log("CopyBits read rect=" + rect + " from=" + std::to_string(pptlSrc->x) + "," + std::to_string(pptlSrc->y));
    return EngEraseSurface(psoDest, prclDest, 0xFFFFFF);
  }
  if (pxlo != nullptr) {
    // An application's bitmap (the engine's own write-back translates nothing).
    Log("CopyBits blit rect=" + rect + " " + SourceText(psoSrc, pxlo, pptlSrc->x, pptlSrc->y) + " | " + ClipText(pco));
    return !Punting();
  }
  std::string pixel = "none";
  if (psoSrc->iBitmapFormat == BMF_24BPP && psoSrc->pvScan0 != nullptr) {
    const auto* row = static_cast<const BYTE*>(psoSrc->pvScan0) + static_cast<std::ptrdiff_t>(pptlSrc->y) * psoSrc->lDelta;
    const BYTE* p = row + pptlSrc->x * 3;
    pixel = Hex((static_cast<ULONG>(p[2]) << 16) | (static_cast<ULONG>(p[1]) << 8) | p[0]);
  }
  Log("CopyBits write rect=" + rect + " pixel=" + pixel);
  return TRUE;
}
