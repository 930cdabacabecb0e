// The figures of GDI's lines and shapes as paths in device space (28.4), built from logical
// coordinates through the device context's mapping.
#pragma once

#include <span>

#include "gdi/gdi_dc.h"

namespace lumo::platform::detail::shapes {

// Open or closed polyline through the points.
raster::Figure Polyline(const DcState& state, std::span<const POINT> points, bool closed);
// A start point and 3n points of cubic curves.
raster::Figure Beziers(const DcState& state, POINT start, std::span<const POINT> points);

// The box of a rectangle-like shape in device pixels: normalised, with its right and bottom
// edges moved in by one pixel as GDI draws them. False when nothing is left of it.
bool ShapeBox(const DcState& state, int left, int top, int right, int bottom, double box[4]);

raster::Figure Rectangle(const double box[4]);
raster::Figure RoundRect(const double box[4], double cornerWidth, double cornerHeight);
raster::Figure Ellipse(const double box[4]);

enum class ArcKind { kArc, kChord, kPie };
// The arc of the box's ellipse from the radial through `from` to the radial through `to`
// (logical points), counter-clockwise on the device unless clockwise is set.
raster::Figure Arc(const DcState& state, const double box[4], POINT from, POINT to, bool clockwise, ArcKind kind);

}  // namespace lumo::platform::detail::shapes
