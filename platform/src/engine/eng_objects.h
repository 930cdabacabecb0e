// Engine objects handed to a driver's drawing calls (CLIPOBJ, PATHOBJ, BRUSHOBJ, XLATEOBJ,
// XFORMOBJ, LINEATTRS), each built from the raster's shapes for the length of one call, and the
// way back from an object to the raster's shapes for the engine's own operations on bitmaps.
// Each class derives from the public structure, so the pointer a driver receives is the object.
#pragma once

#include <memory>
#include <vector>

#include "raster/raster.h"
#include "win32/ddi.h"

namespace lumo::platform::detail {

// A clip region: DC_TRIVIAL when nothing is clipped, DC_RECT for one rectangle, DC_COMPLEX
// otherwise; rclBounds bounds the visible part. CLIPOBJ_cEnumStart/bEnum enumerate its
// rectangles, CLIPOBJ_ppoGetPath gives it as closed figures.
class ClipObject : public CLIPOBJ {
 public:
  // No clipping inside `surface` (the bounds are the surface).
  explicit ClipObject(const RECTL& surface);
  // The region, already limited to the surface; trivial when it covers the whole surface.
  ClipObject(const raster::Region& region, const RECTL& surface);
  ~ClipObject();

  // The object behind a CLIPOBJ the engine made; null for a foreign or null pointer.
  static ClipObject* From(CLIPOBJ* pco);
  // The visible pixels (the whole surface when trivial).
  const raster::Region& region() const { return region_; }

 private:
  friend struct ClipEnumeration;
  raster::Region region_;
  std::size_t next_ = 0;  // enumeration position
  ULONG direction_ = CD_ANY;
  ULONG limit_ = 0;
  ULONG magic_;
};

// A path: PATHOBJ_vEnumStart/bEnum give its figures in PATHDATA runs (lines and Beziers apart),
// PATHOBJ_vGetBounds its bounds; fl has PO_BEZIERS when a figure has a curve and PO_ELLIPSE when
// the path is an ellipse.
class PathObject : public PATHOBJ {
 public:
  explicit PathObject(raster::Path path, bool ellipse = false);
  ~PathObject();

  static PathObject* From(PATHOBJ* ppo);
  const raster::Path& path() const { return path_; }

 private:
  friend struct PathEnumeration;
  raster::Path path_;
  std::size_t figure_ = 0, segment_ = 0;  // enumeration position
  std::vector<POINTFIX> run_;             // the points of the last PATHDATA handed out
  ULONG magic_;
};

// A brush: iSolidColor is the colour in the target's format for solid brushes, 0xFFFFFFFF for
// hatch and pattern brushes, which BRUSHOBJ_pvGetRbrush realises once through the driver's
// DrvRealizeBrush (the engine makes the hatch surfaces itself; a pattern's surface comes from the
// brush's bitmap), keeping the block the driver allocated with BRUSHOBJ_pvAllocRbrush.
class BrushObject : public BRUSHOBJ {
 public:
  // realize may be null (an engine bitmap target: nothing to realise). target is the surface
  // the call draws on; paint gives the colours of mono patterns and hatch gaps.
  BrushObject(const raster::Brush& brush, const raster::Paint& paint, SURFOBJ* target,
              PFN_DrvRealizeBrush realize);
  ~BrushObject();

  static BrushObject* From(BRUSHOBJ* pbo);
  const raster::Brush& brush() const { return brush_; }
  const raster::Paint& paint() const { return paint_; }

 private:
  friend struct BrushRealization;
  raster::Brush brush_;
  raster::Paint paint_;
  SURFOBJ* target_;
  PFN_DrvRealizeBrush realize_;
  void* realized_ = nullptr;  // the driver's block, freed with the object
  bool tried_ = false;
  ULONG magic_;
};

// A colour translation from a source bitmap's format to a target's: XO_TRIVIAL when both are
// the same, else a table for indexed sources (pulXlate) and XLATEOBJ_iXlate for every format.
class XlateObject : public XLATEOBJ {
 public:
  XlateObject(const raster::Bitmap& source, const raster::Bitmap& target, raster::Rgb textColor,
              raster::Rgb backColor);
  ~XlateObject();

  static XlateObject* From(XLATEOBJ* pxlo);
  const raster::Xlate& xlate() const { return xlate_; }

 private:
  raster::Xlate xlate_;
  std::vector<ULONG> table_;
  std::vector<ULONG> sourcePalette_;
  ULONG magic_;
};

// The world-to-device transform of the call, for geometric lines.
class XformObject : public XFORMOBJ {
 public:
  explicit XformObject(const XFORML& transform);
  static XformObject* From(XFORMOBJ* pxo);
  const XFORML& transform() const { return transform_; }

 private:
  XFORML transform_;
  ULONG magic_;
};

// LINEATTRS for a raster pen, with its style array kept alive for the call.
class LineAttributes {
 public:
  explicit LineAttributes(const raster::Pen& pen);
  LINEATTRS* get() { return &attrs_; }

 private:
  LINEATTRS attrs_{};
  std::vector<FLOAT_LONG> style_;
};

// The pen a LINEATTRS describes (widths of geometric lines in device pixels through the
// transform), for the engine's own stroking.
raster::Pen PenFromLineAttrs(const LINEATTRS& attrs, const XFORML* transform, raster::Rgb color);
// A raster view of an engine bitmap surface; empty for a device surface.
raster::Bitmap BitmapOfSurface(SURFOBJ* pso);

}  // namespace lumo::platform::detail
