// The metafile player on a memory device context: each kind of record drawn against pixels
// worked out by hand. The metafiles' frame is 2 x 2 mm on a reference device of 10 pixels a
// millimetre, 20 x 20 pixels, played onto 20 x 20 pixels unless a test scales it.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emf_builder.h"
#include "platform_fixture.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace {

using lumo::testing::EmfBuilder;
using Bytes = std::vector<std::uint8_t>;

// Plays metafiles assembled with EmfBuilder onto a white 40 x 40 bitmap and compares the pixels,
// read back as strings of letters. RedFill supplies the opening records of most fills, Play turns
// the bytes into a handle, plays it and frees it, and Row or CountInColumn reads the result.
// Pixels and device context state last for a whole test, so tests that compare several plays
// whiten the bitmap between them. The enumeration tests bypass Play and hand the records to
// callbacks instead.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Marks a handle as a stock object index. Without this bit the number would name a slot in the
// metafile's own table.
constexpr std::uint32_t kStock = ENHMETA_STOCK_OBJECT;
constexpr RECTL kFrame{0, 0, 200, 200};
constexpr RECT kOneToOne{0, 0, 20, 20};

// Record words are unsigned, so a negative coordinate travels as its two's complement bits: -3
// becomes 0xFFFFFFFD.
std::uint32_t U(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// A red brush as object 1, selected, with the null pen: fills show their exact pixels.
EmfBuilder RedFill(RECTL frame = kFrame) {
  EmfBuilder emf(frame);
  // The create record must precede the selection, which refers to the brush by its slot number.
  // Records that a test adds later are drawn with this brush and pen unless it selects others.
  emf.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, kRed, 0})
      .Add(EMR_SELECTOBJECT, {1})
      .Add(EMR_SELECTOBJECT, {kStock | NULL_PEN});
  return emf;
}

class EmfPlayTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSize, -kSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // The pixel pointer is not kept, because the tests read through GetPixel on the DC.
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap_, nullptr);
    // The DC's first bitmap is kept so that TearDown can put it back, leaving bitmap_ unselected
    // when it is deleted.
    original_ = SelectObject(dc_, bitmap_);
    ASSERT_TRUE(PatBlt(dc_, 0, 0, kSize, kSize, WHITENESS));
  }
  void TearDown() override {
    SelectObject(dc_, original_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    PlatformTest::TearDown();
  }

  // Plays the metafile onto `rect`; the result of PlayEnhMetaFile.
  bool Play(const Bytes& bytes, const RECT& rect = kOneToOne) {
    HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    EXPECT_NE(metafile, nullptr);
    if (metafile == nullptr) return false;
    // The result is saved first, so the handle is released whether or not the play succeeded.
    const bool ok = PlayEnhMetaFile(dc_, metafile, &rect) != FALSE;
    DeleteEnhMetaFile(metafile);
    return ok;
  }

  // The pixels of a row: '.' white, '#' black, 'r' red, 'b' blue, '?' anything else.
  std::string Row(int y, int from = 0, int to = 20) {
    std::string text;
    for (int x = from; x < to; ++x) {
      // GetPixel returns CLR_INVALID outside the clip region, which would show as '?'.
      const COLORREF c = GetPixel(dc_, x, y);
      text += c == kWhite ? '.' : c == kBlack ? '#' : c == kRed ? 'r' : c == kBlue ? 'b' : '?';
    }
    return text;
  }
  int CountInColumn(int x, char what) {
    int n = 0;
    for (int y = 0; y < kSize; ++y) n += Row(y, x, x + 1)[0] == what ? 1 : 0;
    return n;
  }

  // Twice the 20-pixel frame, so a play at double size still fits.
  static constexpr int kSize = 40;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ original_ = nullptr;
};

TEST_F(EmfPlayTest, RectangleFillsItsBoxWithoutThePenEdge) {
  // The right and bottom edges are exclusive, and the null pen takes one more pixel from each. The
  // box 2-10 by 2-7 therefore fills x 2-8 and y 2-5.
  ASSERT_TRUE(Play(RedFill().Add(EMR_RECTANGLE, {2, 2, 10, 7}).Bytes()));
  EXPECT_EQ(Row(1), "....................");
  EXPECT_EQ(Row(2), "..rrrrrrr...........");
  EXPECT_EQ(Row(5), "..rrrrrrr...........");
  EXPECT_EQ(Row(6), "....................");
}

TEST_F(EmfPlayTest, FrameIsScaledAndMovedOntoTheDestination) {
  ASSERT_TRUE(Play(RedFill().Add(EMR_RECTANGLE, {2, 2, 10, 7}).Bytes(), RECT{0, 0, 40, 40}));
  EXPECT_EQ(Row(3, 0, 24), "........................");
  // Doubled, the box is x 4-20, y 4-14. The pen edge costs one destination pixel, not two, so 15
  // columns from x 4 to 18 are red.
  EXPECT_EQ(Row(4, 0, 24), "....rrrrrrrrrrrrrrr.....");
  EXPECT_EQ(Row(12, 0, 24), "....rrrrrrrrrrrrrrr.....");
  EXPECT_EQ(Row(14, 0, 24), "........................");
  ASSERT_TRUE(PatBlt(dc_, 0, 0, kSize, kSize, WHITENESS));
  // The destination is again 20 x 20, so only the offset changes: the box's top moves from row 2
  // to 5 + 2 = 7.
  ASSERT_TRUE(Play(RedFill().Add(EMR_RECTANGLE, {2, 2, 10, 7}).Bytes(), RECT{10, 5, 30, 25}));
  EXPECT_EQ(Row(7, 10, 30), "..rrrrrrr...........");
  EXPECT_EQ(Row(6, 10, 30), "....................");
}

TEST_F(EmfPlayTest, FrameWithAnOriginPutsItsCornerAtTheRectangle) {
  // A frame from (1 mm, 1 mm): reference pixel (10, 10) lands on the rectangle's corner.
  ASSERT_TRUE(Play(RedFill({100, 100, 300, 300}).Add(EMR_RECTANGLE, {12, 12, 20, 17}).Bytes()));
  // Less the frame's origin, the box 12-20 by 12-17 becomes 2-10 by 2-7.
  EXPECT_EQ(Row(2), "..rrrrrrr...........");
  EXPECT_EQ(Row(6), "....................");
}

// Each mapping draws the reference box from logical coordinates of its own.
struct Mapping {
  // Also becomes the test's name suffix, so it must be unique and hold only characters that
  // GoogleTest accepts in names.
  const char* name;
  // Record types with their contents, played in this order before the rectangle.
  std::vector<std::pair<DWORD, std::vector<std::uint32_t>>> records;
  std::vector<std::uint32_t> box;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the parameter.
void PrintTo(const Mapping& m, std::ostream* os) { *os << m.name; }

class EmfMappingTest : public EmfPlayTest, public ::testing::WithParamInterface<Mapping> {};

TEST_P(EmfMappingTest, DrawsTheReferenceBox) {
  EmfBuilder emf = RedFill();
  // The mapping has to be in force before the rectangle is played, because coordinates are
  // converted as each record is drawn.
  for (const auto& [type, words] : GetParam().records) emf.Add(type, words);
  emf.Add(EMR_RECTANGLE, GetParam().box);
  ASSERT_TRUE(Play(emf.Bytes()));
  EXPECT_EQ(Row(1), "....................");
  EXPECT_EQ(Row(2), "..rrrrrrr...........");
  EXPECT_EQ(Row(5), "..rrrrrrr...........");
  EXPECT_EQ(Row(6), "....................");
}

// Each box must come out as 2-10 by 2-7. Anisotropic divides by 100 / 20 = 5, so 10, 50 and 35
// give 2, 10 and 7. WindowOrigin subtracts its origin: -3 + 5 = 2 and 12 - 10 = 2. Isotropic
// shrinks the 40 x 20 viewport to 20 x 20 to keep units square, and ScaledViewport doubles 10 back
// to 20. A left multiply scales before the translation, so x 4 gives 4 * 2 + 2 = 10; the other
// order would give 12.
const Mapping kMappings[] = {
    {"Anisotropic",
     {{EMR_SETMAPMODE, {MM_ANISOTROPIC}}, {EMR_SETWINDOWEXTEX, {100, 100}}, {EMR_SETVIEWPORTEXTEX, {20, 20}}},
     {10, 10, 50, 35}},
    {"WindowOrigin", {{EMR_SETWINDOWORGEX, {U(-5), 10}}}, {U(-3), 12, 5, 17}},
    {"ViewportOrigin", {{EMR_SETVIEWPORTORGEX, {2, 2}}}, {0, 0, 8, 5}},
    // 0.01 mm a unit, y up: the reference device has 10 pixels a millimetre.
    {"HiMetric", {{EMR_SETMAPMODE, {MM_HIMETRIC}}}, {20, U(-20), 100, U(-70)}},
    {"LoMetric", {{EMR_SETMAPMODE, {MM_LOMETRIC}}}, {2, U(-2), 10, U(-7)}},
    {"Isotropic",
     {{EMR_SETMAPMODE, {MM_ISOTROPIC}}, {EMR_SETWINDOWEXTEX, {20, 20}}, {EMR_SETVIEWPORTEXTEX, {40, 20}}},
     {2, 2, 10, 7}},
    {"ScaledViewport",
     {{EMR_SETMAPMODE, {MM_ANISOTROPIC}}, {EMR_SETWINDOWEXTEX, {20, 20}}, {EMR_SETVIEWPORTEXTEX, {10, 10}},
      {EMR_SCALEVIEWPORTEXTEX, {2, 1, 2, 1}}},
     {2, 2, 10, 7}},
    {"WorldTranslation",
     {{EMR_SETWORLDTRANSFORM,
       {EmfBuilder::Float(1), 0, 0, EmfBuilder::Float(1), EmfBuilder::Float(-3), EmfBuilder::Float(2)}}},
     {5, 0, 13, 5}},
    {"WorldScaleLeftOfTranslation",
     {{EMR_SETWORLDTRANSFORM, {EmfBuilder::Float(1), 0, 0, EmfBuilder::Float(1), EmfBuilder::Float(2), EmfBuilder::Float(2)}},
      {EMR_MODIFYWORLDTRANSFORM,
       {EmfBuilder::Float(2), 0, 0, EmfBuilder::Float(1), 0, 0, MWT_LEFTMULTIPLY}}},
     {0, 0, 4, 5}},
    {"SavedTransformComesBack",
     {{EMR_SAVEDC, {}},
      {EMR_SETWORLDTRANSFORM,
       {EmfBuilder::Float(1), 0, 0, EmfBuilder::Float(1), EmfBuilder::Float(7), EmfBuilder::Float(7)}},
      {EMR_RESTOREDC, {U(-1)}}},
     {2, 2, 10, 7}},
};

INSTANTIATE_TEST_SUITE_P(Table, EmfMappingTest, ::testing::ValuesIn(kMappings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(EmfPlayTest, ClipRectangleAndRegionCutTheFill) {
  // The clip spans x 4-7, inside the fill's x 2-8, so both sides of the box are cut.
  ASSERT_TRUE(Play(RedFill().Add(EMR_INTERSECTCLIPRECT, {4, 0, 8, 20}).Add(EMR_RECTANGLE, {2, 2, 10, 7}).Bytes()));
  EXPECT_EQ(Row(3), "....rrrr............");
  ASSERT_TRUE(PatBlt(dc_, 0, 0, kSize, kSize, WHITENESS));
  // A region of reference pixels x 0-4, then the same box; RGN_COPY with no region lifts it.
  const std::vector<std::uint32_t> region = {48, RGN_COPY, 32, 1, 1, 16, 0, 0, 5, 20, 0, 0, 5, 20};
  // The region's 48 bytes are a 32-byte header and one 16-byte rectangle. Each box is two rows
  // high and loses one to the null pen, so only rows 2 and 5 are filled.
  ASSERT_TRUE(Play(RedFill()
                       .Add(EMR_EXCLUDECLIPRECT, {0, 0, 1, 20})
                       .Add(EMR_EXTSELECTCLIPRGN, region)
                       .Add(EMR_RECTANGLE, {2, 2, 10, 4})
                       .Add(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY})
                       .Add(EMR_RECTANGLE, {2, 5, 10, 7})
                       .Bytes()));
  EXPECT_EQ(Row(2), "..rrr...............");
  EXPECT_EQ(Row(5), "..rrrrrrr...........");
}

TEST_F(EmfPlayTest, DestinationClipBoundsEveryClipOfTheMetafile) {
  // This clip is set before the play. The metafile then copies in a region 20 pixels wide, which
  // must be intersected with these 6 columns and not replace them.
  ASSERT_NE(IntersectClipRect(dc_, 0, 0, 6, 40), ERROR);
  const std::vector<std::uint32_t> all = {48, RGN_COPY, 32, 1, 1, 16, 0, 0, 20, 20, 0, 0, 20, 20};
  ASSERT_TRUE(Play(RedFill().Add(EMR_EXTSELECTCLIPRGN, all).Add(EMR_RECTANGLE, {2, 2, 10, 7}).Bytes()));
  // Pixels outside the destination's clip cannot be read back: only those inside are compared.
  EXPECT_EQ(Row(3, 0, 6), "..rrrr");
  RECT box{};
  ASSERT_NE(GetClipBox(dc_, &box), ERROR);
  // The destination's own clip must also be unchanged once the play is over.
  EXPECT_EQ(box.right, 6);
}

TEST_F(EmfPlayTest, PointFormsDrawTheSamePolygon) {
  // Four words of bounds come first, then the point count and the points. The poly form puts a
  // polygon count, a total and each polygon's own count ahead of its points.
  const std::vector<std::uint32_t> wide = {0, 0, 0, 0, 4, 2, 2, 12, 2, 12, 8, 2, 8};
  const std::vector<std::uint32_t> narrow = {0, 0, 0, 0, 4, EmfBuilder::Pair16(2, 2), EmfBuilder::Pair16(12, 2),
                                             EmfBuilder::Pair16(12, 8), EmfBuilder::Pair16(2, 8)};
  const std::vector<std::uint32_t> poly = {0, 0, 0, 0, 1, 4, 4, 2, 2, 12, 2, 12, 8, 2, 8};
  std::vector<std::string> drawn;
  for (const auto& [type, words] : {std::pair{DWORD{EMR_POLYGON}, wide}, std::pair{DWORD{EMR_POLYGON16}, narrow},
                                    std::pair{DWORD{EMR_POLYPOLYGON}, poly}}) {
    ASSERT_TRUE(PatBlt(dc_, 0, 0, kSize, kSize, WHITENESS));
    ASSERT_TRUE(Play(RedFill().Add(type, words).Bytes())) << type;
    std::string picture;
    for (int y = 0; y < 10; ++y) picture += Row(y) + "\n";
    drawn.push_back(picture);
  }
  // Without this check, three blank pictures would also compare equal.
  EXPECT_NE(drawn[0].find("..rrrrrrrrrr"), std::string::npos) << drawn[0];
  EXPECT_EQ(drawn[1], drawn[0]);
  EXPECT_EQ(drawn[2], drawn[0]);
}

TEST_F(EmfPlayTest, RegionFillsPaintTheirRectangles) {
  // Object 2 a blue brush; FILLRGN paints reference pixels x 1-3, y 1-2 blue, PAINTRGN x 6-7 red.
  ASSERT_TRUE(Play(RedFill()
                       .Add(EMR_CREATEBRUSHINDIRECT, {2, BS_SOLID, kBlue, 0})
                       .Add(EMR_FILLRGN, {0, 0, 0, 0, 48, 2, 32, 1, 1, 16, 1, 1, 4, 3, 1, 1, 4, 3})
                       .Add(EMR_PAINTRGN, {0, 0, 0, 0, 48, 32, 1, 1, 16, 6, 1, 8, 2, 6, 1, 8, 2})
                       .Bytes()));
  // FILLRGN names its brush, slot 2, while PAINTRGN uses the selected red one. No pen is involved,
  // so the rectangles lose no edge: x 1-4 fills three columns.
  EXPECT_EQ(Row(0), "....................");
  EXPECT_EQ(Row(1), ".bbb..rr............");
  EXPECT_EQ(Row(2), ".bbb................");
  EXPECT_EQ(Row(3), "....................");
}

TEST_F(EmfPlayTest, PixelStockBrushAndDeletedObjects) {
  // The black stock brush replaces object 1 before that is deleted, so the rectangle is drawn with
  // a valid brush. The null pen leaves 2 x 2 pixels of its 3 x 3 box.
  ASSERT_TRUE(Play(RedFill()
                       .Add(EMR_SETPIXELV, {15, 15, kBlue})
                       .Add(EMR_SELECTOBJECT, {kStock | BLACK_BRUSH})
                       .Add(EMR_DELETEOBJECT, {1})
                       .Add(EMR_RECTANGLE, {0, 0, 3, 3})
                       .Bytes()));
  EXPECT_EQ(Row(15, 14, 17), ".b.");
  EXPECT_EQ(Row(0, 0, 4), "##..");
}

TEST_F(EmfPlayTest, DibPatternBrushTilesFromTheOrigin) {
  // A 2 x 2 24-bit pattern, bottom-up: the top row blue then white, the bottom row white then blue.
  std::vector<std::uint32_t> words = {1, DIB_RGB_COLORS, 32, 40, 72, 16};
  // Offsets in the record count from its start: 8 bytes of type and size plus six words put this
  // header at 32, and its 40 bytes put the pixels at 72. Planes and bit depth share one word, with
  // the planes in the low half.
  const std::vector<std::uint32_t> header = {40, 2, 2, 1 | (24u << 16), BI_RGB, 16, 0, 0, 0, 0};
  words.insert(words.end(), header.begin(), header.end());
  // Bottom row first: white, blue; then the top row: blue, white (BGR, rows padded to 8 bytes).
  words.insert(words.end(), {0xFFFFFFFFu, 0x00000000u, 0xFF0000FFu, 0x0000FFFFu});
  EmfBuilder emf(kFrame);
  emf.Add(EMR_CREATEDIBPATTERNBRUSHPT, words)
      .Add(EMR_SELECTOBJECT, {1})
      .Add(EMR_SELECTOBJECT, {kStock | NULL_PEN})
      .Add(EMR_RECTANGLE, {0, 0, 5, 3});
  ASSERT_TRUE(Play(emf.Bytes()));
  // The null pen trims the 5 x 3 box to 4 x 2 pixels, two full tiles side by side.
  EXPECT_EQ(Row(0, 0, 4), "b.b.");
  EXPECT_EQ(Row(1, 0, 4), ".b.b");
}

TEST_F(EmfPlayTest, GeometricPenWidthFollowsTheScale) {
  EmfBuilder emf(kFrame);
  emf.Add(EMR_CREATEPEN, {1, PS_SOLID, 4, 0, kBlack}).Add(EMR_SELECTOBJECT, {1});
  // Column 10 is well away from the line's ends, so its caps do not affect the count. At double
  // size the same point is column 20, and the width of 4 becomes 8.
  emf.Add(EMR_MOVETOEX, {2, 10}).Add(EMR_LINETO, {18, 10});
  ASSERT_TRUE(Play(emf.Bytes()));
  EXPECT_EQ(CountInColumn(10, '#'), 4);
  ASSERT_TRUE(PatBlt(dc_, 0, 0, kSize, kSize, WHITENESS));
  ASSERT_TRUE(Play(emf.Bytes(), RECT{0, 0, 40, 40}));
  EXPECT_EQ(CountInColumn(20, '#'), 8);
}

TEST_F(EmfPlayTest, TurnedRectangleAndEllipseAreDrawnAsTheirOutlines) {
  // A quarter turn about the origin, then 20 across: x' = 20 - y, y' = x.
  const std::vector<std::uint32_t> turn = {0, EmfBuilder::Float(1), EmfBuilder::Float(-1), 0, EmfBuilder::Float(20), 0};
  // Corner (2, 2) goes to (18, 2) and corner (10, 6) to (14, 10).
  ASSERT_TRUE(Play(RedFill().Add(EMR_SETWORLDTRANSFORM, turn).Add(EMR_RECTANGLE, {2, 2, 10, 6}).Bytes()));
  // The box x 2-10, y 2-6 turns into x 14-18, y 2-10.
  EXPECT_EQ(Row(5), "..............rrrr..");
  // The turned box ends at y 10. Unlike an upright rectangle with the null pen, it keeps its full
  // width of four columns.
  EXPECT_EQ(Row(11), "....................");
  ASSERT_TRUE(PatBlt(dc_, 0, 0, kSize, kSize, WHITENESS));
  // The ellipse's 20 x 10 box turns into x 10-20, y 0-20.
  ASSERT_TRUE(Play(RedFill().Add(EMR_SETWORLDTRANSFORM, turn).Add(EMR_ELLIPSE, {0, 0, 20, 10}).Bytes()));
  EXPECT_EQ(Row(10, 15, 16), "r");  // the centre, at (15, 10)
  EXPECT_EQ(Row(0, 11, 12), ".");   // a corner of the box stays empty
  EXPECT_EQ(Row(19, 11, 12), ".");
}

TEST_F(EmfPlayTest, RecordsThePlatformCannotDrawAreSkippedAndCounted) {
  std::vector<std::uint32_t> plg(33, 0);  // PLGBLT without bitmaps: 140 bytes
  ASSERT_TRUE(Play(RedFill()
                       .Add(EMR_PLGBLT, plg)
                       .Add(200, {1, 2})
                       .Add(EMR_PLGBLT, plg)
                       .Add(EMR_RECTANGLE, {2, 2, 10, 7})
                       .Bytes()));
  // Skipped records do not fail the play. The text groups them by type with a count, even when
  // another record comes between two of the same type.
  char text[256] = {};
  LumoGetEnhMetaFileSkipped(text, sizeof text);
  EXPECT_STREQ(text, "EMR_PLGBLT x2, an unknown record (200) x1");
  EXPECT_EQ(Row(2), "..rrrrrrr...........");
}

TEST_F(EmfPlayTest, DestinationStateComesBackAfterPlay) {
  HBRUSH blue = CreateSolidBrush(kBlue);
  SelectObject(dc_, blue);
  SetMapMode(dc_, MM_TEXT);
  // The metafile leaves two saved levels, a one-pixel clip, its own brush and R2_NOT behind; all
  // of them have to be undone by the time the play returns.
  ASSERT_TRUE(Play(RedFill()
                       .Add(EMR_SETROP2, {R2_NOT})
                       .Add(EMR_SAVEDC, {})
                       .Add(EMR_SAVEDC, {})
                       .Add(EMR_INTERSECTCLIPRECT, {0, 0, 1, 1})
                       .Bytes()));
  EXPECT_EQ(GetROP2(dc_), R2_COPYPEN);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), blue);
  RECT box{};
  GetClipBox(dc_, &box);
  EXPECT_EQ(box.right, kSize);
  // Only the metafile's own levels can be restored: -3 would reach the destination's.
  EXPECT_FALSE(Play(EmfBuilder().Add(EMR_SAVEDC, {}).Add(EMR_RESTOREDC, {U(-3)}).Bytes()));
  // The brush is deselected before it is deleted.
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  DeleteObject(blue);
}

// Filled in by the callback through its LPARAM argument, so it must outlive the enumeration.
struct Enumeration {
  int records = 0;
  DWORD handles = 0;
};

// Returning nonzero continues the enumeration. A rectangle is counted and then passed over without
// being played, while for other records the result of playing them decides whether the enumeration
// goes on.
int WINAPI PlayAllButRectangles(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data) {
  auto* seen = reinterpret_cast<Enumeration*>(data);
  ++seen->records;
  seen->handles = static_cast<DWORD>(handles);
  if (record->iType == EMR_RECTANGLE) return 1;
  return PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(handles));
}

TEST_F(EmfPlayTest, EnumerationHandsEveryRecordToTheCallback) {
  const Bytes bytes = RedFill().Add(EMR_RECTANGLE, {2, 2, 10, 7}).Add(EMR_ELLIPSE, {0, 10, 8, 18}).Bytes();
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_NE(metafile, nullptr);
  Enumeration seen;
  ASSERT_TRUE(EnumEnhMetaFile(dc_, metafile, PlayAllButRectangles, &seen, &kOneToOne));
  EXPECT_EQ(seen.records, 7);  // header, brush, two selections, rectangle, ellipse, end
  EXPECT_EQ(seen.handles, 8u);
  EXPECT_EQ(Row(3), "....................");
  // The ellipse after the skipped rectangle is still drawn: its box 0-8 by 10-18 has its centre at
  // (4, 14).
  EXPECT_EQ(Row(14, 3, 5), "rr");
  // Outside an enumeration there is no table to play with.
  HANDLETABLE table{};
  // A save record consists of just its type and its size, 8 bytes.
  const DWORD record[] = {EMR_SAVEDC, 8};
  EXPECT_FALSE(PlayEnhMetaFileRecord(dc_, &table, reinterpret_cast<const ENHMETARECORD*>(record), 8));
  DeleteEnhMetaFile(metafile);
}

int WINAPI PlayForged(HDC dc, HANDLETABLE* table, const ENHMETARECORD*, int handles, LPARAM data) {
  // A record of the callback's own whose point count reaches far past it.
  const DWORD forged[] = {EMR_POLYLINE, 36, 0, 0, 0, 0, 1000, 1, 1};
  *reinterpret_cast<BOOL*>(data) = PlayEnhMetaFileRecord(dc, table, reinterpret_cast<const ENHMETARECORD*>(forged),
                                                         static_cast<UINT>(handles));
  // Zero stops the enumeration after the first record, so EnumEnhMetaFile itself returns FALSE.
  return 0;
}

TEST_F(EmfPlayTest, RecordMadeByTheCallbackIsCheckedLikeAFile) {
  const Bytes bytes = EmfBuilder().Bytes();
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_NE(metafile, nullptr);
  // Starts as TRUE so that the test fails if the callback never runs.
  BOOL played = TRUE;
  EXPECT_FALSE(EnumEnhMetaFile(dc_, metafile, PlayForged, &played, &kOneToOne));
  EXPECT_FALSE(played);
  // The refusal must report invalid data. The 36-byte record has room for one point, but its count
  // claims 1000.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  DeleteEnhMetaFile(metafile);
}

}  // namespace

namespace {

TEST_F(EmfPlayTest, FrameRegionPaintsABandInsideItsEdge) {
  // The region x 2-9, y 2-7 framed one pixel wide and two high, in blue.
  ASSERT_TRUE(Play(RedFill()
                       .Add(EMR_CREATEBRUSHINDIRECT, {2, BS_SOLID, kBlue, 0})
                       .Add(EMR_FRAMERGN, {0, 0, 0, 0, 48, 2, 1, 2, 32, 1, 1, 16, 2, 2, 10, 8, 2, 2, 10, 8})
                       .Bytes()));
  // The band is one pixel wide at the sides, x 2 and x 9, and two high at the top and bottom, rows
  // 2-3 and 6-7. It lies wholly within the region, so rows 1 and 8 stay white.
  EXPECT_EQ(Row(1, 0, 12), "............");
  EXPECT_EQ(Row(2, 0, 12), "..bbbbbbbb..");
  EXPECT_EQ(Row(3, 0, 12), "..bbbbbbbb..");
  EXPECT_EQ(Row(4, 0, 12), "..b......b..");
  EXPECT_EQ(Row(5, 0, 12), "..b......b..");
  EXPECT_EQ(Row(6, 0, 12), "..bbbbbbbb..");
  EXPECT_EQ(Row(7, 0, 12), "..bbbbbbbb..");
  EXPECT_EQ(Row(8, 0, 12), "............");
}

}  // namespace
