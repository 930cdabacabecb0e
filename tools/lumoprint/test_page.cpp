// The test page: lines of several widths with each cap, join and dash, Bezier curves, ellipses,
// arcs and rounded rectangles, polygons in both fill modes, the six hatches, pattern brushes, a
// clip that cuts shapes, images (a stretched photograph, strips, a mask and palette images), the
// ROP2 modes over a coloured background, a grey ramp and colour patches; every second page is
// text. Units are hundredths of an inch from the paper's corner, laid out inside a 7.5 x 10 inch
// area that Letter and A4 both print.
#include "test_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace lumo::print {
namespace {

constexpr int kLeft = 50;  // the drawing starts half an inch from the paper's edges
constexpr int kTop = 50;

// Runs the drawing calls of one section, noting whether any failed.
class Painter {
 public:
  explicit Painter(HDC dc) : dc_(dc) {}
  bool ok() const { return ok_; }
  void Check(BOOL result) { ok_ = ok_ && result != FALSE; }
  HDC dc() const { return dc_; }

  // Selects a pen or brush for the painter's life and deletes it afterwards.
  void Use(HGDIOBJ object) {
    if (object == nullptr) {
      ok_ = false;
      return;
    }
    HGDIOBJ previous = SelectObject(dc_, object);
    if (previous == nullptr) {
      ok_ = false;
      DeleteObject(object);
      return;
    }
    owned_.push_back({object, previous});
  }
  // Puts back what Use replaced, newest first, and deletes the painter's objects.
  void Release() {
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) {
      SelectObject(dc_, it->previous);
      DeleteObject(it->object);
    }
    owned_.clear();
  }
  ~Painter() { Release(); }

 private:
  struct Owned {
    HGDIOBJ object, previous;
  };
  HDC dc_;
  bool ok_ = true;
  std::vector<Owned> owned_;
};

HPEN GeometricPen(DWORD style, int width, COLORREF color, DWORD count = 0, const DWORD* lengths = nullptr) {
  LOGBRUSH brush{BS_SOLID, color, 0};
  return ExtCreatePen(PS_GEOMETRIC | style, static_cast<DWORD>(width), &brush, count, lengths);
}

// Row 1: widths, caps, joins and dashes.
void DrawLines(Painter& p, int top) {
  const int widths[] = {0, 2, 5, 10};
  for (int i = 0; i < 4; ++i) {
    p.Use(CreatePen(PS_SOLID, widths[i], RGB(0, 0, 0)));
    p.Check(MoveToEx(p.dc(), kLeft, top + 10 + i * 12, nullptr));
    p.Check(LineTo(p.dc(), kLeft + 200, top + 10 + i * 12));
    p.Release();
  }
  // Each cap on a thick line, with a hairline along its geometric length.
  const DWORD caps[] = {PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT};
  for (int i = 0; i < 3; ++i) {
    const int y = top + 70 + i * 20;
    p.Use(GeometricPen(caps[i], 12, RGB(0, 70, 160)));
    p.Check(MoveToEx(p.dc(), kLeft + 20, y, nullptr));
    p.Check(LineTo(p.dc(), kLeft + 180, y));
    p.Release();
    p.Use(CreatePen(PS_SOLID, 0, RGB(255, 255, 255)));
    p.Check(MoveToEx(p.dc(), kLeft + 20, y, nullptr));
    p.Check(LineTo(p.dc(), kLeft + 180, y));
    p.Release();
  }
  // Each join on a zig-zag.
  const DWORD joins[] = {PS_JOIN_ROUND, PS_JOIN_BEVEL, PS_JOIN_MITER};
  for (int i = 0; i < 3; ++i) {
    const int x = kLeft + 240 + i * 85;
    const POINT zigzag[] = {{x, top + 130}, {x + 20, top + 20}, {x + 40, top + 130}, {x + 60, top + 20}};
    p.Use(GeometricPen(joins[i] | PS_ENDCAP_FLAT, 10, RGB(160, 40, 0)));
    p.Check(Polyline(p.dc(), zigzag, 4));
    p.Release();
  }
  // Dash styles: the cosmetic ones, the alternate pen, and a geometric user style.
  const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  for (int i = 0; i < 5; ++i) {
    p.Use(CreatePen(styles[i], 0, RGB(0, 0, 0)));
    p.Check(MoveToEx(p.dc(), kLeft + 520, top + 10 + i * 12, nullptr));
    p.Check(LineTo(p.dc(), kLeft + 740, top + 10 + i * 12));
    p.Release();
  }
  LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
  p.Use(ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &black, 0, nullptr));
  p.Check(MoveToEx(p.dc(), kLeft + 520, top + 70, nullptr));
  p.Check(LineTo(p.dc(), kLeft + 740, top + 70));
  p.Release();
  const DWORD dashes[] = {12, 4, 2, 4};
  p.Use(GeometricPen(PS_USERSTYLE | PS_ENDCAP_FLAT, 4, RGB(0, 120, 0), 4, dashes));
  p.Check(MoveToEx(p.dc(), kLeft + 520, top + 90, nullptr));
  p.Check(LineTo(p.dc(), kLeft + 740, top + 90));
  p.Release();
  p.Use(CreatePen(PS_DASH, 0, RGB(200, 0, 0)));
  SetBkMode(p.dc(), TRANSPARENT);
  p.Check(MoveToEx(p.dc(), kLeft + 520, top + 110, nullptr));
  p.Check(LineTo(p.dc(), kLeft + 740, top + 130));
  SetBkMode(p.dc(), OPAQUE);
  p.Release();
}

// Row 2: curves, ellipses, rounded rectangles and arcs.
void DrawCurves(Painter& p, int top) {
  p.Use(GeometricPen(PS_ENDCAP_ROUND, 3, RGB(0, 0, 140)));
  const POINT wave[] = {{kLeft, top + 60},       {kLeft + 40, top - 10},  {kLeft + 80, top + 130},
                        {kLeft + 120, top + 60}, {kLeft + 160, top - 10}, {kLeft + 200, top + 130},
                        {kLeft + 220, top + 60}};
  p.Check(PolyBezier(p.dc(), wave, 7));
  p.Release();
  p.Use(CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
  p.Use(CreateSolidBrush(RGB(255, 220, 120)));
  p.Check(Ellipse(p.dc(), kLeft + 240, top, kLeft + 380, top + 120));
  p.Check(Ellipse(p.dc(), kLeft + 390, top + 30, kLeft + 450, top + 90));
  p.Check(RoundRect(p.dc(), kLeft + 460, top, kLeft + 600, top + 120, 40, 40));
  p.Check(Pie(p.dc(), kLeft + 610, top, kLeft + 750, top + 120, kLeft + 680, top, kLeft + 750, top + 60));
  p.Release();
  // The arc and chord of the same ellipse, beside the pie.
  p.Use(CreatePen(PS_SOLID, 0, RGB(200, 0, 0)));
  p.Use(CreateSolidBrush(RGB(200, 230, 255)));
  p.Check(Chord(p.dc(), kLeft + 240, top + 130, kLeft + 380, top + 170, kLeft + 240, top + 150, kLeft + 380,
                top + 150));
  p.Check(Arc(p.dc(), kLeft + 390, top + 130, kLeft + 600, top + 170, kLeft + 600, top + 150, kLeft + 390,
              top + 150));
  p.Release();
}

// Row 3: a five-point star in both fill modes, and a polygon with a hole.
void DrawPolygons(Painter& p, int top) {
  const auto star = [top](int left) {
    return std::array<POINT, 5>{POINT{left + 70, top},       POINT{left + 111, top + 126}, POINT{left + 4, top + 48},
                                POINT{left + 136, top + 48}, POINT{left + 29, top + 126}};
  };
  p.Use(CreatePen(PS_SOLID, 0, RGB(0, 0, 0)));
  p.Use(CreateSolidBrush(RGB(80, 160, 80)));
  const auto alternate = star(kLeft);
  SetPolyFillMode(p.dc(), ALTERNATE);
  p.Check(Polygon(p.dc(), alternate.data(), 5));
  const auto winding = star(kLeft + 160);
  SetPolyFillMode(p.dc(), WINDING);
  p.Check(Polygon(p.dc(), winding.data(), 5));
  // Two squares, the inner one a hole in alternate mode.
  SetPolyFillMode(p.dc(), ALTERNATE);
  const POINT squares[] = {{kLeft + 330, top},      {kLeft + 460, top},      {kLeft + 460, top + 130},
                           {kLeft + 330, top + 130}, {kLeft + 365, top + 35}, {kLeft + 425, top + 35},
                           {kLeft + 425, top + 95},  {kLeft + 365, top + 95}};
  const INT counts[] = {4, 4};
  p.Check(PolyPolygon(p.dc(), squares, counts, 2));
  p.Release();
  // A path of lines and a curve, stroked and filled in one call.
  p.Use(GeometricPen(PS_JOIN_MITER, 4, RGB(90, 0, 90)));
  p.Use(CreateSolidBrush(RGB(230, 200, 240)));
  p.Check(BeginPath(p.dc()));
  p.Check(MoveToEx(p.dc(), kLeft + 490, top + 130, nullptr));
  p.Check(LineTo(p.dc(), kLeft + 520, top));
  const POINT curve[] = {{kLeft + 600, top - 20}, {kLeft + 720, top + 40}, {kLeft + 740, top + 130}};
  p.Check(PolyBezierTo(p.dc(), curve, 3));
  p.Check(CloseFigure(p.dc()));
  p.Check(EndPath(p.dc()));
  p.Check(StrokeAndFillPath(p.dc()));
  p.Release();
}

// Row 4: the six hatches, a monochrome pattern brush and a colour DIB pattern.
void DrawBrushes(Painter& p, int top) {
  p.Use(CreatePen(PS_SOLID, 0, RGB(0, 0, 0)));
  for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
    const int left = kLeft + hatch * 85;
    HBRUSH brush = CreateHatchBrush(hatch, RGB(0, 0, 160));
    HGDIOBJ previous = SelectObject(p.dc(), brush);
    p.Check(Rectangle(p.dc(), left, top, left + 75, top + 75));
    SelectObject(p.dc(), previous);
    DeleteObject(brush);
  }
  // A brick pattern from a monochrome bitmap: 0 bits take the text colour.
  // One byte of pixels and one of padding per row.
  const std::uint8_t bricks[16] = {0x00, 0, 0x7F, 0, 0x7F, 0, 0x7F, 0, 0x00, 0, 0xF7, 0, 0xF7, 0, 0xF7, 0};
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, bricks);
  SetTextColor(p.dc(), RGB(150, 30, 0));
  SetBkColor(p.dc(), RGB(255, 240, 220));
  HBRUSH pattern = mono != nullptr ? CreatePatternBrush(mono) : nullptr;
  DeleteObject(mono);
  p.Use(pattern);
  p.Check(Rectangle(p.dc(), kLeft + 510, top, kLeft + 620, top + 75));
  p.Release();
  SetTextColor(p.dc(), RGB(0, 0, 0));
  SetBkColor(p.dc(), RGB(255, 255, 255));
  // A 4 x 4 colour checker as a packed DIB, 24 bits, bottom-up.
  struct PackedDib {
    BITMAPINFOHEADER header;
    std::uint8_t bits[4][12];
  } dib{};
  dib.header = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool dark = ((x / 2) + (y / 2)) % 2 == 0;
      std::uint8_t* pixel = dib.bits[y] + x * 3;
      pixel[0] = dark ? 200 : 255;  // blue
      pixel[1] = dark ? 120 : 255;
      pixel[2] = dark ? 0 : 200;
    }
  }
  p.Use(CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS));
  p.Check(Rectangle(p.dc(), kLeft + 630, top, kLeft + 750, top + 75));
  p.Release();
}

// Row 5: stripes cut by an elliptic clip path with a rectangle excluded, and the same shapes
// outside it.
void DrawClip(Painter& p, int top) {
  const int saved = SaveDC(p.dc());
  p.Check(saved != 0);
  p.Check(BeginPath(p.dc()));
  p.Check(Ellipse(p.dc(), kLeft, top, kLeft + 300, top + 150));
  p.Check(EndPath(p.dc()));
  p.Check(SelectClipPath(p.dc(), RGN_COPY));
  p.Check(ExcludeClipRect(p.dc(), kLeft + 120, top + 50, kLeft + 180, top + 100) != ERROR);
  p.Use(CreatePen(PS_NULL, 0, 0));
  const COLORREF colors[] = {RGB(230, 50, 50), RGB(50, 150, 230)};
  for (int i = 0; i < 10; ++i) {
    HBRUSH stripe = CreateSolidBrush(colors[i % 2]);
    HGDIOBJ previous = SelectObject(p.dc(), stripe);
    const int x = kLeft - 20 + i * 35;
    const POINT band[] = {{x, top - 10}, {x + 30, top - 10}, {x + 80, top + 160}, {x + 50, top + 160}};
    p.Check(Polygon(p.dc(), band, 4));
    SelectObject(p.dc(), previous);
    DeleteObject(stripe);
  }
  p.Release();
  p.Check(RestoreDC(p.dc(), saved));
  // A rectangle clip in device space from a region, cutting a star.
  POINT corners[] = {{kLeft + 400, top + 20}, {kLeft + 640, top + 130}};
  p.Check(LPtoDP(p.dc(), corners, 2));
  HRGN region = CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  const int again = SaveDC(p.dc());
  p.Check(SelectClipRgn(p.dc(), region) != ERROR);
  DeleteObject(region);
  p.Use(CreatePen(PS_SOLID, 0, RGB(0, 0, 0)));
  p.Use(CreateSolidBrush(RGB(250, 200, 0)));
  p.Check(Ellipse(p.dc(), kLeft + 320, top, kLeft + 560, top + 150));
  p.Release();
  p.Check(RestoreDC(p.dc(), again));
}

// Row 6: each ROP2 over a background of two colours.
void DrawRop2(Painter& p, int top) {
  p.Use(CreatePen(PS_NULL, 0, 0));
  p.Use(CreateSolidBrush(RGB(255, 200, 0)));
  p.Check(Rectangle(p.dc(), kLeft, top, kLeft + 750, top + 40));
  p.Release();
  p.Use(CreatePen(PS_NULL, 0, 0));
  p.Use(CreateSolidBrush(RGB(0, 90, 200)));
  p.Check(Rectangle(p.dc(), kLeft, top + 40, kLeft + 750, top + 80));
  p.Release();
  p.Use(CreatePen(PS_NULL, 0, 0));
  p.Use(CreateSolidBrush(RGB(200, 0, 120)));
  for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop) {
    const int left = kLeft + 10 + (rop - 1) * 46;
    SetROP2(p.dc(), rop);
    p.Check(Rectangle(p.dc(), left, top + 15, left + 36, top + 65));
  }
  SetROP2(p.dc(), R2_COPYPEN);
  p.Release();
}

// Row 7: a grey ramp of 17 steps and colour patches, painted with PatBlt.
void DrawRamps(Painter& p, int top) {
  for (int step = 0; step <= 16; ++step) {
    const int level = step * 255 / 16;
    HBRUSH grey = CreateSolidBrush(RGB(level, level, level));
    HGDIOBJ previous = SelectObject(p.dc(), grey);
    p.Check(PatBlt(p.dc(), kLeft + step * 44, top, 44, 40, PATCOPY));
    SelectObject(p.dc(), previous);
    DeleteObject(grey);
  }
  const COLORREF patches[] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),   RGB(0, 255, 255),
                              RGB(255, 0, 255), RGB(255, 255, 0), RGB(0, 0, 0),     RGB(255, 128, 0),
                              RGB(128, 0, 255), RGB(0, 128, 64),  RGB(128, 64, 32), RGB(255, 192, 203)};
  for (int i = 0; i < 12; ++i) {
    HBRUSH patch = CreateSolidBrush(patches[i]);
    HGDIOBJ previous = SelectObject(p.dc(), patch);
    p.Check(PatBlt(p.dc(), kLeft + i * 62, top + 50, 56, 56, PATCOPY));
    SelectObject(p.dc(), previous);
    DeleteObject(patch);
  }
  // An inverted band across the patches.
  p.Check(PatBlt(p.dc(), kLeft, top + 70, 744, 16, DSTINVERT));
}


// ---- The text page ----
// Even pages show text: the three stand-in faces in four styles and several sizes, turned text,
// lpDx spacing, colours, a region clip and a Japanese line written across and down. Its soft
// fonts go as outlines, or as bitmaps when the job asks for bitmap soft fonts (setting 337).

// A font of `points` points on the page's scale of 100 units to the inch.
HFONT TextFont(const char16_t* face, int points, int weight, bool italic, int escapement = 0,
               DWORD charset = DEFAULT_CHARSET) {
  return CreateFontW(-points * 100 / 72, 0, escapement, escapement, weight, italic ? 1 : 0, 0, 0, charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// Draws `text` at (x, y) in a font the painter owns until the next Release.
void Say(Painter& p, HFONT font, int x, int y, const char16_t* text) {
  p.Use(font);
  p.Check(TextOutW(p.dc(), x, y, text, static_cast<int>(std::char_traits<char16_t>::length(text))));
  p.Release();
}

// Rows 1-3: a paragraph in each face, regular, bold, italic and bold italic, at 9, 12, 16 and 20
// points.
void DrawFaces(Painter& p, int top) {
  static constexpr const char16_t* kFaces[] = {u"Arial", u"Times New Roman", u"Courier New"};
  static constexpr int kPoints[] = {9, 12, 16, 20};
  static constexpr const char16_t* kStyles[] = {u"regular", u"bold", u"italic", u"bold italic"};
  int y = top;
  for (const char16_t* face : kFaces) {
    for (int style = 0; style < 4; ++style) {
      std::u16string line = std::u16string(face) + u" " + kStyles[style] + u" " +
                            std::u16string(1, static_cast<char16_t>(u'0' + kPoints[style] / 10)) +
                            std::u16string(1, static_cast<char16_t>(u'0' + kPoints[style] % 10)) +
                            u" pt: quick brown fox, lazy dog \u00e4\u00f6\u00fc\u00df \u20ac";
      Say(p, TextFont(face, kPoints[style], (style & 1) != 0 ? FW_BOLD : FW_NORMAL, (style & 2) != 0), kLeft, y,
          line.c_str());
      y += kPoints[style] * 100 / 72 + 8;
    }
    y += 10;
  }
}

// Row 4: text turned by 90 and 30 degrees, letters spaced by lpDx, and three colours.
void DrawTurnedAndSpaced(Painter& p, int top) {
  Say(p, TextFont(u"Arial", 14, FW_NORMAL, false, 900), kLeft + 10, top + 220, u"Turned 90 degrees");
  Say(p, TextFont(u"Times New Roman", 14, FW_NORMAL, false, 300), kLeft + 60, top + 200, u"Turned 30 degrees");
  static constexpr char16_t kSpaced[] = u"Spaced by lpDx";
  INT dx[std::size(kSpaced) - 1];
  for (std::size_t i = 0; i < std::size(dx); ++i) dx[i] = 14 + static_cast<INT>(i % 3) * 4;
  p.Use(TextFont(u"Courier New", 12, FW_NORMAL, false));
  p.Check(ExtTextOutW(p.dc(), kLeft + 330, top + 20, 0, nullptr, kSpaced, static_cast<UINT>(std::size(dx)), dx));
  p.Release();
  static constexpr COLORREF kColours[] = {RGB(200, 0, 0), RGB(0, 140, 0), RGB(0, 0, 220)};
  static constexpr const char16_t* kNames[] = {u"Red text", u"Green text", u"Blue text"};
  for (int i = 0; i < 3; ++i) {
    const COLORREF previous = SetTextColor(p.dc(), kColours[i]);
    Say(p, TextFont(u"Arial", 16, FW_BOLD, false), kLeft + 330, top + 70 + i * 35, kNames[i]);
    SetTextColor(p.dc(), previous);
  }
}

// Row 5: a block of text clipped by a diamond-shaped region (device space).
void DrawClippedText(Painter& p, int top) {
  POINT diamond[] = {{kLeft + 160, top}, {kLeft + 320, top + 80}, {kLeft + 160, top + 160}, {kLeft, top + 80}};
  p.Check(LPtoDP(p.dc(), diamond, 4));
  HRGN region = CreatePolygonRgn(diamond, 4, ALTERNATE);
  const int saved = SaveDC(p.dc());
  p.Check(SelectClipRgn(p.dc(), region) != ERROR);
  DeleteObject(region);
  for (int line = 0; line < 8; ++line)
    Say(p, TextFont(u"Times New Roman", 14, FW_NORMAL, false), kLeft, top + line * 20,
        u"Clipped by a region: clipped by a region: clipped");
  p.Check(RestoreDC(p.dc(), saved));
}

// Row 6: Japanese across, and down in the vertical form of the face.
void DrawJapanese(Painter& p, int top) {
  static constexpr char16_t kLine[] = u"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u3001\u6a2a\u66f8\u304d\u3002";
  static constexpr char16_t kDown[] = u"\u7e26\u66f8\u304d\u306e\u65e5\u672c\u8a9e\u3002\u300c\u30fc\u300d";
  Say(p, TextFont(u"MS Gothic", 16, FW_NORMAL, false, 0, SHIFTJIS_CHARSET), kLeft + 360, top + 10, kLine);
  Say(p, TextFont(u"@MS Gothic", 16, FW_NORMAL, false, 2700, SHIFTJIS_CHARSET), kLeft + 700, top - 100, kDown);
}

void DrawTextPage(Painter& p) {
  DrawFaces(p, kTop);
  DrawTurnedAndSpaced(p, kTop + 400);
  DrawClippedText(p, kTop + 660);
  DrawJapanese(p, kTop + 660);
}

// Row 5, right of the clip: images. A generated photograph stretched, a row of strips of one
// width (one held-back group when the automatic image correction is on), a one-bit mask ANDed
// onto the page, and small 4- and 8-bit palette images.
constexpr int kImagesLeft = kLeft + 655;
constexpr int kImagesWidth = 95;
constexpr int kPhotoWidth = 640;
constexpr int kPhotoHeight = 420;

// A deterministic colour photograph: a sky gradient, a sun and rolling hills, 0xRRGGBB.
std::uint32_t PhotoPixel(int x, int y, int width, int height) {
  const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
  const double hill = 0.62 + 0.08 * std::sin(u * 9.0) + 0.04 * std::cos(u * 23.0);
  int r = 0, g = 0, b = 0;
  if (v > hill) {
    const double shade = 0.6 + 0.4 * std::sin((u * 40.0) + v * 17.0);
    r = static_cast<int>(40 + 50 * shade), g = static_cast<int>(110 + 90 * shade), b = static_cast<int>(30 + 20 * shade);
  } else {
    r = static_cast<int>(90 + 120 * v), g = static_cast<int>(150 + 80 * v), b = 245;
  }
  const double sun = std::hypot(u - 0.75, v - 0.25);
  if (sun < 0.09) r = 255, g = static_cast<int>(220 + 300 * (0.09 - sun)), b = 90;
  return static_cast<std::uint32_t>(std::min(r, 255) << 16 | std::min(g, 255) << 8 | std::min(b, 255));
}

// A top-down 24-bit DIB of the photograph.
struct PhotoDib {
  BITMAPINFO info{};
  std::vector<std::uint8_t> bits;
  PhotoDib(int width, int height) {
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    bits.assign(stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t c = PhotoPixel(x, y, width, height);
        std::uint8_t* p = bits.data() + y * stride + static_cast<std::size_t>(x) * 3;
        p[0] = static_cast<std::uint8_t>(c), p[1] = static_cast<std::uint8_t>(c >> 8), p[2] = static_cast<std::uint8_t>(c >> 16);
      }
    }
  }
};

// An indexed DIB with its colour table, top-down.
struct PaletteDib {
  BITMAPINFOHEADER header{};
  RGBQUAD colors[256]{};
  std::vector<std::uint8_t> bits;
  PaletteDib(int width, int height, int bpp) {
    header = {sizeof(BITMAPINFOHEADER), width, -height, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
    header.biClrUsed = 1u << bpp;
    bits.assign((static_cast<std::size_t>(width) * bpp + 31) / 32 * 4 * static_cast<std::size_t>(height), 0);
  }
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
  void Set(int x, int y, int bpp, unsigned index) {
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) * bpp + 31) / 32 * 4;
    const std::size_t bit = static_cast<std::size_t>(x) * bpp;
    std::uint8_t& byte = bits[y * stride + bit / 8];
    const unsigned shift = 8 - bpp - bit % 8;
    byte = static_cast<std::uint8_t>((byte & ~(((1u << bpp) - 1) << shift)) | (index << shift));
  }
};

void DrawImages(Painter& p, int top) {
  HDC dc = p.dc();
  SetStretchBltMode(dc, COLORONCOLOR);
  const PhotoDib photo(kPhotoWidth, kPhotoHeight);
  p.Check(StretchDIBits(dc, kImagesLeft, top, kImagesWidth, 62, 0, 0, kPhotoWidth, kPhotoHeight, photo.bits.data(),
                        &photo.info, DIB_RGB_COLORS, SRCCOPY) != 0);
  // Four strips of one photograph, 10 rows each, drawn one under the other.
  const PhotoDib strips(160, 40);
  for (int i = 0; i < 4; ++i) {
    p.Check(StretchDIBits(dc, kImagesLeft, top + 66 + i * 8, kImagesWidth, 8, 0, i * 10, 160, 10,
                          strips.bits.data(), &strips.info, DIB_RGB_COLORS, SRCCOPY) != 0);
  }
  // A one-bit ring: black where set, ANDed so that white leaves the page as it is.
  PaletteDib mask(32, 32, 1);
  mask.colors[1] = RGBQUAD{255, 255, 255, 0};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double r = std::hypot(x - 15.5, y - 15.5);
      mask.Set(x, y, 1, r > 9 && r < 15 ? 0 : 1);
    }
  }
  p.Check(StretchDIBits(dc, kImagesLeft, top + 102, 28, 28, 0, 0, 32, 32, mask.bits.data(), mask.info(),
                        DIB_RGB_COLORS, SRCAND) != 0);
  // Sixteen colours in a 4-bit image and a ramp of 64 blues in an 8-bit one.
  PaletteDib four(16, 16, 4);
  for (int i = 0; i < 16; ++i) {
    four.colors[i] = RGBQUAD{static_cast<BYTE>((i & 1) * 255), static_cast<BYTE>((i >> 1 & 1) * 255),
                             static_cast<BYTE>((i >> 2 & 1) * 255), 0};
    if (i >= 8) four.colors[i] = RGBQUAD{static_cast<BYTE>(i * 15), static_cast<BYTE>(i * 15), static_cast<BYTE>(i * 15), 0};
  }
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) four.Set(x, y, 4, static_cast<unsigned>((x / 4) + (y / 4) * 4));
  }
  p.Check(StretchDIBits(dc, kImagesLeft + 33, top + 102, 28, 28, 0, 0, 16, 16, four.bits.data(), four.info(),
                        DIB_RGB_COLORS, SRCCOPY) != 0);
  PaletteDib eight(16, 16, 8);
  for (int i = 0; i < 256; ++i) eight.colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i / 2), 20, 0};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) eight.Set(x, y, 8, static_cast<unsigned>((x + y * 16) % 256));
  }
  p.Check(StretchDIBits(dc, kImagesLeft + 66, top + 102, 28, 28, 0, 0, 16, 16, eight.bits.data(), eight.info(),
                        DIB_RGB_COLORS, SRCCOPY) != 0);
}

}  // namespace

PageFrame PrinterPageFrame(HDC dc) {
  PageFrame frame;
  frame.dpiX = GetDeviceCaps(dc, LOGPIXELSX);
  frame.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  frame.paperOrigin = {-GetDeviceCaps(dc, PHYSICALOFFSETX), -GetDeviceCaps(dc, PHYSICALOFFSETY)};
  return frame;
}

bool DrawTestPage(HDC dc, const PageFrame& frame, long page) {
  const int saved = SaveDC(dc);
  if (saved == 0 || frame.dpiX <= 0 || frame.dpiY <= 0) return false;
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, frame.dpiX, frame.dpiY, nullptr);
  SetViewportOrgEx(dc, frame.paperOrigin.x, frame.paperOrigin.y, nullptr);
  bool ok = true;
  if (page % 2 == 0) {
    Painter p(dc);
    DrawTextPage(p);
    ok = p.ok();
  } else {
    Painter p(dc);
    DrawLines(p, kTop);
    DrawCurves(p, kTop + 160);
    DrawPolygons(p, kTop + 350);
    DrawBrushes(p, kTop + 510);
    DrawClip(p, kTop + 610);
    DrawImages(p, kTop + 610);
    DrawRop2(p, kTop + 780);
    DrawRamps(p, kTop + 880);
    ok = p.ok();
  }
  return RestoreDC(dc, saved) && ok;
}

}  // namespace lumo::print
