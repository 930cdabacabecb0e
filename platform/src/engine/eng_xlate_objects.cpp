// Colour translation and transform objects, line attributes for a raster pen and back, and the
// raster's view of engine surfaces.
#include <cmath>
#include <utility>

#include "engine/eng_objects.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

constexpr ULONG kXlateMagic = 0x54414C58;  // "XLAT"
constexpr ULONG kXformMagic = 0x4D524658;  // "XFRM"

USHORT PaletteType(const raster::Bitmap& bitmap) {
  if (bitmap.bpp > 0 && bitmap.bpp <= 8) return PAL_INDEXED;
  if (bitmap.bpp == 16 || bitmap.redMask != 0) return PAL_BITFIELDS;
  return PAL_BGR;
}

bool SameDirectFormat(const raster::Bitmap& a, const raster::Bitmap& b) {
  return a.bpp > 8 && a.bpp == b.bpp && a.redMask == b.redMask && a.greenMask == b.greenMask &&
         a.blueMask == b.blueMask;
}

// Predefined styles as dash and gap lengths: style units for cosmetic pens, pen widths for
// geometric ones.
std::vector<double> PredefinedStyle(raster::PenStyle style) {
  switch (style) {
    case raster::PenStyle::kDash: return {3, 1};
    case raster::PenStyle::kDot: return {1, 1};
    case raster::PenStyle::kDashDot: return {3, 1, 1, 1};
    case raster::PenStyle::kDashDotDot: return {3, 1, 1, 1, 1, 1};
    default: return {};
  }
}

ULONG JoinOf(raster::Join join) {
  switch (join) {
    case raster::Join::kBevel: return JOIN_BEVEL;
    case raster::Join::kMiter: return JOIN_MITER;
    default: return JOIN_ROUND;
  }
}

ULONG CapOf(raster::EndCap cap) {
  switch (cap) {
    case raster::EndCap::kSquare: return ENDCAP_SQUARE;
    case raster::EndCap::kFlat: return ENDCAP_BUTT;
    default: return ENDCAP_ROUND;
  }
}

// A length that came from a driver's structure: non-finite or negative lengths count as 0.
double Length(double value) { return std::isfinite(value) && value > 0 ? value : 0.0; }

}  // namespace

// ---- Colour translation ----

XlateObject::XlateObject(const raster::Bitmap& source, const raster::Bitmap& target, raster::Rgb textColor,
                         raster::Rgb backColor, bool colorTable)
    : XLATEOBJ{}, xlate_(raster::MakeXlate(source, target, textColor, backColor, colorTable)), magic_(kXlateMagic) {
  iSrcType = PaletteType(source);
  iDstType = PaletteType(target);
  sourcePalette_.assign(source.palette.begin(), source.palette.end());
  targetPalette_.assign(target.palette.begin(), target.palette.end());
  if (source.bpp > 0 && source.bpp <= 8) {
    // As many entries as the source's palette holds: a short palette stays short.
    const std::size_t entries = source.palette.empty() ? std::size_t{1} << source.bpp : source.palette.size();
    table_.resize(entries);
    for (std::size_t i = 0; i < entries; ++i) table_[i] = xlate_(static_cast<std::uint32_t>(i));
    flXlate = XO_TABLE;
  } else if (SameDirectFormat(source, target)) {
    flXlate = XO_TRIVIAL;
  }
  if (target.bpp == 1) flXlate |= XO_TO_MONO;
  cEntries = static_cast<ULONG>(table_.size());
  pulXlate = table_.empty() ? nullptr : table_.data();
  RegisterEngineObject(static_cast<XLATEOBJ*>(this), magic_);
}

XlateObject::XlateObject(std::vector<ULONG> table, const raster::Bitmap& target)
    : XLATEOBJ{}, table_(std::move(table)), magic_(kXlateMagic) {
  iSrcType = PAL_INDEXED;
  iDstType = PaletteType(target);
  targetPalette_.assign(target.palette.begin(), target.palette.end());
  flXlate = XO_TABLE | (target.bpp == 1 ? XO_TO_MONO : 0);
  cEntries = static_cast<ULONG>(table_.size());
  pulXlate = table_.empty() ? nullptr : table_.data();
  xlate_ = [this](std::uint32_t color) { return Translate(color); };
  RegisterEngineObject(static_cast<XLATEOBJ*>(this), magic_);
}

XlateObject::~XlateObject() { UnregisterEngineObject(static_cast<XLATEOBJ*>(this)); }

XlateObject* XlateObject::From(XLATEOBJ* pxlo) {
  return IsEngineObject(pxlo, kXlateMagic) ? static_cast<XlateObject*>(pxlo) : nullptr;
}

ULONG XlateObject::Translate(ULONG color) const {
  if (flXlate & XO_TABLE) return color < table_.size() ? table_[color] : 0;
  if ((flXlate & XO_TRIVIAL) || !xlate_) return color;
  return xlate_(color);
}

ULONG XlateObject::Palette(ULONG which, ULONG count, ULONG* pal) const {
  const std::vector<ULONG>* palette = nullptr;
  if (which == XO_SRCPALETTE) palette = &sourcePalette_;
  if (which == XO_DESTPALETTE || which == XO_DESTDCPALETTE) palette = &targetPalette_;
  if (palette == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (pal == nullptr) return static_cast<ULONG>(palette->size());
  const std::size_t copied = std::min<std::size_t>(count, palette->size());
  for (std::size_t i = 0; i < copied; ++i) pal[i] = (*palette)[i];
  return static_cast<ULONG>(copied);
}

// ---- Transforms ----

XformObject::XformObject(const XFORML& transform) : XFORMOBJ{}, transform_(transform), magic_(kXformMagic) {
  RegisterEngineObject(static_cast<XFORMOBJ*>(this), magic_);
}

XformObject::~XformObject() { UnregisterEngineObject(static_cast<XFORMOBJ*>(this)); }

XformObject* XformObject::From(XFORMOBJ* pxo) {
  return IsEngineObject(pxo, kXformMagic) ? static_cast<XformObject*>(pxo) : nullptr;
}

ULONG XformObject::Complexity() const {
  const XFORML& m = transform_;
  if (m.eM12 != 0.0f || m.eM21 != 0.0f) return GX_GENERAL;
  if (m.eM11 != 1.0f || m.eM22 != 1.0f) return GX_SCALE;
  return m.eDx != 0.0f || m.eDy != 0.0f ? GX_OFFSET : GX_IDENTITY;
}

// ---- Line attributes ----

LineAttributes::LineAttributes(const raster::Pen& pen) {
  attrs_.fl = pen.geometric ? LA_GEOMETRIC : 0;
  attrs_.iJoin = JoinOf(pen.join);
  attrs_.iEndCap = CapOf(pen.endCap);
  attrs_.eMiterLimit = static_cast<float>(pen.miterLimit);
  if (pen.geometric) {
    attrs_.elWidth.e = static_cast<float>(pen.width);
  } else {
    attrs_.elWidth.l = 1;  // cosmetic lines are one pixel whatever the pen says
  }
  std::vector<double> entries;
  if (pen.style == raster::PenStyle::kUser) {
    entries = pen.dashes;
  } else if (pen.style == raster::PenStyle::kAlternate && !pen.geometric) {
    attrs_.fl |= LA_ALTERNATE;
  } else {
    entries = PredefinedStyle(pen.style);
    if (pen.geometric) {
      for (double& entry : entries) entry *= pen.width;
    }
  }
  if (!entries.empty()) {
    attrs_.fl |= LA_STYLED;
    for (double entry : entries) {
      FLOAT_LONG value{};
      if (pen.geometric) {
        value.e = static_cast<float>(entry);
      } else {
        value.l = static_cast<LONG>(std::lround(Length(entry)));
      }
      style_.push_back(value);
    }
    attrs_.cstyle = static_cast<ULONG>(style_.size());
    attrs_.pstyle = style_.data();
  }
  if (pen.geometric) {
    attrs_.elStyleState.e = static_cast<float>(pen.styleState);
  } else {
    attrs_.elStyleState.l = static_cast<LONG>(std::lround(Length(pen.styleState)));
  }
}

raster::Pen PenFromLineAttrs(const LINEATTRS& attrs, const XFORML* transform, raster::Rgb color) {
  raster::Pen pen;
  pen.color = color;
  pen.geometric = (attrs.fl & LA_GEOMETRIC) != 0;
  // World lengths become device pixels by the transform's area scale.
  double scale = 1.0;
  if (transform != nullptr && pen.geometric) {
    const double det = static_cast<double>(transform->eM11) * transform->eM22 -
                       static_cast<double>(transform->eM12) * transform->eM21;
    scale = std::isfinite(det) ? std::sqrt(std::fabs(det)) : 1.0;
  }
  pen.width = pen.geometric ? Length(attrs.elWidth.e) * scale : 1.0;
  pen.join = attrs.iJoin == JOIN_BEVEL ? raster::Join::kBevel
             : attrs.iJoin == JOIN_MITER ? raster::Join::kMiter
                                         : raster::Join::kRound;
  pen.endCap = attrs.iEndCap == ENDCAP_SQUARE ? raster::EndCap::kSquare
               : attrs.iEndCap == ENDCAP_BUTT ? raster::EndCap::kFlat
                                              : raster::EndCap::kRound;
  pen.miterLimit = std::isfinite(attrs.eMiterLimit) ? attrs.eMiterLimit : 10.0;
  if (attrs.fl & LA_ALTERNATE) {
    pen.style = raster::PenStyle::kAlternate;
    return pen;
  }
  if (attrs.cstyle == 0 || attrs.pstyle == nullptr) return pen;
  pen.style = raster::PenStyle::kUser;
  double total = 0.0;
  for (ULONG i = 0; i < attrs.cstyle; ++i) {
    const double entry = pen.geometric ? Length(attrs.pstyle[i].e) * scale : Length(attrs.pstyle[i].l);
    pen.dashes.push_back(entry);
    total += entry;
  }
  pen.styleState = pen.geometric ? Length(attrs.elStyleState.e) * scale : Length(attrs.elStyleState.l);
  if ((attrs.fl & LA_STARTGAP) && pen.dashes.size() > 1 && total > 0.0) {
    // A style that starts with a gap is the same style rotated to start with its first dash,
    // entered where that gap begins.
    const double gap = pen.dashes.front();
    std::rotate(pen.dashes.begin(), pen.dashes.begin() + 1, pen.dashes.end());
    pen.styleState = std::fmod(pen.styleState + total - gap, total);
  }
  return pen;
}

// ---- Surfaces as bitmaps ----

int FormatBits(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

raster::Bitmap BitmapOfSurface(SURFOBJ* pso) {
  if (pso == nullptr || pso->iType != STYPE_BITMAP || pso->pvScan0 == nullptr) return {};
  const int bpp = FormatBits(pso->iBitmapFormat);
  if (bpp == 0 || pso->sizlBitmap.cx <= 0 || pso->sizlBitmap.cy <= 0) return {};
  return raster::Bitmap::View(pso->sizlBitmap.cx, pso->sizlBitmap.cy, bpp, static_cast<std::uint8_t*>(pso->pvScan0),
                              pso->lDelta);
}

raster::Bitmap FormatOfSurface(SURFOBJ* pso) {
  raster::Bitmap bitmap = BitmapOfSurface(pso);
  if (!bitmap.Empty() || pso == nullptr) return bitmap;
  bitmap.width = pso->sizlBitmap.cx;
  bitmap.height = pso->sizlBitmap.cy;
  bitmap.bpp = FormatBits(pso->iBitmapFormat);
  return bitmap;
}

}  // namespace lumo::platform::detail
