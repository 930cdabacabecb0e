// The records of the page layouts: what a placement is computed from, and the placement itself.
// Geometry is in points as single-precision floats, x from the sheet's left edge, y downwards
// from its top edge.
#pragma once

#include "win32/base.h"

namespace lumo::render {

// (left, top, right, bottom); top is the smaller y.
struct LayoutRect {
  float left;
  float top;
  float right;
  float bottom;
};

// Everything one placement depends on; kept per page for booklets, which are imposed at the
// job end when the settings of the page's own side no longer hold.
struct PageLayoutRecord {
  LayoutRect source;          // printable area of the document paper
  WORD documentOrientation;   // dmOrientation
  float sheetWidth;           // the output paper, portrait
  float sheetLength;
  LayoutRect sheetPrintable;
  WORD sheetOrientation;      // always 1
  float layoutSheetWidth;     // the output paper, turned for a landscape layout
  float layoutSheetLength;
  LayoutRect layoutPrintable;
  WORD layoutOrientation;
  WORD jobOrientation;
  WORD zoomPercent;
  WORD duplex;
  DWORD flip;
  WORD nupCode;
  float frontMargin;
  float backMargin;
  WORD bindingCode;  // 0 none, 1 left, 2 right, 3 top, 4 bottom
  DWORD shrink;      // the binding margin shrinks the frame instead of shifting it
  DWORD zoomOn;
  WORD layoutMode;
  WORD columns;
  WORD rows;
  WORD gridOrder;
  WORD repeatCount;
  SHORT index;  // tile or cell given by the caller, -1 for a whole sheet
  DWORD fit;    // centre the page in its cell
  DWORD rotate180;
  float gutter;
  DWORD gutterOn;
  DWORD gutterInside;
  DWORD bindingFlag;
  WORD posterSize;
  SHORT posterIndex;
  DWORD colorClass;  // booklet pages: the colour class of the captured page
};

// Where a logical page lands: its origin on the sheet, its scale and its rotation.
struct Placement {
  float originX;
  float originY;
  float scaleX;
  float scaleY;
  WORD rotation;  // degrees, 0, 90, 180 or 270
};

}  // namespace lumo::render
