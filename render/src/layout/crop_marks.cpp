// Crop marks on poster tiles: dashed corner and centre marks along the printable area, so that
// the tiles can be trimmed and joined.
#include "device/pdev_access.h"
#include "layout/page_layout.h"
#include "sink/output_sink.h"
#include "win32/kernel.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

constexpr int kDashes = 5;
// 1.6 mm dashes, 0.5 mm gaps and the 10 mm centre marks, in tenths of a millimetre.
constexpr int kDashTenths = 16;
constexpr int kGapTenths = 5;
constexpr int kCentreTenths = 100;
// A pen of one dot at high resolutions sits inside the printable edge by one dot.
constexpr DWORD kInsetAbove = 300;

struct Mark {
  LONG x;
  LONG y;
  int dx;  // direction: -1, 0 or 1
  int dy;
};

int DrawMark(RenderPdev* pdev, const Mark& mark, LONG dash, LONG step) {
  if (XlNewPath(pdev) != 0) return -1;
  for (int i = 0; i < kDashes; ++i) {
    const LONG x = mark.x + mark.dx * step * i;
    const LONG y = mark.y + mark.dy * step * i;
    if (XlSetCursor(pdev, x, y) != 0 || XlLinePathTo(pdev, x + mark.dx * dash, y + mark.dy * dash) != 0) return -1;
  }
  return XlPaintPath(pdev);
}

}  // namespace

int WriteCropMarks(RenderPdev* pdev) {
  XlSegmentResetState(pdev);
  if (PlaceCurrentPage(pdev, -1) == 0 || XlSetClipToPage(pdev) != 0) return 0;
  if (XlSetLineJoin(pdev, 2) != 0 || XlSetLineCap(pdev, 0) != 0 || XlSetMiterLimit(pdev, 1) != 0 ||
      XlSetPenWidth(pdev, 1) != 0 || XlSetSolidLine(pdev) != 0 || XlSetROP(pdev, 204) != 0 ||
      XlSetPaintTxMode(pdev, 0) != 0 || XlSetSourceTxMode(pdev, 0) != 0 || XlSetColorSpace(pdev, 2) != 0 ||
      XlSetPenRGB(pdev, 0, 0, 0) != 0 || XlSetBrushNull(pdev) != 0) {
    return 0;
  }
  const DWORD dpi = GetPdevSettingWord(pdev, page_ids::kResolution);
  const PaperRecord& paper = pdev->outputPaper;
  LONG width = static_cast<LONG>(UnitsToDots(paper.imageableRight - paper.imageableLeft, dpi));
  LONG height = static_cast<LONG>(UnitsToDots(paper.imageableTop - paper.imageableBottom, dpi));
  const DEVMODEW* devmode = pdev->Devmode();
  if ((devmode->dmFields & DM_ORIENTATION) != 0 && devmode->dmOrientation == DMORIENT_LANDSCAPE) {
    const LONG t = width;
    width = height;
    height = t;
  }
  const LONG e = dpi > kInsetAbove ? 1 : 0;
  const LONG b = MulDiv(kCentreTenths, static_cast<int>(dpi), 254);
  const LONG dash = MulDiv(kDashTenths, static_cast<int>(dpi), 254);
  const LONG step = dash + MulDiv(kGapTenths, static_cast<int>(dpi), 254);
  const LONG right = width - e - 1;
  const LONG bottom = height - e - 1;
  const Mark marks[] = {
      {e, e, 1, 0},          {e, e, 0, 1},                 {right, e, -1, 0},     {right, e, 0, 1},
      {e, bottom, 1, 0},     {e, bottom, 0, -1},           {right, bottom, -1, 0}, {right, bottom, 0, -1},
      {e, (height - b) / 2, 0, 1}, {right, (height - b) / 2, 0, 1}, {(width - b) / 2, e, 1, 0},
      {(width - b) / 2, bottom, 1, 0},
  };
  for (const Mark& mark : marks) {
    if (DrawMark(pdev, mark, dash, step) != 0) return 0;
  }
  return 1;
}

}  // namespace lumo::render
