// Pens: joins, caps, miter limit, width and dashes from the engine's line attributes, the frame
// in which geometric lines are stroked, fill modes, and the MIX and ROP4 conversions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "device/pdev_access.h"
#include "drawing/drawing.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

constexpr WORD kSettingResolution = 20;
constexpr WORD kSettingIntegerMiter = 448;

// R2 codes 1..16 (16 as 0) to ROP3.
constexpr BYTE kMixRopTable[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                                   0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};
constexpr DWORD kR2CopyPen = 13;

BYTE MapLineJoin(ULONG join) {
  switch (join) {
    case JOIN_ROUND: return 1;
    case JOIN_BEVEL: return 2;
    default: return 0;  // miter
  }
}

BYTE MapLineCap(ULONG cap) {
  switch (cap) {
    case ENDCAP_ROUND: return 1;
    case ENDCAP_SQUARE: return 2;
    default: return 0;  // butt
  }
}

DWORD R2OfRop3(BYTE rop3) {
  for (DWORD i = 0; i < 16; ++i) {
    if (kMixRopTable[i] == rop3) return i == 0 ? 16 : i;
  }
  return kR2CopyPen;
}

// A style length in dash units, within what a uint16 dash can hold.
WORD DashLength(double length, LONG unit) {
  const double scaled = std::trunc(length) * unit;
  if (!(scaled > 0)) return 0;
  return static_cast<WORD>(std::min(scaled, 65535.0));
}

bool Styled(const LINEATTRS* attrs) { return attrs->cstyle != 0 && attrs->pstyle != nullptr; }

LONG IntegerWidth(const LINEATTRS* attrs) {
  if (attrs->fl & LA_GEOMETRIC) {
    const float w = attrs->elWidth.e;
    return std::isfinite(w) ? static_cast<LONG>(std::clamp(w, -2147483520.0f, 2147483520.0f)) : 0;
  }
  return attrs->elWidth.l;
}

int SetLineDashFromStyle(RenderPdev* pdev, const LINEATTRS* attrs, LONG unit) {
  if (!Styled(attrs)) return XlSetSolidLine(pdev);
  const bool geometric = (attrs->fl & LA_GEOMETRIC) != 0;
  // More entries than a dash array can carry are not a style a printer can draw.
  const ULONG count = std::min<ULONG>(attrs->cstyle, 0xFFFF);
  std::vector<WORD> dashes(count);
  for (ULONG i = 0; i < count; ++i) {
    const double entry = geometric ? static_cast<double>(attrs->pstyle[i].e) : attrs->pstyle[i].l;
    dashes[i] = DashLength(entry, unit);
  }
  const double state = geometric ? static_cast<double>(attrs->elStyleState.e) : attrs->elStyleState.l;
  double offset = std::trunc(std::isfinite(state) ? state : 0.0);
  if (attrs->fl & LA_STARTGAP) {
    const double last = geometric ? static_cast<double>(attrs->pstyle[count - 1].e) : attrs->pstyle[count - 1].l;
    std::rotate(dashes.begin(), dashes.end() - 1, dashes.end());
    offset += std::trunc(std::isfinite(last) ? last : 0.0);
  }
  const double scaled = std::clamp(offset * unit, -32768.0, 32767.0);
  return XlSetLineDash(pdev, static_cast<WORD>(count), dashes.data(), static_cast<SHORT>(scaled));
}

}  // namespace

int SetLineAttributes(RenderPdev* pdev, const LINEATTRS* attrs) {
  XlSetLineJoin(pdev, MapLineJoin(attrs->iJoin));
  XlSetLineCap(pdev, MapLineCap(attrs->iEndCap));
  const float limit = std::isfinite(attrs->eMiterLimit) && attrs->eMiterLimit >= 1.0f ? attrs->eMiterLimit : 1.0f;
  if (GetPdevSetting(pdev, kSettingIntegerMiter) != 0) {
    XlSetMiterLimit(pdev, static_cast<WORD>(std::min(limit, 65535.0f)));
  } else {
    XlSetMiterLimitReal(pdev, limit);
  }
  const LONG width = IntegerWidth(attrs);
  XlSetPenWidth(pdev, static_cast<WORD>(std::clamp<LONG>(width, 0, 0xFFFF)));
  if (attrs->fl & LA_GEOMETRIC) return SetLineDashFromStyle(pdev, attrs, 1);
  if (attrs->fl & LA_ALTERNATE) {
    static constexpr WORD kAlternate[2] = {1, 1};
    return XlSetLineDash(pdev, 2, kAlternate, 0);
  }
  const LONG unit = static_cast<LONG>(PatternScale(pdev, 2) * GetPdevSettingWord(pdev, kSettingResolution) / 1200);
  return SetLineDashFromStyle(pdev, attrs, unit);
}

float PythagoreanSum(float a, float b) {
  float p = std::max(std::fabs(a), std::fabs(b));
  float q = std::min(std::fabs(a), std::fabs(b));
  if (q == 0.0f) return p;
  for (int i = 0; i < 3; ++i) {
    const float r = (q / p) * (q / p);
    const float s = r / (4.0f + r);
    p = p + 2.0f * s * p;
    q = s * q;
  }
  return p;
}

void ComputePenTransform(RenderPdev* pdev, const LINEATTRS* attrs, XFORMOBJ* xform, PenTransform* out) {
  (void)pdev;
  *out = PenTransform{0, 1.0f, 1.0f};
  if (!Styled(attrs) && IntegerWidth(attrs) == 0) return;
  XFORML m{};
  const ULONG complexity = xform == nullptr ? GX_IDENTITY : XFORMOBJ_iGetXform(xform, &m);
  if (complexity == GX_SCALE) {
    *out = PenTransform{0, std::fabs(m.eM11), std::fabs(m.eM22)};
  } else if (complexity == GX_GENERAL) {
    if (m.eM12 == 0.0f && m.eM21 == 0.0f) {
      const bool turned = (m.eM11 < 0 && m.eM22 < 0) || (m.eM11 == 0 && m.eM22 < 0) || (m.eM22 == 0 && m.eM11 < 0);
      *out = PenTransform{turned ? 180 : 0, std::fabs(m.eM11), std::fabs(m.eM22)};
    } else if (m.eM11 == 0.0f && m.eM22 == 0.0f) {
      const LONG angle = (m.eM12 <= 0 && m.eM21 >= 0) ? 270 : 90;
      *out = PenTransform{angle, std::fabs(m.eM12), std::fabs(m.eM21)};
    } else {
      *out = PenTransform{0, PythagoreanSum(m.eM11, m.eM12), PythagoreanSum(m.eM21, m.eM22)};
    }
  }
}

float UnitsToMillimetres(DWORD units) { return static_cast<float>(UnitsToMicrons(units)) * 0.001f; }

int SetFillModeFromFlags(RenderPdev* pdev, FLONG options) {
  return XlSetFillMode(pdev, (options & FP_ALTERNATEMODE) ? 1 : 0);
}

ROP4 MixToRop4(MIX mix) {
  const BYTE foreground = kMixRopTable[mix & 0x0F];
  const BYTE background = kMixRopTable[(mix >> 8) & 0x0F];
  return (static_cast<ROP4>(background) << 8) | foreground;
}

MIX Rop4ToMix(ROP4 rop4) {
  return (R2OfRop3(static_cast<BYTE>(rop4 >> 8)) << 8) | R2OfRop3(static_cast<BYTE>(rop4));
}

BYTE PenRop(int type, BYTE rop3) {
  if (type != kPenSource) return rop3;
  return (rop3 == 0xA0 || rop3 == 0xAA || rop3 == 0xF0 || rop3 == 0xFA) ? rop3 : 0xF0;
}

}  // namespace lumo::render
