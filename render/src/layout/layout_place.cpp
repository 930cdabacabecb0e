// Where a logical page lands on its sheet: the grid and cell of the page, its scale and
// rotation, the poster tile it shows, and the turn of the whole sheet. Pure arithmetic in single
// precision, in the order the steps are given, so that cell edges come out the same everywhere.
#include "layout/page_layout.h"

#include <cmath>

namespace lumo::render {
namespace {

constexpr WORD kPortrait = 1;
constexpr WORD kLandscape = 2;

struct Grid {
  LONG columns;
  LONG rows;
  int order;
};

// Columns x rows and cell order of an N-up code, portrait and landscape layout orientation.
struct NupGrid {
  Grid portrait;
  Grid landscape;
};
constexpr NupGrid kNupGrids[] = {
    {{1, 1, 0}, {1, 1, 0}},  // 0
    {{1, 2, 5}, {2, 1, 2}},  {{1, 2, 1}, {2, 1, 0}},  {{2, 2, 0}, {2, 2, 0}},  {{2, 2, 1}, {2, 2, 1}},
    {{2, 2, 2}, {2, 2, 2}},  {{2, 2, 3}, {2, 2, 3}},  {{2, 4, 5}, {4, 2, 3}},  {{2, 4, 4}, {4, 2, 2}},
    {{2, 4, 1}, {4, 2, 7}},  {{2, 4, 0}, {4, 2, 6}},  {{4, 4, 0}, {4, 4, 0}},  {{4, 4, 1}, {4, 4, 1}},
    {{4, 4, 2}, {4, 4, 2}},  {{4, 4, 3}, {4, 4, 3}},  {{4, 8, 5}, {8, 4, 3}},  {{4, 8, 4}, {8, 4, 2}},
    {{4, 8, 1}, {8, 4, 7}},  {{4, 8, 0}, {8, 4, 6}},
};
static_assert(sizeof kNupGrids / sizeof kNupGrids[0] == 19, "one grid per N-up code 0-18");

bool IsLandscape(WORD orientation) { return orientation == kLandscape; }

Grid ChooseGrid(const PageLayoutRecord& r) {
  const bool landscape = IsLandscape(r.layoutOrientation);
  Grid grid{1, 1, 0};
  switch (r.layoutMode) {
    case kLayoutGrid:
      grid = {r.columns, r.rows, (r.gridOrder >= 1 && r.gridOrder <= 3) ? r.gridOrder : 0};
      break;
    case kLayoutRepeat:
      grid = {r.repeatCount, r.repeatCount, 0};
      break;
    case kLayoutPoster:
      break;
    case kLayoutBooklet:
      if (r.bindingFlag != 0) {
        grid = landscape ? Grid{2, 1, 0} : Grid{1, 2, 1};
      } else {
        grid = landscape ? Grid{2, 1, 2} : Grid{1, 2, 5};
      }
      break;
    default: {
      const NupGrid& nup = r.nupCode < 19 ? kNupGrids[r.nupCode] : kNupGrids[0];
      grid = landscape ? nup.landscape : nup.portrait;
      break;
    }
  }
  // A grid of no cells would divide by zero; the settings never ask for one.
  if (grid.columns < 1) grid.columns = 1;
  if (grid.rows < 1) grid.rows = 1;
  return grid;
}

// Column and row (row 0 at the top) of cell index k.
void CellOf(const Grid& g, LONG k, LONG* c, LONG* r) {
  const LONG nc = g.columns;
  const LONG nr = g.rows;
  switch (g.order) {
    case 1: *c = k / nr; *r = k % nr; break;
    case 2: *c = nc - 1 - k % nc; *r = k / nc; break;
    case 3: *c = nc - 1 - k / nr; *r = k % nr; break;
    case 4: *c = k % nc; *r = nr - 1 - k / nc; break;
    case 5: *c = k / nr; *r = nr - 1 - k % nr; break;
    case 6: *c = nc - 1 - k % nc; *r = nr - 1 - k / nc; break;
    case 7: *c = nc - 1 - k / nr; *r = nr - 1 - k % nr; break;
    default: *c = k % nc; *r = k / nc; break;
  }
}

// Edges of the binding margin: 0 left, 1 top, 2 bottom, 3 right.
int BindingEdge(WORD code, bool landscape) {
  static constexpr int kPortraitEdge[] = {0, 0, 3, 1, 2};
  static constexpr int kLandscapeEdge[] = {0, 1, 2, 3, 0};
  if (code < 1 || code > 4) return 0;
  return landscape ? kLandscapeEdge[code] : kPortraitEdge[code];
}

// Keeps the binding margin between the frame and the sheet edge.
void ApplyBindingMargin(const PageLayoutRecord& r, WORD side, bool shrink, LayoutRect* frame) {
  if (r.bindingCode == 0) return;
  int edge = BindingEdge(r.bindingCode, IsLandscape(r.layoutOrientation));
  float margin = r.frontMargin;
  const bool duplex = r.duplex == 2 || r.duplex == 3;
  if (duplex && side % 2 == 0) {
    margin = r.backMargin;
    const bool turnsOver = (r.duplex == 2 && (r.bindingCode == 1 || r.bindingCode == 2)) ||
                           (r.duplex == 3 && (r.bindingCode == 3 || r.bindingCode == 4));
    if (turnsOver) edge = 3 - edge;
  }
  switch (edge) {
    case 0: {
      const float m = margin - frame->left;
      if (m > 0) {
        frame->left += m;
        if (!shrink) frame->right += m;
      }
      break;
    }
    case 1: {
      const float m = margin - frame->top;
      if (m > 0) {
        frame->top += m;
        if (!shrink) frame->bottom += m;
      }
      break;
    }
    case 2: {
      const float m = margin - r.layoutSheetLength + frame->bottom;
      if (m > 0) {
        frame->bottom -= m;
        if (!shrink) frame->top -= m;
      }
      break;
    }
    default: {
      const float m = margin - r.layoutSheetWidth + frame->right;
      if (m > 0) {
        frame->right -= m;
        if (!shrink) frame->left -= m;
      }
      break;
    }
  }
}

// The orientation the page takes in its cell.
WORD PageOrientation(const PageLayoutRecord& r) {
  const WORD code = r.nupCode;
  const bool turnedNup = code == 1 || code == 2 || (code >= 7 && code <= 10) || (code >= 15 && code <= 18);
  if ((r.layoutMode == kLayoutNup && turnedNup) || r.layoutMode == kLayoutBooklet) {
    return r.layoutOrientation == kPortrait ? kLandscape : kPortrait;
  }
  if (r.layoutMode == kLayoutGrid) return r.jobOrientation;
  return r.layoutOrientation;
}

int PageRotation(const PageLayoutRecord& r, WORD p) {
  const WORD doc = r.documentOrientation;
  const WORD lo = r.layoutOrientation;
  int rotation = 0;
  if (r.layoutMode == kLayoutGrid) {
    if (doc == kPortrait && p == kLandscape) rotation = 270;
    if (doc == kLandscape && p == kPortrait) rotation = 90;
  } else {
    if (p == kPortrait && lo == kLandscape) rotation = 270;
    if (p == kLandscape && lo == kPortrait) rotation = 90;
    if (doc == kPortrait && lo == kLandscape) {
      rotation += 270;
    } else if (doc == kLandscape && lo == kPortrait) {
      rotation += 90;
    }
  }
  if (r.flip != 0 && doc == kLandscape) rotation += 180;
  return rotation % 360;
}

LayoutRect TurnToSheet(const LayoutRect& p, int rotation, float sw, float sh) {
  switch (rotation) {
    case 90: return {p.top, sh - p.right, p.bottom, sh - p.left};
    case 180: return {sw - p.right, sh - p.bottom, sw - p.left, sh - p.top};
    case 270: return {sw - p.bottom, p.left, sw - p.top, p.right};
    default: return p;
  }
}

}  // namespace

void PlaceLogicalPage(Placement* placement, const PageLayoutRecord& r, LONG n, WORD side) {
  // 1. Grid.
  const Grid grid = ChooseGrid(r);
  const bool poster = r.layoutMode == kLayoutPoster;
  const bool booklet = r.layoutMode == kLayoutBooklet;
  const bool oneCell = grid.columns == 1 && grid.rows == 1;
  bool fit = r.fit != 0 && !oneCell && !poster;
  const bool zoom = r.zoomOn != 0 && ((oneCell && (r.layoutMode == kLayoutNup || r.layoutMode == kLayoutGrid)) ||
                                      (poster && r.posterIndex >= 0));
  const bool shrink = r.shrink != 0 && !zoom;

  // 2. Frame.
  LayoutRect frame = r.layoutPrintable;
  const bool gutter = booklet && r.gutterOn != 0;
  if (gutter && r.gutterInside == 0) {
    frame.left -= r.gutter;
    frame.right += r.gutter;
  }
  ApplyBindingMargin(r, side, shrink, &frame);

  // 3. Cell.
  float cellW = (frame.right - frame.left) / static_cast<float>(grid.columns);
  if (gutter) cellW -= r.gutter;
  const float cellH = (frame.bottom - frame.top) / static_cast<float>(grid.rows);
  const LONG cells = grid.columns * grid.rows;
  LONG k = 0;
  if (r.layoutMode == kLayoutRepeat) {
    k = r.index > 0 ? r.index % cells : 0;
  } else if (!poster) {
    k = n > 0 ? (n - 1) % cells : 0;
  }
  LONG c = 0;
  LONG row = 0;
  CellOf(grid, k, &c, &row);
  LayoutRect cell{frame.left + static_cast<float>(c) * cellW, frame.top + static_cast<float>(row) * cellH,
                  frame.left + static_cast<float>(c + 1) * cellW, frame.top + static_cast<float>(row + 1) * cellH};
  if (gutter && c > 0) {
    cell.left += 2 * r.gutter;
    cell.right += 2 * r.gutter;
  }

  // 4. and 5. Page orientation and rotation.
  const WORD p = PageOrientation(r);
  const int rotation = PageRotation(r, p);

  // 6. Scale.
  const float sw = std::fabs(r.source.right - r.source.left);
  const float sh = std::fabs(r.source.bottom - r.source.top);
  float scale = 1.0f;
  if (poster && r.index < 0) {
    scale = 1.0f;
  } else if (zoom) {
    scale = static_cast<float>(r.zoomPercent) * 0.01f;
  } else {
    const float d = IsLandscape(r.documentOrientation) ? sw : sh;
    const float e = IsLandscape(r.documentOrientation) ? sh : sw;
    const bool fOnY = p != kLandscape;
    float f = fOnY ? cellH : cellW;
    float g = fOnY ? cellW : cellH;
    if (poster) {
      f *= static_cast<float>(r.posterSize);
      g *= static_cast<float>(r.posterSize);
    }
    // A paper without a printable area has nothing to scale.
    if (d > 0 && e > 0) {
      const float byF = f / d;
      const float byG = g / e;
      scale = byF < byG ? byF : byG;
      if (fit) {
        if (!(byF < byG)) {
          const float slack = (f - d * scale) / 2;
          if (fOnY) {
            cell.top += slack;
            cell.bottom -= slack;
          } else {
            cell.left += slack;
            cell.right -= slack;
          }
        } else {
          const float slack = (g - e * scale) / 2;
          if (fOnY) {
            cell.left += slack;
            cell.right -= slack;
          } else {
            cell.top += slack;
            cell.bottom -= slack;
          }
        }
      }
    }
  }

  // 7. Poster tile offset.
  float tx = 0;
  float ty = 0;
  if (poster && r.index >= 0) {
    const LONG size = r.posterSize > 0 ? r.posterSize : 1;
    float w = r.layoutPrintable.right - r.layoutPrintable.left;
    float h = r.layoutPrintable.bottom - r.layoutPrintable.top;
    if (r.documentOrientation != r.layoutOrientation) {
      const float t = w;
      w = h;
      h = t;
    }
    LONG l = r.index % (size * size);
    if (r.flip != 0 && IsLandscape(r.documentOrientation)) l = size * size - 1 - l;
    tx = w * static_cast<float>(l % size);
    ty = h * static_cast<float>(l / size);
    const float spanW = w * static_cast<float>(size - 1);
    const float spanH = h * static_cast<float>(size - 1);
    if (rotation == 90) tx -= spanW;
    if (rotation == 180) {
      tx -= spanW;
      ty -= spanH;
    }
    if (rotation == 270) ty -= spanH;
  }

  // 8. Placed rectangle.
  LayoutRect placed = cell;
  if (!(poster && r.index < 0)) {
    const bool upright = p == r.documentOrientation;
    placed.right = placed.left + scale * (upright ? sw : sh);
    placed.bottom = placed.top + scale * (upright ? sh : sw);
  }

  // 9. The sheet's own turn.
  int sheetRotation = 0;
  if (r.layoutOrientation == kLandscape && r.sheetOrientation == kPortrait) sheetRotation = 90;
  if (r.layoutOrientation == kPortrait && r.sheetOrientation == kLandscape) sheetRotation = 270;
  if (r.rotate180 != 0) sheetRotation += 180;
  sheetRotation %= 360;
  const LayoutRect s = TurnToSheet(placed, sheetRotation, r.sheetWidth, r.sheetLength);

  // 10. Origin.
  const int total = (sheetRotation + rotation) % 360;
  float x = s.left;
  float y = s.top;
  switch (total) {
    case 90: x = s.left; y = s.bottom; break;
    case 180: x = s.right; y = s.bottom; break;
    case 270: x = s.right; y = s.top; break;
    default: break;
  }
  if (tx != 0 || ty != 0) {
    switch (total) {
      case 90: x -= ty; y += tx; break;
      case 180: x += tx; y += ty; break;
      case 270: x += ty; y -= tx; break;
      default: x -= tx; y -= ty; break;
    }
  }

  // 11.
  placement->originX = x;
  placement->originY = y;
  placement->scaleX = scale;
  placement->scaleY = scale;
  placement->rotation = static_cast<WORD>(total);
}

}  // namespace lumo::render
