// Drawing records: lines, polygons and Beziers in their 16- and 32-bit forms, rectangles,
// ellipses, arcs, pixels and the path bracket. Points pass through the player's transform;
// a shape that a rotation or shear turns is drawn as its outline.
#include <algorithm>
#include <cmath>
#include <optional>
#include <numbers>
#include <vector>

#include "emf/emf_player.h"

namespace lumo::platform::emf {
namespace {

constexpr double kPi = std::numbers::pi;

Outcome Played(bool ok) { return ok ? Outcome::kPlayed : Outcome::kFailed; }

// `count` points at `at`, 32-bit pairs or (small) 16-bit pairs, on the destination.
std::vector<POINT> Points(const Player& p, const Record& r, std::size_t at, std::size_t count, bool small) {
  std::vector<POINT> points(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double x = small ? ReadSigned16(r.bytes, at + i * 4) : r.I32(at + i * 8);
    const double y = small ? ReadSigned16(r.bytes, at + i * 4 + 2) : r.I32(at + i * 8 + 4);
    points[i] = p.ToDestPoint(x, y);
  }
  return points;
}

bool Small(DWORD type) { return type >= EMR_POLYBEZIER16 && type <= EMR_POLYDRAW16; }

Outcome Poly(Player& p, const Record& r) {
  const std::vector<POINT> pts = Points(p, r, 28, r.U32(24), Small(r.type));
  const int count = static_cast<int>(pts.size());
  p.RealizePen();
  switch (r.type) {
    case EMR_POLYBEZIER: case EMR_POLYBEZIER16: return Played(PolyBezier(p.dc(), pts.data(), count));
    case EMR_POLYGON: case EMR_POLYGON16: return Played(Polygon(p.dc(), pts.data(), count));
    case EMR_POLYLINE: case EMR_POLYLINE16: return Played(Polyline(p.dc(), pts.data(), count));
    case EMR_POLYBEZIERTO: case EMR_POLYBEZIERTO16: return Played(PolyBezierTo(p.dc(), pts.data(), count));
    default: {  // POLYLINETO
      bool ok = true;
      for (const POINT& pt : pts) ok = LineTo(p.dc(), pt.x, pt.y) && ok;
      return Played(ok);
    }
  }
}

Outcome PolyPoly(Player& p, const Record& r) {
  const bool small = r.type == EMR_POLYPOLYLINE16 || r.type == EMR_POLYPOLYGON16;
  const std::size_t figures = r.U32(24), total = r.U32(28);
  std::vector<INT> counts(figures);
  for (std::size_t i = 0; i < figures; ++i) counts[i] = static_cast<INT>(r.U32(32 + i * 4));
  const std::vector<POINT> pts = Points(p, r, 32 + figures * 4, total, small);
  p.RealizePen();
  if (r.type == EMR_POLYPOLYGON || r.type == EMR_POLYPOLYGON16) {
    return Played(PolyPolygon(p.dc(), pts.data(), counts.data(), static_cast<int>(figures)));
  }
  bool ok = true;
  std::size_t first = 0;
  for (INT count : counts) {
    ok = Polyline(p.dc(), pts.data() + first, count) && ok;
    first += static_cast<std::size_t>(count);
  }
  return Played(ok);
}

Outcome PolyDraw(Player& p, const Record& r) {
  const bool small = r.type == EMR_POLYDRAW16;
  const std::size_t count = r.U32(24);
  const std::vector<POINT> pts = Points(p, r, 28, count, small);
  const BYTE* types = r.bytes + 28 + count * (small ? 4 : 8);
  p.RealizePen();
  // Outside a path a closed figure is closed by a line back to its start, once one is known.
  std::optional<POINT> figureStart;
  bool ok = true;
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE kind = types[i] & ~PT_CLOSEFIGURE;
    if (kind == PT_MOVETO) {
      ok = MoveToEx(p.dc(), pts[i].x, pts[i].y, nullptr) && ok;
      figureStart = pts[i];
    } else if (kind == PT_LINETO) {
      ok = LineTo(p.dc(), pts[i].x, pts[i].y) && ok;
    } else if (kind == PT_BEZIERTO && i + 2 < count) {
      ok = PolyBezierTo(p.dc(), &pts[i], 3) && ok;
      i += 2;
    } else {
      return Outcome::kFailed;
    }
    if ((types[i] & PT_CLOSEFIGURE) != 0) {
      if (p.inPath) {
        ok = CloseFigure(p.dc()) && ok;
      } else if (figureStart) {
        ok = LineTo(p.dc(), figureStart->x, figureStart->y) && ok;
      }
    }
  }
  return Played(ok);
}

Outcome MoveTo(Player& p, const Record& r) {
  const POINT pt = p.ToDestPoint(r.I32(8), r.I32(12));
  return Played(MoveToEx(p.dc(), pt.x, pt.y, nullptr));
}

Outcome LineToRecord(Player& p, const Record& r) {
  const POINT pt = p.ToDestPoint(r.I32(8), r.I32(12));
  p.RealizePen();
  return Played(LineTo(p.dc(), pt.x, pt.y));
}

// One pixel in the colour: a one-unit fill, the only size a pixel has.
Outcome SetPixel(Player& p, const Record& r) {
  const POINT pt = p.ToDestPoint(r.I32(8), r.I32(12));
  HBRUSH brush = CreateSolidBrush(r.U32(16));
  if (brush == nullptr) return Outcome::kFailed;
  HGDIOBJ previous = SelectObject(p.dc(), brush);
  const bool ok = PatBlt(p.dc(), pt.x, pt.y, 1, 1, PATCOPY);
  SelectObject(p.dc(), previous);
  DeleteObject(brush);
  return Played(ok);
}

// ---- Shapes ----

struct Box {
  double left, top, right, bottom;
};

Box ReadBox(const Record& r, std::size_t at) {
  return {static_cast<double>(r.I32(at)), static_cast<double>(r.I32(at + 4)), static_cast<double>(r.I32(at + 8)),
          static_cast<double>(r.I32(at + 12))};
}

// The box on the destination, when the transform keeps it a box.
RECT DestBox(const Player& p, const Box& b) {
  const POINT a = p.ToDestPoint(b.left, b.top), c = p.ToDestPoint(b.right, b.bottom);
  return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Segments enough that each spans about two destination units, within bounds.
int Steps(const Player& p, const Box& b, double sweep) {
  const double radius = p.ScaleLength(std::max(std::fabs(b.right - b.left), std::fabs(b.bottom - b.top)) / 2);
  const double steps = std::ceil(radius * std::fabs(sweep) / 2.0);
  return static_cast<int>(std::clamp(steps, 8.0, 1024.0));
}

// The angle of a point's radial on the box's ellipse, counterclockwise on the page (y down).
double AngleOf(const Box& b, double x, double y) {
  const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  const double a = std::max(std::fabs(b.right - b.left) / 2, 1e-9), e = std::max(std::fabs(b.bottom - b.top) / 2, 1e-9);
  return std::atan2(-(y - cy) / e, (x - cx) / a);
}

// Points of the ellipse arc from angle `from` sweeping `sweep` (positive counterclockwise).
void ArcPoints(const Player& p, const Box& b, double from, double sweep, std::vector<POINT>* out) {
  const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  const double a = std::fabs(b.right - b.left) / 2, e = std::fabs(b.bottom - b.top) / 2;
  const int steps = Steps(p, b, sweep);
  for (int i = 0; i <= steps; ++i) {
    const double t = from + sweep * i / steps;
    out->push_back(p.ToDestPoint(cx + a * std::cos(t), cy - e * std::sin(t)));
  }
}

// The sweep from the start radial to the end radial in the metafile's arc direction.
double Sweep(const Player& p, double from, double to) {
  double sweep = to - from;
  if (p.state().arcDirection == AD_COUNTERCLOCKWISE) {
    while (sweep <= 0) sweep += 2 * kPi;
  } else {
    while (sweep >= 0) sweep -= 2 * kPi;
  }
  return sweep;
}

Outcome RectangleRecord(Player& p, const Record& r) {
  const Box b = ReadBox(r, 8);
  p.RealizePen();
  if (p.Total().AxisAligned()) {
    const RECT d = DestBox(p, b);
    return Played(Rectangle(p.dc(), d.left, d.top, d.right, d.bottom));
  }
  const POINT pts[] = {p.ToDestPoint(b.left, b.top), p.ToDestPoint(b.right, b.top), p.ToDestPoint(b.right, b.bottom),
                       p.ToDestPoint(b.left, b.bottom)};
  return Played(Polygon(p.dc(), pts, 4));
}

Outcome EllipseRecord(Player& p, const Record& r) {
  const Box b = ReadBox(r, 8);
  p.RealizePen();
  if (p.Total().AxisAligned()) {
    const RECT d = DestBox(p, b);
    return Played(Ellipse(p.dc(), d.left, d.top, d.right, d.bottom));
  }
  std::vector<POINT> pts;
  ArcPoints(p, b, 0, 2 * kPi, &pts);
  return Played(Polygon(p.dc(), pts.data(), static_cast<int>(pts.size())));
}

Outcome RoundRectRecord(Player& p, const Record& r) {
  const Box b = ReadBox(r, 8);
  p.RealizePen();
  if (p.Total().AxisAligned()) {
    const RECT d = DestBox(p, b);
    const double sx = std::fabs(p.Total().m11), sy = std::fabs(p.Total().m22);
    return Played(RoundRect(p.dc(), d.left, d.top, d.right, d.bottom, RoundCoordinate(r.I32(24) * sx),
                            RoundCoordinate(r.I32(28) * sy)));
  }
  // Turned: the four corner arcs joined by the sides.
  const double w = std::min(std::fabs(r.I32(24) / 2.0), std::fabs(b.right - b.left) / 2);
  const double h = std::min(std::fabs(r.I32(28) / 2.0), std::fabs(b.bottom - b.top) / 2);
  const double l = std::min(b.left, b.right), t = std::min(b.top, b.bottom);
  const double rr = std::max(b.left, b.right), bb = std::max(b.top, b.bottom);
  std::vector<POINT> pts;
  ArcPoints(p, {rr - 2 * w, t, rr, t + 2 * h}, 0, kPi / 2, &pts);
  ArcPoints(p, {l, t, l + 2 * w, t + 2 * h}, kPi / 2, kPi / 2, &pts);
  ArcPoints(p, {l, bb - 2 * h, l + 2 * w, bb}, kPi, kPi / 2, &pts);
  ArcPoints(p, {rr - 2 * w, bb - 2 * h, rr, bb}, 3 * kPi / 2, kPi / 2, &pts);
  return Played(Polygon(p.dc(), pts.data(), static_cast<int>(pts.size())));
}

// ARC, CHORD and PIE: the box, then the start and end radials' points.
Outcome ArcRecord(Player& p, const Record& r) {
  const Box b = ReadBox(r, 8);
  const double xs = r.I32(24), ys = r.I32(28), xe = r.I32(32), ye = r.I32(36);
  p.RealizePen();
  if (p.Total().AxisAligned()) {
    const RECT d = DestBox(p, b);
    const POINT s = p.ToDestPoint(xs, ys), e = p.ToDestPoint(xe, ye);
    switch (r.type) {
      case EMR_ARC: return Played(Arc(p.dc(), d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y));
      case EMR_CHORD: return Played(Chord(p.dc(), d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y));
      default: return Played(Pie(p.dc(), d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y));
    }
  }
  const double from = AngleOf(b, xs, ys);
  std::vector<POINT> pts;
  ArcPoints(p, b, from, Sweep(p, from, AngleOf(b, xe, ye)), &pts);
  if (r.type == EMR_ARC) return Played(Polyline(p.dc(), pts.data(), static_cast<int>(pts.size())));
  if (r.type == EMR_PIE) pts.push_back(p.ToDestPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2));
  return Played(Polygon(p.dc(), pts.data(), static_cast<int>(pts.size())));
}

// Lines from the current position to the arc's start, then along it; the position ends there.
Outcome LinesAlong(Player& p, const std::vector<POINT>& pts) {
  p.RealizePen();
  bool ok = true;
  for (const POINT& pt : pts) ok = LineTo(p.dc(), pt.x, pt.y) && ok;
  return Played(ok);
}

Outcome ArcToRecord(Player& p, const Record& r) {
  const Box b = ReadBox(r, 8);
  const double from = AngleOf(b, r.I32(24), r.I32(28));
  std::vector<POINT> pts;
  ArcPoints(p, b, from, Sweep(p, from, AngleOf(b, r.I32(32), r.I32(36))), &pts);
  return LinesAlong(p, pts);
}

Outcome AngleArcRecord(Player& p, const Record& r) {
  const double cx = r.I32(8), cy = r.I32(12), radius = r.U32(16);
  const double start = r.F32(20) * kPi / 180, sweep = r.F32(24) * kPi / 180;
  if (!std::isfinite(start) || !std::isfinite(sweep) || std::fabs(sweep) > 720 * kPi) return Outcome::kFailed;
  std::vector<POINT> pts;
  ArcPoints(p, {cx - radius, cy - radius, cx + radius, cy + radius}, start, sweep, &pts);
  return LinesAlong(p, pts);
}

// ---- The path bracket ----

Outcome BeginPathRecord(Player& p, const Record&) {
  p.inPath = BeginPath(p.dc()) != FALSE;
  return Played(p.inPath);
}

Outcome EndPathRecord(Player& p, const Record&) {
  p.inPath = false;
  return Played(EndPath(p.dc()));
}

Outcome AbortPathRecord(Player& p, const Record&) {
  p.inPath = false;
  return Played(AbortPath(p.dc()));
}

Outcome CloseFigureRecord(Player& p, const Record&) { return Played(CloseFigure(p.dc())); }

Outcome PaintPath(Player& p, const Record& r) {
  p.RealizePen();
  switch (r.type) {
    case EMR_FILLPATH: return Played(FillPath(p.dc()));
    case EMR_STROKEPATH: return Played(StrokePath(p.dc()));
    default: return Played(StrokeAndFillPath(p.dc()));
  }
}

}  // namespace

void AddDrawingRecords(HandlerTable& t) {
  for (DWORD type : {EMR_POLYBEZIER, EMR_POLYGON, EMR_POLYLINE, EMR_POLYBEZIERTO, EMR_POLYLINETO, EMR_POLYBEZIER16,
                     EMR_POLYGON16, EMR_POLYLINE16, EMR_POLYBEZIERTO16, EMR_POLYLINETO16}) {
    t[type] = Poly;
  }
  for (DWORD type : {EMR_POLYPOLYLINE, EMR_POLYPOLYGON, EMR_POLYPOLYLINE16, EMR_POLYPOLYGON16}) t[type] = PolyPoly;
  t[EMR_POLYDRAW] = PolyDraw;
  t[EMR_POLYDRAW16] = PolyDraw;
  t[EMR_MOVETOEX] = MoveTo;
  t[EMR_LINETO] = LineToRecord;
  t[EMR_SETPIXELV] = SetPixel;
  t[EMR_RECTANGLE] = RectangleRecord;
  t[EMR_ELLIPSE] = EllipseRecord;
  t[EMR_ROUNDRECT] = RoundRectRecord;
  t[EMR_ARC] = ArcRecord;
  t[EMR_CHORD] = ArcRecord;
  t[EMR_PIE] = ArcRecord;
  t[EMR_ARCTO] = ArcToRecord;
  t[EMR_ANGLEARC] = AngleArcRecord;
  t[EMR_BEGINPATH] = BeginPathRecord;
  t[EMR_ENDPATH] = EndPathRecord;
  t[EMR_ABORTPATH] = AbortPathRecord;
  t[EMR_CLOSEFIGURE] = CloseFigureRecord;
  t[EMR_FILLPATH] = PaintPath;
  t[EMR_STROKEPATH] = PaintPath;
  t[EMR_STROKEANDFILLPATH] = PaintPath;
}

}  // namespace lumo::platform::emf
