// Placeholder bodies of the engine objects until they are built: objects that enumerate nothing.
#include "engine/eng_objects.h"

namespace lumo::platform::detail {

// Gives the engine object classes enough behaviour to be constructed and passed on as their public
// structures. Every From answers null, so a caller that maps a public pointer back to its object
// always takes its foreign-pointer path. Nothing here registers an address, and magic_ stays 0.
ClipObject::ClipObject(const RECTL& surface) : CLIPOBJ{}, magic_(0) { rclBounds = surface; }
ClipObject::ClipObject(const raster::Region& region, const RECTL& surface) : CLIPOBJ{}, region_(region), magic_(0) {
  rclBounds = surface;
}
ClipObject::~ClipObject() = default;
ClipObject* ClipObject::From(CLIPOBJ*) { return nullptr; }
PathObject::PathObject(raster::Path path, bool) : PATHOBJ{}, path_(std::move(path)), magic_(0) {}
PathObject::~PathObject() = default;
PathObject* PathObject::From(PATHOBJ*) { return nullptr; }
BrushObject::BrushObject(const raster::Brush& brush, const raster::Paint& paint, SURFOBJ* target,
                         PFN_DrvRealizeBrush realize)
    : BRUSHOBJ{}, brush_(brush), paint_(paint), target_(target), realize_(realize), magic_(0) {}
BrushObject::~BrushObject() = default;
BrushObject* BrushObject::From(BRUSHOBJ*) { return nullptr; }
XlateObject::XlateObject(const raster::Bitmap&, const raster::Bitmap&, raster::Rgb, raster::Rgb)
    : XLATEOBJ{}, magic_(0) {}
XlateObject::~XlateObject() = default;
XlateObject* XlateObject::From(XLATEOBJ*) { return nullptr; }
XformObject::XformObject(const XFORML& transform) : XFORMOBJ{}, transform_(transform), magic_(0) {}
XformObject* XformObject::From(XFORMOBJ*) { return nullptr; }
LineAttributes::LineAttributes(const raster::Pen&) {}
// Carries over the colour alone: the attributes and the transform are ignored, and the pen's other
// fields keep their defaults.
raster::Pen PenFromLineAttrs(const LINEATTRS&, const XFORML*, raster::Rgb color) {
  raster::Pen pen;
  pen.color = color;
  return pen;
}
// An empty bitmap is also the agreed answer for a device surface, so callers need that branch
// anyway.
raster::Bitmap BitmapOfSurface(SURFOBJ*) { return {}; }

}  // namespace lumo::platform::detail
