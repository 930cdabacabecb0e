// Bitmap records: blits with and without a source, stretched DIBs, alpha blends as a printer
// takes them (composited over white paper), and gradients drawn as bands and small triangles.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "emf/emf_dib.h"
#include "emf/emf_player.h"

namespace lumo::platform::emf {
namespace {

constexpr BYTE kSourceAlpha = 0x01;  // AC_SRC_ALPHA of a BLENDFUNCTION
constexpr DWORD kGradientRectH = 0, kGradientRectV = 1;
// Bands and triangles of a gradient stop at this many a side.
constexpr int kMostGradientSteps = 256;

Outcome Played(bool ok) { return ok ? Outcome::kPlayed : Outcome::kFailed; }

// The destination rectangle of a logical box that the transform keeps upright: its corner and
// signed extent, so a mirrored blit stays mirrored.
struct DestRect {
  int x, y, w, h;
};

DestRect Dest(const Player& p, double x, double y, double w, double h) {
  const POINT a = p.ToDestPoint(x, y), b = p.ToDestPoint(x + w, y + h);
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

// The source rectangle through the record's source transform (the bitmap's own pixels).
struct SourceRect {
  int x, y, w, h;
};

SourceRect Source(const Record& r, std::size_t xform, double x, double y, double w, double h) {
  const double m11 = r.F32(xform), m22 = r.F32(xform + 12), dx = r.F32(xform + 16), dy = r.F32(xform + 20);
  const bool usable = std::isfinite(m11) && std::isfinite(m22) && std::isfinite(dx) && std::isfinite(dy) && m11 != 0 &&
                      m22 != 0;
  if (!usable) return {RoundCoordinate(x), RoundCoordinate(y), RoundCoordinate(w), RoundCoordinate(h)};
  return {RoundCoordinate(x * m11 + dx), RoundCoordinate(y * m22 + dy), RoundCoordinate(w * m11), RoundCoordinate(h * m22)};
}

Outcome DrawDib(Player& p, const DestRect& d, const SourceRect& s, const PackedBitmap& dib, DWORD rop) {
  SetStretchBltMode(p.dc(), p.state().stretchMode);
  const int lines = StretchDIBits(p.dc(), d.x, d.y, d.w, d.h, s.x, s.y, s.w, s.h, dib.Bits(), dib.Info(),
                                  DIB_RGB_COLORS, rop);
  return Played(lines != 0);
}

// BITBLT and STRETCHBLT: with a bitmap, a stretched DIB; without one, a pattern fill.
Outcome Blit(Player& p, const Record& r) {
  if (!p.Total().AxisAligned()) return Outcome::kSkipped;
  const DestRect d = Dest(p, r.I32(24), r.I32(28), r.I32(32), r.I32(36));
  const DWORD rop = r.U32(40);
  if (r.U32(88) == 0) return Played(PatBlt(p.dc(), d.x, d.y, d.w, d.h, rop));
  PackedBitmap dib;
  if (!PackDib(r, 84, r.U32(80), &dib)) return Outcome::kFailed;
  const bool stretch = r.type == EMR_STRETCHBLT;
  const SourceRect s = Source(r, 52, r.I32(44), r.I32(48), stretch ? r.I32(100) : r.I32(32), stretch ? r.I32(104) : r.I32(36));
  return DrawDib(p, d, s, dib, rop);
}

Outcome StretchDib(Player& p, const Record& r) {
  if (!p.Total().AxisAligned()) return Outcome::kSkipped;
  if (r.U32(52) == 0) return Outcome::kPlayed;  // nothing to draw
  PackedBitmap dib;
  if (!PackDib(r, 48, r.U32(64), &dib)) return Outcome::kFailed;
  const DestRect d = Dest(p, r.I32(24), r.I32(28), r.I32(72), r.I32(76));
  const SourceRect s{r.I32(32), r.I32(36), r.I32(40), r.I32(44)};
  return DrawDib(p, d, s, dib, r.U32(68));
}

// Only the whole bitmap at once: a band of scan lines would need the rows it leaves out.
Outcome SetDibitsToDevice(Player& p, const Record& r) {
  if (!p.Total().AxisAligned()) return Outcome::kSkipped;
  if (r.U32(52) == 0) return Outcome::kPlayed;
  PackedBitmap dib;
  if (!PackDib(r, 48, r.U32(64), &dib)) return Outcome::kFailed;
  const LONG height = dib.Info()->bmiHeader.biHeight;
  if (r.U32(68) != 0 || static_cast<long long>(r.U32(72)) != std::llabs(height)) return Outcome::kSkipped;
  const DestRect d = Dest(p, r.I32(24), r.I32(28), r.I32(40), r.I32(44));
  const SourceRect s{r.I32(32), r.I32(36), r.I32(40), r.I32(44)};
  return DrawDib(p, d, s, dib, SRCCOPY);
}

// A printer has no alpha: the source is blended over white paper, then copied.
Outcome AlphaBlend(Player& p, const Record& r) {
  if (!p.Total().AxisAligned() || r.U32(88) == 0) return Outcome::kSkipped;
  PackedBitmap dib;
  if (!PackDib(r, 84, r.U32(80), &dib)) return Outcome::kFailed;
  const DWORD blend = r.U32(40);
  const BYTE constant = static_cast<BYTE>((blend >> 16) & 0xFF), format = static_cast<BYTE>((blend >> 24) & 0xFF);
  BITMAPINFOHEADER& h = dib.Info()->bmiHeader;
  const bool perPixel = (format & kSourceAlpha) != 0 && h.biBitCount == 32 && h.biCompression == BI_RGB;
  if (perPixel || constant != 255) {
    if (h.biBitCount != 32 || h.biCompression != BI_RGB) {
      if (constant != 255) return Outcome::kSkipped;
    } else {
      auto* pixel = static_cast<BYTE*>(const_cast<void*>(dib.Bits()));
      const std::size_t count = static_cast<std::size_t>(h.biWidth) * static_cast<std::size_t>(std::llabs(h.biHeight));
      for (std::size_t i = 0; i < count; ++i, pixel += 4) {
        // Premultiplied colour plus white times what the source leaves uncovered.
        const unsigned alpha = perPixel ? pixel[3] * constant / 255 : constant;
        for (int c = 0; c < 3; ++c) {
          const unsigned colour = perPixel ? pixel[c] * constant / 255 : pixel[c] * constant / 255;
          pixel[c] = static_cast<BYTE>(std::min(255u, colour + (255 - alpha)));
        }
      }
    }
  }
  const DestRect d = Dest(p, r.I32(24), r.I32(28), r.I32(32), r.I32(36));
  const SourceRect s = Source(r, 52, r.I32(44), r.I32(48), r.I32(100), r.I32(104));
  return DrawDib(p, d, s, dib, SRCCOPY);
}

struct Vertex {
  double x, y;
  double c[3];  // red, green, blue, 0-255
};

Vertex ReadVertex(const Record& r, std::size_t at) {
  Vertex v{static_cast<double>(r.I32(at)), static_cast<double>(r.I32(at + 4)), {}};
  // Each channel is 16 bits, the colour in its high byte.
  for (int i = 0; i < 3; ++i) v.c[i] = std::min(255.0, Read16(r.bytes, at + 8 + i * 2) / 256.0);
  return v;
}

COLORREF Colour(const double c[3]) {
  return RGB(static_cast<BYTE>(std::lround(c[0])), static_cast<BYTE>(std::lround(c[1])), static_cast<BYTE>(std::lround(c[2])));
}

bool FillPolygon(Player& p, const std::vector<PointD>& corners, COLORREF colour) {
  std::vector<POINT> pts;
  for (const PointD& c : corners) pts.push_back(p.ToDestPoint(c.x, c.y));
  HBRUSH brush = CreateSolidBrush(colour);
  if (brush == nullptr) return false;
  HGDIOBJ previous = SelectObject(p.dc(), brush);
  const bool ok = Polygon(p.dc(), pts.data(), static_cast<int>(pts.size())) != FALSE;
  SelectObject(p.dc(), previous);
  DeleteObject(brush);
  return ok;
}

int StepsAcross(const Player& p, double length) {
  return static_cast<int>(std::clamp(std::ceil(p.ScaleLength(std::fabs(length))), 1.0, double{kMostGradientSteps}));
}

bool GradientRect(Player& p, const Vertex& a, const Vertex& b, bool horizontal) {
  const double from = horizontal ? a.x : a.y, to = horizontal ? b.x : b.y;
  const int steps = StepsAcross(p, to - from);
  bool ok = true;
  for (int i = 0; i < steps; ++i) {
    const double t0 = static_cast<double>(i) / steps, t1 = static_cast<double>(i + 1) / steps, tm = (t0 + t1) / 2;
    double c[3];
    for (int k = 0; k < 3; ++k) c[k] = a.c[k] + (b.c[k] - a.c[k]) * tm;
    const double s0 = from + (to - from) * t0, s1 = from + (to - from) * t1;
    std::vector<PointD> band = horizontal ? std::vector<PointD>{{s0, a.y}, {s1, a.y}, {s1, b.y}, {s0, b.y}}
                                          : std::vector<PointD>{{a.x, s0}, {b.x, s0}, {b.x, s1}, {a.x, s1}};
    ok = FillPolygon(p, band, Colour(c)) && ok;
  }
  return ok;
}

// A triangle cut into n x n small ones, each in the colour at its centre.
bool GradientTriangle(Player& p, const Vertex& a, const Vertex& b, const Vertex& c) {
  const double longest = std::max({std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.x - a.x, c.y - a.y),
                                   std::hypot(c.x - b.x, c.y - b.y)});
  const int n = std::min(StepsAcross(p, longest), 64);
  const auto at = [&](double u, double v) {  // barycentric: a + u (b - a) + v (c - a)
    Vertex out{a.x + u * (b.x - a.x) + v * (c.x - a.x), a.y + u * (b.y - a.y) + v * (c.y - a.y), {}};
    for (int k = 0; k < 3; ++k) out.c[k] = a.c[k] + u * (b.c[k] - a.c[k]) + v * (c.c[k] - a.c[k]);
    return out;
  };
  bool ok = true;
  const auto piece = [&](const Vertex& p0, const Vertex& p1, const Vertex& p2) {
    double mean[3];
    for (int k = 0; k < 3; ++k) mean[k] = (p0.c[k] + p1.c[k] + p2.c[k]) / 3;
    ok = FillPolygon(p, {{p0.x, p0.y}, {p1.x, p1.y}, {p2.x, p2.y}}, Colour(mean)) && ok;
  };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; i + j < n; ++j) {
      const double u = static_cast<double>(i) / n, v = static_cast<double>(j) / n, s = 1.0 / n;
      piece(at(u, v), at(u + s, v), at(u, v + s));
      if (i + j + 1 < n) piece(at(u + s, v), at(u + s, v + s), at(u, v + s));
    }
  }
  return ok;
}

Outcome GradientFill(Player& p, const Record& r) {
  const std::size_t vertices = r.U32(24), shapes = r.U32(28);
  const DWORD mode = r.U32(32);
  std::vector<Vertex> v(vertices);
  for (std::size_t i = 0; i < vertices; ++i) v[i] = ReadVertex(r, 36 + i * 16);
  const std::size_t at = 36 + vertices * 16;
  // Shapes are filled without an outline.
  p.RealizePen();
  HGDIOBJ previousPen = SelectObject(p.dc(), GetStockObject(NULL_PEN));
  bool ok = true;
  for (std::size_t i = 0; i < shapes; ++i) {
    if (mode == kGradientRectH || mode == kGradientRectV) {
      const Vertex& a = v[r.U32(at + i * 8)];
      const Vertex& b = v[r.U32(at + i * 8 + 4)];
      ok = GradientRect(p, a, b, mode == kGradientRectH) && ok;
    } else {
      ok = GradientTriangle(p, v[r.U32(at + i * 12)], v[r.U32(at + i * 12 + 4)], v[r.U32(at + i * 12 + 8)]) && ok;
    }
  }
  SelectObject(p.dc(), previousPen);
  return Played(ok);
}

}  // namespace

void AddBitmapRecords(HandlerTable& t) {
  t[EMR_BITBLT] = Blit;
  t[EMR_STRETCHBLT] = Blit;
  t[EMR_STRETCHDIBITS] = StretchDib;
  t[EMR_SETDIBITSTODEVICE] = SetDibitsToDevice;
  t[EMR_ALPHABLEND] = AlphaBlend;
  t[EMR_GRADIENTFILL] = GradientFill;
}

}  // namespace lumo::platform::emf
