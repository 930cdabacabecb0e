// Engine objects handed to a driver's drawing calls (CLIPOBJ, PATHOBJ, BRUSHOBJ, XLATEOBJ,
// XFORMOBJ, LINEATTRS), each built from the raster's shapes for the length of one call, and the
// way back from an object to the raster's shapes for the engine's own operations on bitmaps.
// Each class derives from the public structure, so the pointer a driver receives is the object.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "raster/raster.h"
#include "win32/ddi.h"

namespace lumo::platform::detail {

// The objects alive now, by address and kind. Exported from lumowin so that every copy of these
// classes (the tests build their own) registers in the one table the services consult.
LUMO_EXPORT void RegisterEngineObject(const void* object, ULONG kind);
LUMO_EXPORT void UnregisterEngineObject(const void* object);
LUMO_EXPORT bool IsEngineObject(const void* object, ULONG kind);

// The hatch index DrvRealizeBrush receives for a pattern brush: above every standard hatch and
// above HS_DDI_MAX, which drivers take as a solid colour.
inline constexpr ULONG kPatternBrushHatch = HS_DDI_MAX + 1;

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
  void Classify(const RECTL& surface);
  raster::Region region_;
  std::vector<RECTL> order_;  // the rectangles in the order of the running enumeration
  std::size_t next_ = 0;      // enumeration position
  ULONG direction_ = CD_ANY;
  ULONG limit_ = 0;
  ULONG magic_;
};

// Rectangle enumeration of a clip object, for the CLIPOBJ services.
struct ClipEnumeration {
  // Restarts in the direction; the count, or 0xFFFFFFFF when it exceeds the limit.
  static ULONG Start(ClipObject& clip, ULONG direction, ULONG limit);
  // Fills an ENUMRECTS of `bytes` bytes; TRUE while rectangles remain after this batch.
  static BOOL Next(ClipObject& clip, ULONG bytes, ULONG* buffer);
  // The region as closed rectangular figures, in an engine block that EngDeletePath frees;
  // null when memory runs out.
  static PATHOBJ* AsPath(const ClipObject& clip);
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
  bool deletable_ = false;                // made by the engine for the driver to delete
  ULONG magic_;
};

// Enumeration and life of path objects, for the PATHOBJ services and EngDeletePath.
struct PathEnumeration {
  static void Start(PathObject& path);
  // The next run of points; TRUE while more runs follow.
  static BOOL Next(PathObject& path, PATHDATA* data);
  // min and max of every point, control points included (all zero for an empty path).
  static RECTFX Bounds(const PathObject& path);
  // A path object in an engine block, which EngDeletePath frees; null when memory runs out.
  static PathObject* CreateDeletable(raster::Path path);
  // Frees a path made by CreateDeletable; false for any other path.
  static bool Delete(PATHOBJ* ppo);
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
  ULONG TargetColor(raster::Rgb color) const;
  raster::Brush brush_;
  raster::Paint paint_;
  SURFOBJ* target_;
  PFN_DrvRealizeBrush realize_;
  void* realized_ = nullptr;  // the driver's block, freed with the object
  bool tried_ = false;
  ULONG magic_;
};

// Realisation of a brush through the driver, for the BRUSHOBJ services.
struct BrushRealization {
  // The driver's realised form, realising it on first use; null when it cannot be realised.
  static void* Get(BrushObject& brush);
  // An engine block of `bytes` zero bytes that the brush owns from now on; null when memory runs out.
  static void* Allocate(BrushObject& brush, ULONG bytes);
};

// A colour translation from a source bitmap's format to a target's: XO_TRIVIAL when both are
// the same, else a table for indexed sources (pulXlate) and XLATEOBJ_iXlate for every format.
class XlateObject : public XLATEOBJ {
 public:
  // colorTable: a device-independent source, whose one-bit pixels take their table's colours.
  XlateObject(const raster::Bitmap& source, const raster::Bitmap& target, raster::Rgb textColor,
              raster::Rgb backColor, bool colorTable = false);
  // An indexed source whose entries translate to the given target colours.
  XlateObject(std::vector<ULONG> table, const raster::Bitmap& target);
  ~XlateObject();

  static XlateObject* From(XLATEOBJ* pxlo);
  const raster::Xlate& xlate() const { return xlate_; }
  // XLATEOBJ_iXlate: a table entry (black past the table's end), else the translation.
  ULONG Translate(ULONG color) const;
  // XLATEOBJ_cGetPalette: entries copied (or the count when pal is null).
  ULONG Palette(ULONG which, ULONG count, ULONG* pal) const;

 private:
  std::vector<ULONG> targetPalette_;
  raster::Xlate xlate_;
  std::vector<ULONG> table_;
  std::vector<ULONG> sourcePalette_;
  ULONG magic_;
};

// The world-to-device transform of the call, for geometric lines.
class XformObject : public XFORMOBJ {
 public:
  explicit XformObject(const XFORML& transform);
  ~XformObject();
  static XformObject* From(XFORMOBJ* pxo);
  const XFORML& transform() const { return transform_; }
  // GX_IDENTITY, GX_OFFSET, GX_SCALE or GX_GENERAL.
  ULONG Complexity() const;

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
// Bits per pixel of a BMF_* format; 0 for the others.
int FormatBits(ULONG format);
// The format of a surface without its bits (device surfaces included), for colour translation.
raster::Bitmap FormatOfSurface(SURFOBJ* pso);

}  // namespace lumo::platform::detail
