// Placements of logical pages on their sheets, computed from records built here: the cell a page
// lands in for every cell order, scale and zoom, binding margins and the gutter, poster tiles.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "layout/page_layout.h"

namespace lumo::render {
namespace {

// A portrait A4 sheet (595 x 842 points) with 12-point margins, as the document paper too.
PageLayoutRecord A4Record() {
  PageLayoutRecord r{};
  r.source = {12, 12, 583, 830};
  r.documentOrientation = 1;
  r.sheetWidth = 595;
  r.sheetLength = 842;
  r.sheetPrintable = r.source;
  r.sheetOrientation = 1;
  r.layoutSheetWidth = 595;
  r.layoutSheetLength = 842;
  r.layoutPrintable = r.source;
  r.layoutOrientation = 1;
  r.jobOrientation = 1;
  r.zoomPercent = 100;
  r.duplex = 1;
  r.fit = 1;
  r.index = 0;
  r.posterSize = 1;
  return r;
}

Placement Place(const PageLayoutRecord& r, LONG n, WORD side = 1) {
  Placement p{};
  PlaceLogicalPage(&p, r, n, side);
  return p;
}

// The column and row of each page's origin among the distinct origins of all pages: the cell it
// landed in, read from the placements alone.
std::vector<std::pair<int, int>> CellsOf(const std::vector<Placement>& placements) {
  std::vector<float> xs;
  std::vector<float> ys;
  for (const Placement& p : placements) {
    xs.push_back(p.originX);
    ys.push_back(p.originY);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<std::pair<int, int>> cells;
  for (const Placement& p : placements) {
    cells.emplace_back(static_cast<int>(std::find(xs.begin(), xs.end(), p.originX) - xs.begin()),
                       static_cast<int>(std::find(ys.begin(), ys.end(), p.originY) - ys.begin()));
  }
  return cells;
}

TEST(LayoutPlaceTest, FourUpPutsTheFirstPageTopLeftAndRowZeroAtTheTop) {
  PageLayoutRecord r = A4Record();
  r.nupCode = 3;
  std::vector<Placement> pages;
  for (LONG n = 1; n <= 4; ++n) pages.push_back(Place(r, n));
  EXPECT_EQ(CellsOf(pages), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  for (const Placement& p : pages) {
    EXPECT_EQ(p.rotation, 0);
    EXPECT_NEAR(p.scaleX, 0.5f, 0.01f);
    EXPECT_EQ(p.scaleX, p.scaleY);
  }
}

struct OrderCase {
  WORD order;
  std::vector<std::pair<int, int>> cells;  // (column, row) of pages 1-6 on a 3 x 2 grid
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << "order " << c.order; }

class GridOrderTest : public ::testing::TestWithParam<OrderCase> {};

// A grid of 3 columns and 2 rows (layout 1) in every cell order it offers; orders 4-7 are the
// N-up codes' own and are checked through them below.
TEST_P(GridOrderTest, PagesFillTheCellsInTheirOrder) {
  PageLayoutRecord r = A4Record();
  r.layoutMode = kLayoutGrid;
  r.columns = 3;
  r.rows = 2;
  r.gridOrder = GetParam().order;
  std::vector<Placement> pages;
  for (LONG n = 1; n <= 6; ++n) pages.push_back(Place(r, n));
  EXPECT_EQ(CellsOf(pages), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, GridOrderTest,
    ::testing::Values(OrderCase{0, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
                      OrderCase{1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
                      OrderCase{2, {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}, {0, 1}}},
                      OrderCase{3, {{2, 0}, {2, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}}},
                      // Any other order is order 0.
                      OrderCase{9, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}}));

struct NupCase {
  WORD code;
  LONG pages;
  std::vector<std::pair<int, int>> cells;  // of the first four pages
  WORD rotation;
};

void PrintTo(const NupCase& c, std::ostream* os) { *os << "code " << c.code; }

class NupOrderTest : public ::testing::TestWithParam<NupCase> {};

// The N-up codes on a portrait job: 2-up and 8-up cells are landscape (the page turns), 4-up
// and 16-up cells portrait; the rest of each code is its cell order.
TEST_P(NupOrderTest, CodesChooseGridOrderAndTurn) {
  PageLayoutRecord r = A4Record();
  r.nupCode = GetParam().code;
  std::vector<Placement> pages;
  for (LONG n = 1; n <= GetParam().pages; ++n) pages.push_back(Place(r, n));
  std::vector<std::pair<int, int>> cells = CellsOf(pages);
  cells.resize(4);
  EXPECT_EQ(cells, GetParam().cells);
  EXPECT_EQ(pages[0].rotation, GetParam().rotation);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, NupOrderTest,
    ::testing::Values(
        // 1 x 2, order 5: bottom to top; a turned page's origin is its top left corner turned.
        NupCase{1, 2, {{0, 1}, {0, 0}, {0, 0}, {0, 0}}, 90}, NupCase{2, 2, {{0, 0}, {0, 1}, {0, 0}, {0, 0}}, 90},
        NupCase{3, 4, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 0}, NupCase{4, 4, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 0},
        NupCase{5, 4, {{1, 0}, {0, 0}, {1, 1}, {0, 1}}, 0}, NupCase{6, 4, {{1, 0}, {1, 1}, {0, 0}, {0, 1}}, 0},
        // 2 x 4, order 4: rows from the bottom, left to right.
        NupCase{8, 8, {{0, 3}, {1, 3}, {0, 2}, {1, 2}}, 90},
        NupCase{10, 8, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 90},
        NupCase{11, 16, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0},
        NupCase{14, 16, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}, 0}));

TEST(LayoutPlaceTest, ZoomScalesAOneUpPageAndIsIgnoredWithNup) {
  PageLayoutRecord r = A4Record();
  r.zoomOn = 1;
  r.zoomPercent = 50;
  EXPECT_FLOAT_EQ(Place(r, 1).scaleX, 0.5f);
  r.nupCode = 3;
  EXPECT_NEAR(Place(r, 1).scaleX, 0.5f, 0.01f);  // from the cells: half the sheet
  r.zoomPercent = 25;
  EXPECT_NEAR(Place(r, 1).scaleX, 0.5f, 0.01f);
}

TEST(LayoutPlaceTest, BindingMarginShiftsTheFrameByWhatTheMarginLacks) {
  PageLayoutRecord r = A4Record();
  const Placement plain = Place(r, 1);
  r.bindingCode = 1;  // left edge
  r.frontMargin = 40;
  const Placement bound = Place(r, 1);
  EXPECT_FLOAT_EQ(bound.originX - plain.originX, 28.0f);  // 40 - 12
  EXPECT_FLOAT_EQ(bound.originY, plain.originY);
  // A margin the printable area already keeps moves nothing.
  r.frontMargin = 10;
  EXPECT_FLOAT_EQ(Place(r, 1).originX, plain.originX);
}

TEST(LayoutPlaceTest, BackSidesOfALongEdgeDuplexTakeTheBackMarginOnTheOtherEdge) {
  PageLayoutRecord r = A4Record();
  r.bindingCode = 1;
  r.frontMargin = 40;
  r.backMargin = 30;
  r.duplex = 2;
  // Front side: left edge, 40 points. Back side: right edge, 30 points: the page moves left by
  // 30 - 12.
  const Placement front = Place(r, 1, 1);
  const Placement back = Place(r, 1, 2);
  EXPECT_FLOAT_EQ(front.originX, 12.0f + 28.0f);
  EXPECT_FLOAT_EQ(back.originX, 12.0f - 18.0f);
}

TEST(LayoutPlaceTest, ShrinkingBindingMarginScalesThePageDown) {
  PageLayoutRecord r = A4Record();
  r.bindingCode = 1;
  r.frontMargin = 72;
  r.shrink = 1;
  const Placement p = Place(r, 1);
  EXPECT_FLOAT_EQ(p.originX, 72.0f);
  EXPECT_LT(p.scaleX, 1.0f);
  EXPECT_NEAR(p.scaleX, (583.0f - 72.0f) / 571.0f, 1e-5f);
}

TEST(LayoutPlaceTest, BookletGutterWidensTheSpineBetweenTheTwoPages) {
  PageLayoutRecord r = A4Record();
  r.layoutMode = kLayoutBooklet;
  r.layoutOrientation = 2;
  r.bindingFlag = 1;
  // A landscape layout of the portrait sheet.
  r.layoutSheetWidth = 842;
  r.layoutSheetLength = 595;
  r.layoutPrintable = {12, 12, 830, 583};
  const Placement left = Place(r, 1);
  const Placement right = Place(r, 2);
  r.gutterOn = 1;
  r.gutterInside = 1;
  r.gutter = 20;
  const Placement leftGutter = Place(r, 1);
  const Placement rightGutter = Place(r, 2);
  // Each page is scaled into a cell 20 points narrower, and the second moved past the gutter.
  EXPECT_LT(leftGutter.scaleX, left.scaleX);
  // Portrait pages on the landscape layout of a portrait sheet: both turned the same way, side
  // by side along the sheet's length.
  EXPECT_EQ(left.rotation, 270);
  EXPECT_EQ(right.rotation, 270);
  EXPECT_FLOAT_EQ(left.originX, right.originX);
  EXPECT_GT(std::fabs(rightGutter.originY - leftGutter.originY), std::fabs(right.originY - left.originY));
}

TEST(LayoutPlaceTest, PosterTilesShowTheirPartOfTheEnlargedPage) {
  PageLayoutRecord r = A4Record();
  r.layoutMode = kLayoutPoster;
  r.posterSize = 2;
  std::vector<Placement> tiles;
  for (SHORT t = 0; t < 4; ++t) {
    r.index = t;
    r.posterIndex = t;
    tiles.push_back(Place(r, 1));
  }
  const float w = 583 - 12;
  const float h = 830 - 12;
  for (const Placement& p : tiles) EXPECT_FLOAT_EQ(p.scaleX, 2.0f);
  EXPECT_FLOAT_EQ(tiles[0].originX, 12.0f);
  EXPECT_FLOAT_EQ(tiles[0].originY, 12.0f);
  EXPECT_FLOAT_EQ(tiles[1].originX, 12.0f - w);
  EXPECT_FLOAT_EQ(tiles[1].originY, 12.0f);
  EXPECT_FLOAT_EQ(tiles[2].originX, 12.0f);
  EXPECT_FLOAT_EQ(tiles[2].originY, 12.0f - h);
  EXPECT_FLOAT_EQ(tiles[3].originX, 12.0f - w);
  EXPECT_FLOAT_EQ(tiles[3].originY, 12.0f - h);
  // The whole sheet, for the crop marks: unscaled.
  r.index = -1;
  r.posterIndex = -1;
  EXPECT_FLOAT_EQ(Place(r, 1).scaleX, 1.0f);
}

TEST(LayoutPlaceTest, LandscapeDocumentTurnsOntoAPortraitSheet) {
  PageLayoutRecord r = A4Record();
  r.source = {12, 12, 830, 583};  // the document paper turned for landscape
  r.documentOrientation = 2;
  r.jobOrientation = 2;
  r.layoutOrientation = 2;
  r.layoutSheetWidth = 842;
  r.layoutSheetLength = 595;
  r.layoutPrintable = {12, 12, 830, 583};
  const Placement p = Place(r, 1);
  EXPECT_EQ(p.rotation, 90);
  EXPECT_FLOAT_EQ(p.scaleX, 1.0f);
}

TEST(LayoutPlaceTest, AGridOfNoCellsIsOneCell) {
  PageLayoutRecord r = A4Record();
  r.layoutMode = kLayoutGrid;
  r.columns = 0;
  r.rows = 0;
  const Placement p = Place(r, 3);
  EXPECT_FLOAT_EQ(p.scaleX, 1.0f);
  EXPECT_FLOAT_EQ(p.originX, 12.0f);
}

}  // namespace
}  // namespace lumo::render
