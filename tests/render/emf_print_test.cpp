// Metafiles played on the sample printer's device context through the engine host: the job
// that reaches the port, read by the job-stream reader, carries the metafile's drawing scaled
// from its frame onto the page.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "../platform/emf_builder.h"
#include "print_job_fixture.h"
#include "win32/gdi.h"

namespace {

using lumo::testing::EmfBuilder;
using Op = lumo::xl::Op;

constexpr COLORREF kRed = RGB(255, 0, 0);

std::vector<const lumo::xl::Operation*> All(const lumo::xl::Job& job, Op op) {
  std::vector<const lumo::xl::Operation*> found;
  for (const auto& operation : job.operations) {
    if (operation.tag == static_cast<std::uint8_t>(op)) found.push_back(&operation);
  }
  return found;
}

class EmfPrintTest : public lumo::testing::PrintJobTest {
 protected:
  // Prints one page: the metafile's 2 x 2 mm frame onto `rect` in device pixels.
  bool PrintPage(const std::vector<std::uint8_t>& bytes, const RECT& rect) {
    HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    EXPECT_NE(metafile, nullptr);
    HDC dc = CreateDc();
    if (dc == nullptr || metafile == nullptr) return false;
    bool ok = StartDocument(dc) > 0 && StartPage(dc) > 0;
    ok = ok && PlayEnhMetaFile(dc, metafile, &rect);
    ok = ok && EndPage(dc) > 0;
    ok = EndDoc(dc) > 0 && ok;
    DeleteDC(dc);
    DeleteEnhMetaFile(metafile);
    return ok;
  }
};

TEST_F(EmfPrintTest, RectangleOfTheFrameLandsScaledOnThePage) {
  LoadDefaultDevmode();
  EmfBuilder emf({0, 0, 200, 200});
  emf.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, kRed, 0})
      .Add(EMR_SELECTOBJECT, {1})
      .Add(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | NULL_PEN})
      .Add(EMR_RECTANGLE, {2, 2, 10, 7});
  // 20 reference pixels onto 2,000 device pixels: a hundred to one, from (300, 400).
  ASSERT_TRUE(PrintPage(emf.Bytes(), RECT{300, 400, 2300, 2400}));
  const lumo::xl::Job job = ReadPort();
  const auto rectangles = All(job, Op::Rectangle);
  ASSERT_EQ(rectangles.size(), 1u);
  const lumo::xl::Attribute* box = rectangles[0]->find(lumo::xl::BoundingBox);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->value.at(0), 500);
  EXPECT_EQ(box->value.at(1), 600);
  // Without a pen the fill leaves the box's right and bottom edges out: its last pixels are
  // 1298 and 1098, and a fill's box reaches one pixel past its last point.
  EXPECT_EQ(box->value.at(2), 1299);
  EXPECT_EQ(box->value.at(3), 1099);
  const auto brushes = All(job, Op::SetBrushSource);
  ASSERT_FALSE(brushes.empty());
  const lumo::xl::Attribute* colour = brushes.back()->find(lumo::xl::RGBColor);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->value.at(0), 255);
  EXPECT_EQ(colour->value.at(1), 0);
  EXPECT_EQ(colour->value.at(2), 0);
}

TEST_F(EmfPrintTest, ClippedPolygonAndLinesReachThePrinter) {
  LoadDefaultDevmode();
  EmfBuilder emf({0, 0, 200, 200});
  emf.Add(EMR_CREATEPEN, {1, PS_SOLID, 0, 0, RGB(0, 0, 255)})
      .Add(EMR_SELECTOBJECT, {1})
      .Add(EMR_INTERSECTCLIPRECT, {0, 0, 10, 20})
      .Add(EMR_POLYGON16, {0, 0, 0, 0, 3, EmfBuilder::Pair16(1, 1), EmfBuilder::Pair16(15, 1), EmfBuilder::Pair16(8, 15)})
      .Add(EMR_POLYLINE, {0, 0, 0, 0, 2, 1, 18, 19, 18});
  ASSERT_TRUE(PrintPage(emf.Bytes(), RECT{0, 0, 2000, 2000}));
  const lumo::xl::Job job = ReadPort();
  // The clip rectangle of the metafile, a hundred to one, goes out once.
  EXPECT_FALSE(All(job, Op::SetClipRectangle).empty() && All(job, Op::SetClipReplace).empty());
  EXPECT_GE(All(job, Op::PaintPath).size(), 2u);
  EXPECT_FALSE(All(job, Op::LinePath).empty());
}

}  // namespace
