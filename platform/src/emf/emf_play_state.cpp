// Records of the metafile's mapping and drawing state: map mode, window and viewport, world
// transform, saved states, colours and modes.
#include <cmath>

#include "emf/emf_player.h"

namespace lumo::platform::emf {
namespace {

constexpr DWORD kLayoutRightToLeft = 0x1;

Outcome Played(bool ok) { return ok ? Outcome::kPlayed : Outcome::kFailed; }

Outcome Nothing(Player&, const Record&) { return Outcome::kPlayed; }

// Logical units of a metric or English map mode per millimetre.
double UnitsPerMillimetre(int mode) {
  switch (mode) {
    case MM_LOMETRIC: return 10.0;
    case MM_HIMETRIC: return 100.0;
    case MM_LOENGLISH: return 100.0 / 25.4;
    case MM_HIENGLISH: return 1000.0 / 25.4;
    case MM_TWIPS: return 1440.0 / 25.4;
    default: return 0.0;
  }
}

// In MM_ISOTROPIC the viewport extent of the axis with the larger scale shrinks to the other's.
void MakeIsotropic(PlayState& s) {
  if (s.mapMode != MM_ISOTROPIC) return;
  const double sx = std::fabs(s.viewportExt.x / s.windowExt.x), sy = std::fabs(s.viewportExt.y / s.windowExt.y);
  if (sx < sy) {
    s.viewportExt.y = std::copysign(std::fabs(s.windowExt.y) * sx, s.viewportExt.y);
  } else {
    s.viewportExt.x = std::copysign(std::fabs(s.windowExt.x) * sy, s.viewportExt.x);
  }
}

Outcome SetMapMode(Player& p, const Record& r) {
  const int mode = r.I32(8);
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return Outcome::kFailed;
  PlayState& s = p.state();
  const double units = UnitsPerMillimetre(mode == MM_ISOTROPIC ? MM_LOMETRIC : mode);
  if (mode == MM_TEXT) {
    s.windowExt = s.viewportExt = {1, 1};
  } else if (units != 0) {
    const PointD perMm = p.DevicePixelsPerMillimetre();
    s.windowExt = {units, units};
    s.viewportExt = {perMm.x, -perMm.y};
  }
  s.mapMode = mode;
  p.MappingChanged();
  return Outcome::kPlayed;
}

bool Scalable(const PlayState& s) { return s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC; }

Outcome SetExtent(Player& p, const Record& r, PointD PlayState::*extent) {
  PlayState& s = p.state();
  const double x = r.I32(8), y = r.I32(12);
  if (!Scalable(s)) return Outcome::kPlayed;
  if (x == 0 || y == 0) return Outcome::kFailed;
  s.*extent = {x, y};
  MakeIsotropic(s);
  p.MappingChanged();
  return Outcome::kPlayed;
}

Outcome SetWindowExt(Player& p, const Record& r) { return SetExtent(p, r, &PlayState::windowExt); }
Outcome SetViewportExt(Player& p, const Record& r) { return SetExtent(p, r, &PlayState::viewportExt); }

Outcome SetWindowOrg(Player& p, const Record& r) {
  p.state().windowOrg = {static_cast<double>(r.I32(8)), static_cast<double>(r.I32(12))};
  p.MappingChanged();
  return Outcome::kPlayed;
}

Outcome SetViewportOrg(Player& p, const Record& r) {
  p.state().viewportOrg = {static_cast<double>(r.I32(8)), static_cast<double>(r.I32(12))};
  p.MappingChanged();
  return Outcome::kPlayed;
}

Outcome ScaleExtent(Player& p, const Record& r, PointD PlayState::*extent) {
  PlayState& s = p.state();
  if (!Scalable(s)) return Outcome::kPlayed;
  const double xNum = r.I32(8), xDenom = r.I32(12), yNum = r.I32(16), yDenom = r.I32(20);
  if (xNum == 0 || xDenom == 0 || yNum == 0 || yDenom == 0) return Outcome::kFailed;
  (s.*extent).x = (s.*extent).x * xNum / xDenom;
  (s.*extent).y = (s.*extent).y * yNum / yDenom;
  MakeIsotropic(s);
  p.MappingChanged();
  return Outcome::kPlayed;
}

Outcome ScaleViewportExt(Player& p, const Record& r) { return ScaleExtent(p, r, &PlayState::viewportExt); }
Outcome ScaleWindowExt(Player& p, const Record& r) { return ScaleExtent(p, r, &PlayState::windowExt); }

Matrix ReadMatrix(const Record& r, std::size_t at) {
  return {r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16), r.F32(at + 20)};
}

// A transform that maps nothing anywhere (not a number, or no area) is refused.
bool Usable(const Matrix& m) {
  const double values[] = {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return m.Determinant() != 0;
}

Outcome SetWorldTransform(Player& p, const Record& r) {
  const Matrix m = ReadMatrix(r, 8);
  if (!Usable(m)) return Outcome::kFailed;
  p.state().world = m;
  p.MappingChanged();
  return Outcome::kPlayed;
}

Outcome ModifyWorldTransform(Player& p, const Record& r) {
  const Matrix m = ReadMatrix(r, 8);
  Matrix& world = p.state().world;
  Matrix result;
  switch (r.U32(32)) {
    case MWT_IDENTITY: result = Matrix{}; break;
    case MWT_LEFTMULTIPLY: result = m.Then(world); break;
    case MWT_RIGHTMULTIPLY: result = world.Then(m); break;
    case MWT_SET: result = m; break;
    default: return Outcome::kFailed;
  }
  if (!Usable(result)) return Outcome::kFailed;
  world = result;
  p.MappingChanged();
  return Outcome::kPlayed;
}

Outcome SetBkMode(Player& p, const Record& r) {
  p.state().bkMode = r.I32(8);
  return Played(::SetBkMode(p.dc(), r.I32(8)) != 0);
}

Outcome SetBkColor(Player& p, const Record& r) {
  p.state().bkColor = r.U32(8);
  return Played(::SetBkColor(p.dc(), r.U32(8)) != CLR_INVALID);
}

Outcome SetTextColor(Player& p, const Record& r) {
  p.state().textColor = r.U32(8);
  return Played(::SetTextColor(p.dc(), r.U32(8)) != CLR_INVALID);
}

Outcome SetRop2(Player& p, const Record& r) { return Played(::SetROP2(p.dc(), r.I32(8)) != 0); }

Outcome SetPolyFillMode(Player& p, const Record& r) { return Played(::SetPolyFillMode(p.dc(), r.I32(8)) != 0); }

Outcome SetArcDirection(Player& p, const Record& r) {
  const int direction = r.I32(8);
  if (direction != AD_CLOCKWISE && direction != AD_COUNTERCLOCKWISE) return Outcome::kFailed;
  p.state().arcDirection = direction;
  p.MappingChanged();
  return Outcome::kPlayed;
}

Outcome SetMiterLimit(Player& p, const Record& r) {
  // Metafiles store the limit as the FLOAT the call took.
  const float limit = r.F32(8);
  if (!std::isfinite(limit) || limit < 1.0f) return Outcome::kFailed;
  return Played(::SetMiterLimit(p.dc(), limit, nullptr) != FALSE);
}

Outcome SetTextAlign(Player& p, const Record& r) {
  p.state().textAlign = r.U32(8);
  return Outcome::kPlayed;
}

Outcome SetStretchMode(Player& p, const Record& r) {
  p.state().stretchMode = r.I32(8);
  return Outcome::kPlayed;
}

// The brush origin is in reference-device pixels.
Outcome SetBrushOrg(Player& p, const Record& r) {
  const PointD at = p.Base().Apply(r.I32(8), r.I32(12));
  POINT device{RoundCoordinate(at.x), RoundCoordinate(at.y)};
  LPtoDP(p.dc(), &device, 1);
  return Played(::SetBrushOrgEx(p.dc(), device.x, device.y, nullptr) != FALSE);
}

// Right-to-left layout mirrors the whole drawing, which this player does not do.
Outcome SetLayout(Player&, const Record& r) {
  return (r.U32(8) & kLayoutRightToLeft) != 0 ? Outcome::kSkipped : Outcome::kPlayed;
}

}  // namespace

void AddStateRecords(HandlerTable& t) {
  // The header and end are read by the reader; the rest of these change nothing a printer shows.
  for (DWORD type : {EMR_HEADER, EMR_EOF, EMR_GDICOMMENT, EMR_SETMAPPERFLAGS, EMR_SETICMMODE, EMR_SETCOLORADJUSTMENT,
                     EMR_REALIZEPALETTE, EMR_FORCEUFIMAPPING}) {
    t[type] = Nothing;
  }
  t[EMR_SETMAPMODE] = SetMapMode;
  t[EMR_SETWINDOWEXTEX] = SetWindowExt;
  t[EMR_SETVIEWPORTEXTEX] = SetViewportExt;
  t[EMR_SETWINDOWORGEX] = SetWindowOrg;
  t[EMR_SETVIEWPORTORGEX] = SetViewportOrg;
  t[EMR_SCALEVIEWPORTEXTEX] = ScaleViewportExt;
  t[EMR_SCALEWINDOWEXTEX] = ScaleWindowExt;
  t[EMR_SETWORLDTRANSFORM] = SetWorldTransform;
  t[EMR_MODIFYWORLDTRANSFORM] = ModifyWorldTransform;
  t[EMR_SAVEDC] = PlaySaveDc;
  t[EMR_RESTOREDC] = PlayRestoreDc;
  t[EMR_SETBKMODE] = SetBkMode;
  t[EMR_SETBKCOLOR] = SetBkColor;
  t[EMR_SETTEXTCOLOR] = SetTextColor;
  t[EMR_SETROP2] = SetRop2;
  t[EMR_SETPOLYFILLMODE] = SetPolyFillMode;
  t[EMR_SETARCDIRECTION] = SetArcDirection;
  t[EMR_SETMITERLIMIT] = SetMiterLimit;
  t[EMR_SETTEXTALIGN] = SetTextAlign;
  t[EMR_SETSTRETCHBLTMODE] = SetStretchMode;
  t[EMR_SETBRUSHORGEX] = SetBrushOrg;
  t[EMR_SETLAYOUT] = SetLayout;
}

}  // namespace lumo::platform::emf
