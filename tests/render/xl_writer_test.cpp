// The PCL XL writer: data type encodings against hand-written bytes, the graphics-state cache,
// session, page, comment, raster and font operators read back by the job-stream reader.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sink/output_sink.h"
#include "win32/testing.h"
#include "xl_writer_fixture.h"

namespace lumo::render::testing {
namespace {

// Formats bytes for the failure messages. The limit counts bytes, not characters: with the
// default, 65 bytes give 64 pairs followed by "...", while exactly 64 give no dots. An empty
// vector gives an empty string.
std::string Hex(const Bytes& bytes, size_t limit = 64) {
  std::string text;
  // Two hex digits, the space and the terminator fill this exactly. The elements are unsigned
  // bytes, so "%02X" cannot grow to the eight digits that a sign-extended negative would give.
  char piece[4];
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    std::snprintf(piece, sizeof piece, "%02X ", bytes[i]);
    text += piece;
  }
  if (bytes.size() > limit) text += "...";
  return text;
}

// ---- Data types, against hand-written bytes ----

struct EncodingCase {
  // Becomes the last part of the generated test name, so it has to be unique within the table and
  // made of letters and digits.
  const char* name;
  // Calls one writer on the fixture's device and passes on its result, where 0 means success.
  std::function<int(RenderPdev*)> write;
  // The complete output of the call, not just its start: a stray byte before or after it fails the
  // case.
  Bytes expected;
};

// The operands sit at namespace scope because the table's lambdas capture nothing and the array
// writers take bare pointers. The storage has to be alive when the test runs, long after the table
// was built.
const std::vector<BYTE> kThreeBytes = {0x10, 0x20, 0x30};
// Each word has two different bytes, so a swapped byte order shows: 0x0102 must come out as 02 01
// and 0xFFFE as FE FF.
const std::vector<WORD> kTwoWords = {0x0102, 0xFFFE};
// One negative value and one above 255: -2 is written as FE FF and 300, which is 0x012C, as 2C 01.
const std::vector<SHORT> kTwoShorts = {-2, 300};

// Multi-byte values go out low byte first behind a type tag: 600 is 0x0258 and is written 58 02.
// An array puts its element count between tag and elements as a tagged value of its own, so three
// bytes become C8, then C0 03, then the data. The rows in pairs such as 255 and 256 sit on both
// sides of the point where a writer changes to a wider form.
const EncodingCase kEncodingCases[] = {
    {"UByte", [](RenderPdev* p) { return XlPutUByte(p, 0xAB); }, {0xC0, 0xAB}},
    {"UInt16", [](RenderPdev* p) { return XlPutUInt16(p, 0x1234); }, {0xC1, 0x34, 0x12}},
    {"UInt32", [](RenderPdev* p) { return XlPutUInt32(p, 0x12345678); }, {0xC2, 0x78, 0x56, 0x34, 0x12}},
    {"SInt16", [](RenderPdev* p) { return XlPutSInt16(p, -2); }, {0xC3, 0xFE, 0xFF}},
    {"Real32", [](RenderPdev* p) { return XlPutReal32(p, 1.5f); }, {0xC5, 0x00, 0x00, 0xC0, 0x3F}},
    {"UByteXY", [](RenderPdev* p) { return XlPutUByteXY(p, 1, 2); }, {0xD0, 0x01, 0x02}},
    {"UInt16XY", [](RenderPdev* p) { return XlPutUInt16XY(p, 600, 1200); }, {0xD1, 0x58, 0x02, 0xB0, 0x04}},
    {"SInt16XY", [](RenderPdev* p) { return XlPutSInt16XY(p, -1, 2); }, {0xD3, 0xFF, 0xFF, 0x02, 0x00}},
    {"Real32XY", [](RenderPdev* p) { return XlPutReal32XY(p, 1.0f, -2.0f); },
     {0xD5, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0}},
    {"UByteBox", [](RenderPdev* p) { return XlPutUByteBox(p, 1, 2, 3, 4); }, {0xE0, 1, 2, 3, 4}},
    {"SInt16Box", [](RenderPdev* p) { return XlPutSInt16Box(p, -10, 10, 100, 200); },
     {0xE3, 0xF6, 0xFF, 0x0A, 0x00, 0x64, 0x00, 0xC8, 0x00}},
    {"UByteArray", [](RenderPdev* p) { return XlPutUByteArray(p, 3, kThreeBytes.data()); },
     {0xC8, 0xC0, 0x03, 0x10, 0x20, 0x30}},
    {"UInt16Array", [](RenderPdev* p) { return XlPutUInt16Array(p, 2, kTwoWords.data()); },
     {0xC9, 0xC0, 0x02, 0x02, 0x01, 0xFE, 0xFF}},
    {"SInt16Array", [](RenderPdev* p) { return XlPutSInt16Array(p, 2, kTwoShorts.data()); },
     {0xCB, 0xC0, 0x02, 0xFE, 0xFF, 0x2C, 0x01}},
    {"AttrByteId", [](RenderPdev* p) { return XlPutAttr(p, 0x4B); }, {0xF8, 0x4B}},
    {"AttrHighestByteId", [](RenderPdev* p) { return XlPutAttr(p, 255); }, {0xF8, 0xFF}},
    {"AttrWordId", [](RenderPdev* p) { return XlPutAttr(p, 0x0123); }, {0xF9, 0x23, 0x01}},
    {"DataLength255", [](RenderPdev* p) { return XlPutDataLength(p, 255); }, {0xFB, 0xFF}},
    {"DataLength256", [](RenderPdev* p) { return XlPutDataLength(p, 256); }, {0xFA, 0x00, 0x01, 0x00, 0x00}},
    {"Data", [](RenderPdev* p) { return XlPutData(p, kThreeBytes.data(), 3); }, {0xFB, 0x03, 0x10, 0x20, 0x30}},
    {"Raw", [](RenderPdev* p) { return XlPutRaw(p, kThreeBytes.data(), 3); }, {0x10, 0x20, 0x30}},
    {"Tag", [](RenderPdev* p) { return XlPutTag(p, 0x41); }, {0x41}},
    // XlPutXY and XlPutBox take the values as signed 16-bit and choose the byte form for 0..255.
    {"XYByte", [](RenderPdev* p) { return XlPutXY(p, 255, 0); }, {0xD0, 0xFF, 0x00}},
    {"XYAbove255", [](RenderPdev* p) { return XlPutXY(p, 256, 0); }, {0xD3, 0x00, 0x01, 0x00, 0x00}},
    {"XYNegative", [](RenderPdev* p) { return XlPutXY(p, -1, 0); }, {0xD3, 0xFF, 0xFF, 0x00, 0x00}},
    {"XYNegativeY", [](RenderPdev* p) { return XlPutXY(p, 0, -1); }, {0xD3, 0x00, 0x00, 0xFF, 0xFF}},
    {"BoxByte", [](RenderPdev* p) { return XlPutBox(p, 0, 0, 255, 255); }, {0xE0, 0, 0, 255, 255}},
    {"BoxAbove255", [](RenderPdev* p) { return XlPutBox(p, 0, 0, 256, 1); },
     {0xE3, 0, 0, 0, 0, 0x00, 0x01, 0x01, 0x00}},
};

// Joins the device fixture with a table row, so each row runs on a freshly set up device and its
// output holds nothing from another row.
class XlEncoding : public XlWriterTest, public ::testing::WithParamInterface<EncodingCase> {};

// No frame is opened here. Session and page operators would otherwise stand in front of the value,
// and the comparison covers the whole output.
TEST_P(XlEncoding, WritesTheBytesOfTheBinding) {
  const EncodingCase& c = GetParam();
  ASSERT_EQ(c.write(pdev), 0);
  const Bytes written = Finish();
  EXPECT_EQ(written, c.expected) << "written:  " << Hex(written) << "\nexpected: " << Hex(c.expected);
}

// Without this name function the cases would be reported by index. It relies on the row names
// being unique, since GoogleTest refuses duplicate names in a suite.
INSTANTIATE_TEST_SUITE_P(DataTypes, XlEncoding, ::testing::ValuesIn(kEncodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A count above 255 no longer fits the one-byte form C0, so 300 = 0x012C is written as C1 2C 01.
// With the array tag this makes a header of four bytes in front of the elements.
TEST_F(XlWriterTest, ArrayOf300CarriesItsCountAsUInt16) {
  std::vector<BYTE> elements(300);
  // The cast wraps at 256, so elements 256 to 299 hold 0 to 43. Only the order and completeness of
  // the bytes matter to the comparison below.
  for (size_t i = 0; i < elements.size(); ++i) elements[i] = static_cast<BYTE>(i);
  ASSERT_EQ(XlPutUByteArray(pdev, 300, elements.data()), 0);
  const Bytes written = Finish();
  ASSERT_EQ(written.size(), 4u + 300u);
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), (Bytes{0xC8, 0xC1, 0x2C, 0x01}));
  EXPECT_EQ(Bytes(written.begin() + 4, written.end()), Bytes(elements.begin(), elements.end()));
}

// 256 elements take 512 bytes. The count must read 00 01 (256); a count of bytes would read 00 02.
// 256 is also the first count that needs the wider form.
TEST_F(XlWriterTest, UInt16ArrayOf256CountsElementsNotBytes) {
  std::vector<WORD> elements(256, 0x0A0B);
  ASSERT_EQ(XlPutUInt16Array(pdev, 256, elements.data()), 0);
  const Bytes written = Finish();
  ASSERT_EQ(written.size(), 4u + 512u);
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), (Bytes{0xC9, 0xC1, 0x00, 0x01}));
  // Elements are written low byte first, so 0x0A0B starts with 0B. A plain high-byte-first copy
  // would fail here although the size is right.
  EXPECT_EQ(written[4], 0x0B);
  EXPECT_EQ(written[5], 0x0A);
}

// 256 is the first length too large for the single byte after FB. The tag changes to FA with a
// 32-bit length, so five bytes precede the data instead of two.
TEST_F(XlWriterTest, DataOf256BytesHasTheFourByteLength) {
  const std::vector<BYTE> data(256, 0x5A);
  ASSERT_EQ(XlPutData(pdev, data.data(), 256), 0);
  const Bytes written = Finish();
  ASSERT_EQ(written.size(), 5u + 256u);
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 5), (Bytes{0xFA, 0x00, 0x01, 0x00, 0x00}));
}

// After the sink failed once, every writer fails, and a cached writer that failed leaves the
// cache as it was.
TEST_F(XlWriterTest, EveryWriterFailsAfterASinkFailure) {
  // Sets the failed state directly, so the writers below are tested against a failure that has
  // already happened rather than one they cause.
  MarkPdevWriteFailed(pdev);
  EXPECT_EQ(XlPutUByte(pdev, 1), -1);
  // Zero bytes to write is still a failure: the failed state is reported even when the call has
  // nothing to send.
  EXPECT_EQ(XlPutRaw(pdev, "x", 0), -1);
  EXPECT_EQ(XlNewPath(pdev), -1);
  EXPECT_EQ(XlSetBrushRGB(pdev, 255, 0, 0), -1);
  // The reset left the brush black. Had the failed call stored 255, a later request for red would
  // be taken as held and the cache would claim a colour that was not written.
  EXPECT_EQ(pdev->xlState.brush.rgb[0], 0);
  EXPECT_EQ(XlSetPenWidth(pdev, 9), -1);
  EXPECT_EQ(pdev->xlState.penWidth, 1);
  EXPECT_EQ(XlSetColorSpace(pdev, 1), -1);
  EXPECT_EQ(pdev->xlState.colorSpace, 2);
  // The temporary vector lives until the end of the full expression, so the pointer stays valid
  // for the whole call.
  EXPECT_EQ(XlLinePath(pdev, 1, std::vector<POINTL>{{1, 2}}.data()), -1);
  // The text writers record first.
  EXPECT_EQ(XlSetCharAngle(pdev, 90), -1);
  // Here the angle is 90 in spite of the -1, the reverse of the brush, pen width and colour space
  // above. Code that relies on an unchanged cache after a failure cannot count on it for this
  // field.
  EXPECT_EQ(pdev->xlState.charAngle, 90);
}

// ---- The graphics-state cache ----

// A cached writer called twice with the same values writes its operator once.
struct CachedCase {
  // Used as the test name suffix for both tests that run over this table.
  const char* name;
  // The operator tag counted in the page body, which is how a test tells a written call from a
  // skipped one.
  std::uint8_t op;
  // Called twice per test with the same arguments, so it must not depend on anything that changes
  // between the calls.
  std::function<int(RenderPdev*)> write;
};

// Two entries of three bytes. APaletteIsComparedByItsBytes copies this and changes the last byte,
// so the pair differs in nothing but content.
const std::vector<BYTE> kPalette = {0, 0, 0, 255, 255, 255};
const std::vector<WORD> kDashes = {10, 20, 30};
const std::vector<BYTE> kSubMode = {1};

// Each row must ask for something the reset state does not hold, such as pen width 12 against 1 or
// miter limit 4 against 10. A row that used the default would write nothing the first time, and
// the count would be 0 instead of 1.
const CachedCase kCachedCases[] = {
    {"ColorSpace", 0x6A, [](RenderPdev* p) { return XlSetColorSpace(p, 1); }},
    {"ColorSpacePalette", 0x6A, [](RenderPdev* p) { return XlSetColorSpacePalette(p, 1, 2, 6, kPalette.data()); }},
    {"BrushNull", 0x63, [](RenderPdev* p) { return XlSetBrushNull(p); }},
    {"BrushGray", 0x63, [](RenderPdev* p) { return XlSetBrushGray(p, 128); }},
    {"BrushRGB", 0x63, [](RenderPdev* p) { return XlSetBrushRGB(p, 1, 2, 3); }},
    {"PenNull", 0x79, [](RenderPdev* p) { return XlSetPenNull(p); }},
    {"PenGray", 0x79, [](RenderPdev* p) { return XlSetPenGray(p, 7); }},
    {"PenRGB", 0x79, [](RenderPdev* p) { return XlSetPenRGB(p, 9, 8, 7); }},
    {"FillMode", 0x6E, [](RenderPdev* p) { return XlSetFillMode(p, 1); }},
    {"MiterLimit", 0x73, [](RenderPdev* p) { return XlSetMiterLimit(p, 4); }},
    {"MiterLimitReal", 0x73, [](RenderPdev* p) { return XlSetMiterLimitReal(p, 2.5f); }},
    {"LineCap", 0x71, [](RenderPdev* p) { return XlSetLineCap(p, 1); }},
    {"LineJoin", 0x72, [](RenderPdev* p) { return XlSetLineJoin(p, 2); }},
    {"LineDash", 0x70, [](RenderPdev* p) { return XlSetLineDash(p, 3, kDashes.data(), 5); }},
    {"PenWidth", 0x7A, [](RenderPdev* p) { return XlSetPenWidth(p, 12); }},
    {"ClipRectangle", 0x68, [](RenderPdev* p) { return XlSetClipRectangle(p, 0, 10, 10, 500, 600); }},
    {"ClipMode", 0x7F, [](RenderPdev* p) { return XlSetClipMode(p, 1); }},
    {"PaintTxMode", 0x78, [](RenderPdev* p) { return XlSetPaintTxMode(p, 1); }},
    {"SourceTxMode", 0x7C, [](RenderPdev* p) { return XlSetSourceTxMode(p, 1); }},
    {"ROP", 0x7B, [](RenderPdev* p) { return XlSetROP(p, 0xCC); }},
};

class XlCached : public XlWriterTest, public ::testing::WithParamInterface<CachedCase> {};

// The first call differs from the defaults and is written; the second finds its values in the
// cache, returns 0 all the same and writes nothing. Counting within the page body keeps the
// frame's own operators out of the result.
TEST_P(XlCached, RepeatedStateIsWrittenOnce) {
  const CachedCase& c = GetParam();
  OpenFrame();
  ASSERT_EQ(c.write(pdev), 0);
  ASSERT_EQ(c.write(pdev), 0);
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(CountOps(ops, c.op), 1) << Dump(ops);
}

// The counterpart of the test above: with a reset between the two calls, the second must be
// written again. If the cache survived the reset, a new page would lack state that the printer
// dropped with the old one.
TEST_P(XlCached, ThePageResetForgetsTheState) {
  const CachedCase& c = GetParam();
  OpenFrame();
  ASSERT_EQ(c.write(pdev), 0);
  ResetXlStateCache(pdev);
  ASSERT_EQ(c.write(pdev), 0);
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(CountOps(ops, c.op), 2) << Dump(ops);
}

// Both tests of XlCached run for each row, so a new cached writer needs just one row here to be
// checked for repetition and for reset.
INSTANTIATE_TEST_SUITE_P(Writers, XlCached, ::testing::ValuesIn(kCachedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a page begins with is what the printer holds after BeginPage: nothing to write.
TEST_F(XlWriterTest, ThePageDefaultsNeedNoOperators) {
  // No frame is opened, so the output stays empty only if each call below finds its value already
  // held. The arguments must match what ResetXlStateCache stores; changing a default there without
  // changing it here makes an operator appear.
  ASSERT_EQ(XlSetColorSpace(pdev, 2), 0);
  ASSERT_EQ(XlSetBrushRGB(pdev, 0, 0, 0), 0);
  ASSERT_EQ(XlSetPenRGB(pdev, 0, 0, 0), 0);
  ASSERT_EQ(XlSetClipToPage(pdev), 0);
  ASSERT_EQ(XlSetClipMode(pdev, 0), 0);
  ASSERT_EQ(XlSetFillMode(pdev, 0), 0);
  ASSERT_EQ(XlSetMiterLimit(pdev, 10), 0);
  ASSERT_EQ(XlSetLineCap(pdev, 0), 0);
  ASSERT_EQ(XlSetLineJoin(pdev, 0), 0);
  ASSERT_EQ(XlSetSolidLine(pdev), 0);
  ASSERT_EQ(XlSetPenWidth(pdev, 1), 0);
  ASSERT_EQ(XlSetPaintTxMode(pdev, 0), 0);
  ASSERT_EQ(XlSetSourceTxMode(pdev, 0), 0);
  ASSERT_EQ(XlSetROP(pdev, 252), 0);
  ASSERT_EQ(XlSetPageDefaultCTM(pdev), 0);
  EXPECT_TRUE(Finish().empty());
}

TEST_F(XlWriterTest, ResetGivesTheDefinedStartingState) {
  // Fills the cache with a recognisable pattern first. A field that the reset forgot would then
  // keep 0xA5 bytes, where a zeroed device could hide the omission.
  std::memset(&pdev->xlState, 0xA5, sizeof pdev->xlState);
  // The path stage's clip lives outside xlState, so the memset above does not reach it and it has
  // to be dirtied separately.
  pdev->clipCache.state = kXlClipRectangle;
  pdev->clipCache.rectangle[2] = 0xA5;
  ResetXlStateCache(pdev);
  const XlStateCache& c = pdev->xlState;
  EXPECT_EQ(c.colorSpace, 2);
  EXPECT_EQ(c.paletteLength, 0);
  EXPECT_EQ(c.brush.kind, kXlSourceRgb);
  EXPECT_EQ(c.pen.kind, kXlSourceRgb);
  EXPECT_EQ(c.brush.patternColorSpace, 2);
  EXPECT_EQ(c.pen.patternPaletteLength, 0);
  EXPECT_EQ(c.brush.patternDataLength, 0);
  EXPECT_EQ(c.clipState, kXlClipPage);
  // Marks the page's own transform as active, which is why XlSetPageDefaultCTM writes nothing on a
  // fresh page.
  EXPECT_EQ(c.defaultTransform, 1u);
  EXPECT_EQ(c.miterLimit, 10);
  // A value no caller would use as a limit: it means the real form is not held, so the first
  // XlSetMiterLimitReal is written even for 10.0, numerically equal to the integer default.
  EXPECT_EQ(c.miterLimitReal, -1.0f);
  EXPECT_EQ(c.dashCount, 0);
  EXPECT_EQ(c.penWidth, 1);
  EXPECT_EQ(c.rop3, 252);
  // Text state starts out unknown, unlike colours and line settings. Until an XlText succeeds, the
  // character writers send their operators even when the value equals the one stored here.
  EXPECT_EQ(c.textStateInvalid, 1u);
  EXPECT_EQ(c.charScaleX, 1.0f);
  EXPECT_EQ(c.charScaleY, 1.0f);
  EXPECT_STREQ(c.fontName, "No Font");
  EXPECT_EQ(c.symbolSet, 0);
  // The path stage's clip is reset with it: stale until the next drawing call sets one.
  EXPECT_EQ(pdev->clipCache.state, kXlClipStale);
  EXPECT_EQ(pdev->clipCache.rectangle[2], 0);
  EXPECT_EQ(pdev->clipCache.pathCopy, nullptr);
}

// Colours have no meaning apart from their colour space, so changing the space makes brush and pen
// unknown. Going from 2 to 1 and back to 2 ends at the starting space, yet the old colours are not
// restored: the brush is written a second time, and the pen is written although black is the page
// default.
TEST_F(XlWriterTest, AnotherColorSpaceMakesTheBrushWriteAgain) {
  OpenFrame();
  ASSERT_EQ(XlSetBrushRGB(pdev, 10, 20, 30), 0);
  ASSERT_EQ(XlSetBrushRGB(pdev, 10, 20, 30), 0);
  ASSERT_EQ(XlSetColorSpace(pdev, 1), 0);
  ASSERT_EQ(XlSetColorSpace(pdev, 2), 0);
  ASSERT_EQ(XlSetBrushRGB(pdev, 10, 20, 30), 0);
  ASSERT_EQ(XlSetPenRGB(pdev, 0, 0, 0), 0);  // the pen was unknown too
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(CountOps(ops, 0x63), 2) << Dump(ops);
  EXPECT_EQ(CountOps(ops, 0x79), 1) << Dump(ops);
  EXPECT_EQ(CountOps(ops, 0x6A), 2) << Dump(ops);
}

TEST_F(XlWriterTest, APaletteIsComparedByItsBytes) {
  // A copy, because the shared palette is const and used by other tests.
  std::vector<BYTE> other = kPalette;
  other[5] = 254;
  OpenFrame();
  // The space is 2 in all four calls, so only the palette decides. The first call adds one, the
  // second differs in its last byte (254 for 255), the third removes it, and the fourth finds
  // nothing to change: three operators.
  ASSERT_EQ(XlSetColorSpacePalette(pdev, 2, 2, 6, kPalette.data()), 0);
  ASSERT_EQ(XlSetColorSpacePalette(pdev, 2, 2, 6, other.data()), 0);
  ASSERT_EQ(XlSetColorSpace(pdev, 2), 0);  // a palette is held: written
  ASSERT_EQ(XlSetColorSpace(pdev, 2), 0);
  // Had any of these calls counted as a change of space, the brush would now be unknown and its
  // kind would no longer be RGB.
  EXPECT_EQ(pdev->xlState.brush.kind, kXlSourceRgb);  // the space itself never changed
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(CountOps(ops, 0x6A), 3) << Dump(ops);
}

// The length field gets a marker in place of 1024, so a later comparison cannot mistake the
// uncopied bytes for held ones. The palette itself must still go out in full, which is why the
// output is longer than 1024 bytes.
TEST_F(XlWriterTest, APaletteOver768BytesIsNeverCached) {
  std::vector<BYTE> large(1024, 1);
  ASSERT_EQ(XlSetColorSpacePalette(pdev, 2, 2, 1024, large.data()), 0);
  EXPECT_EQ(pdev->xlState.paletteLength, kXlLengthNotCached);
  const size_t once = Finish().size();
  EXPECT_GT(once, 1024u);
}

TEST_F(XlWriterTest, ThirtyDashesAreWrittenEveryTime) {
  std::vector<WORD> dashes(30);
  // Gives 1 to 30, with no zero element among them.
  for (size_t i = 0; i < dashes.size(); ++i) dashes[i] = static_cast<WORD>(i + 1);
  OpenFrame();
  // Thirty elements are too many for the cache to keep, so the identical second call is written as
  // well. The solid line then follows as the third operator: the cache must remember that some
  // dash is active even though it cannot say which.
  ASSERT_EQ(XlSetLineDash(pdev, 30, dashes.data(), 0), 0);
  ASSERT_EQ(XlSetLineDash(pdev, 30, dashes.data(), 0), 0);
  ASSERT_EQ(XlSetSolidLine(pdev), 0);  // not cached counts as a dash held
  const auto ops = CloseFrameAndRead();
  ASSERT_EQ(CountOps(ops, 0x70), 3) << Dump(ops);
  EXPECT_EQ(AttrValue(ops[0], xl::LineDashStyle).size(), 30u);
  // An offset of 0 is left out of the operator; ADashDiffersByItsOffsetAndElements shows that 4 is
  // written.
  EXPECT_EQ(ops[0].find(xl::DashOffset), nullptr);
  EXPECT_NE(ops[2].find(xl::SolidLine), nullptr);
}

// Of seven calls five are written. The first four differ in turn from what is held: a new dash,
// another offset, another last element, fewer elements. The repeated two-element dash and the
// repeated solid line are skipped.
TEST_F(XlWriterTest, ADashDiffersByItsOffsetAndElements) {
  const std::vector<WORD> other = {10, 20, 31};
  OpenFrame();
  ASSERT_EQ(XlSetLineDash(pdev, 3, kDashes.data(), 0), 0);
  ASSERT_EQ(XlSetLineDash(pdev, 3, kDashes.data(), 4), 0);
  ASSERT_EQ(XlSetLineDash(pdev, 3, other.data(), 4), 0);
  // These two elements equal the start of the three that are held. Comparing elements alone would
  // find no difference, so the count has to be compared too.
  ASSERT_EQ(XlSetLineDash(pdev, 2, other.data(), 4), 0);
  ASSERT_EQ(XlSetLineDash(pdev, 2, other.data(), 4), 0);
  ASSERT_EQ(XlSetSolidLine(pdev), 0);
  ASSERT_EQ(XlSetSolidLine(pdev), 0);
  const auto ops = CloseFrameAndRead();
  ASSERT_EQ(CountOps(ops, 0x70), 5) << Dump(ops);
  EXPECT_EQ(AttrValue(ops[1], xl::DashOffset), std::vector<double>{4});
}

// The integer and the real form are separate states even at the same number. Integer 10 is the
// default and writes nothing, then real, integer and real again each displace the other form:
// three operators, in the types checked below.
TEST_F(XlWriterTest, TheMiterLimitFormsReplaceEachOther) {
  OpenFrame();
  ASSERT_EQ(XlSetMiterLimit(pdev, 10), 0);  // the page default
  ASSERT_EQ(XlSetMiterLimitReal(pdev, 10.0f), 0);
  ASSERT_EQ(XlSetMiterLimit(pdev, 10), 0);
  ASSERT_EQ(XlSetMiterLimitReal(pdev, 10.0f), 0);
  const auto ops = CloseFrameAndRead();
  ASSERT_EQ(CountOps(ops, 0x73), 3) << Dump(ops);
  EXPECT_EQ(ops[0].find(xl::MiterLength)->value.type, xl::DataType::Real32);
  EXPECT_EQ(ops[1].find(xl::MiterLength)->value.type, xl::DataType::UInt16);
}

// A clip box is given in page coordinates, so after a transform the same four numbers describe
// another area. A held rectangle is therefore marked stale and must be sent again, while a clip to
// the whole page has no box to go out of date and stays as it is.
TEST_F(XlWriterTest, APageTransformMakesAHeldClipStale) {
  OpenFrame();
  ASSERT_EQ(XlSetPageDefaultCTM(pdev), 0);  // already default: nothing
  ASSERT_EQ(XlSetClipRectangle(pdev, 0, 10, 20, 30, 40), 0);
  // Writes a transform and makes the rectangle above stale, so the identical call after it is the
  // second 0x68 operator.
  ASSERT_EQ(XlSetPageOrigin(pdev, 100, 100), 0);
  EXPECT_EQ(pdev->xlState.clipState, kXlClipStale);
  EXPECT_EQ(pdev->xlState.defaultTransform, 0u);
  ASSERT_EQ(XlSetClipRectangle(pdev, 0, 10, 20, 30, 40), 0);
  // The origin change left the default transform, so this call is written; the next one is not.
  // Returning to the default also makes the rectangle stale rather than bringing back the first
  // one.
  ASSERT_EQ(XlSetPageDefaultCTM(pdev), 0);
  ASSERT_EQ(XlSetPageDefaultCTM(pdev), 0);
  EXPECT_EQ(pdev->xlState.clipState, kXlClipStale);
  // From the stale state this has to be written. The repeat is skipped, which leaves one 0x69
  // operator.
  ASSERT_EQ(XlSetClipToPage(pdev), 0);
  ASSERT_EQ(XlSetClipToPage(pdev), 0);
  ASSERT_EQ(XlSetPageScale(pdev, 2.0f, 2.0f), 0);  // no clip held: the clip stays page
  EXPECT_EQ(pdev->xlState.clipState, kXlClipPage);
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(CountOps(ops, 0x68), 2) << Dump(ops);
  EXPECT_EQ(CountOps(ops, 0x74), 1) << Dump(ops);
  EXPECT_EQ(CountOps(ops, 0x69), 1) << Dump(ops);
}

// The region number is part of the comparison as well as the box: calls two and three each change
// just one number and are both written.
TEST_F(XlWriterTest, AClipRectangleDiffersByRegionAndBox) {
  OpenFrame();
  ASSERT_EQ(XlSetClipRectangle(pdev, 0, 10, 20, 30, 40), 0);
  ASSERT_EQ(XlSetClipRectangle(pdev, 1, 10, 20, 30, 40), 0);
  ASSERT_EQ(XlSetClipRectangle(pdev, 1, 10, 20, 30, 41), 0);
  // Replaces the clip, so the rectangle from the line above is no longer in force and the same
  // request must go out again as the fourth 0x68.
  ASSERT_EQ(XlSetClipReplace(pdev, 1), 0);
  ASSERT_EQ(XlSetClipRectangle(pdev, 1, 10, 20, 30, 41), 0);
  const auto ops = CloseFrameAndRead();
  ASSERT_EQ(CountOps(ops, 0x68), 4) << Dump(ops);
  EXPECT_EQ(AttrValue(ops[0], xl::BoundingBox), (std::vector<double>{10, 20, 30, 40}));
  EXPECT_EQ(AttrValue(ops[1], xl::ClipRegion), std::vector<double>{1});
}

// A pattern selected by id leaves the colour the cache held: the same colour must go out again.
TEST_F(XlWriterTest, ASelectedPatternReplacesTheHeldColour) {
  // Black is what the reset cache holds, which makes this the hard case: if selecting a pattern
  // left the brush kind at RGB, the following black brush would be skipped and the pattern would
  // go on painting.
  OpenFrame();
  ASSERT_EQ(XlSetBrushPattern(pdev, 5, 0, 0, 0, 0), 0);
  ASSERT_EQ(XlSetBrushRGB(pdev, 0, 0, 0), 0);
  ASSERT_EQ(XlSetPenPattern(pdev, 6, 3, 4, 16, 16), 0);
  ASSERT_EQ(XlSetPenRGB(pdev, 0, 0, 0), 0);
  const auto ops = CloseFrameAndRead();
  ASSERT_EQ(ops.size(), 4u) << Dump(ops);
  // Origin and size were passed as zeros and are left out; the pen pattern below passes nonzero
  // values and has both.
  EXPECT_EQ(ops[0].find(xl::PatternOrigin), nullptr);
  EXPECT_EQ(ops[0].find(xl::NewDestinationSize), nullptr);
  EXPECT_EQ(AttrValue(ops[2], xl::PatternOrigin), (std::vector<double>{3, 4}));
  EXPECT_EQ(AttrValue(ops[2], xl::NewDestinationSize), (std::vector<double>{16, 16}));
  EXPECT_NE(ops[1].find(xl::RGBColor), nullptr);
  EXPECT_NE(ops[3].find(xl::RGBColor), nullptr);
}

// ---- Raster patterns as brush and pen ----

XlRastPattern EightByEight(const std::vector<BYTE>& data) {
  // Zero initialisation leaves the origin and palette fields empty, and callers set just the ones
  // they test. The pattern keeps a pointer to the caller's bytes, so the vector must stay alive
  // and must not reallocate while the pattern is in use.
  XlRastPattern pattern{};
  pattern.colorSpace = 1;
  pattern.colorMapping = 0;
  pattern.colorDepth = 0;
  pattern.sourceWidth = 8;
  // Eight 1-bit pixels need one byte, padded to four, so 32 bytes make 8 rows. Another size yields
  // another height, and dataLength below follows in the same way, keeping both in step.
  pattern.sourceHeight = static_cast<WORD>(data.size() / 4);  // 4 bytes a padded 1-bit row
  pattern.destinationWidth = 32;
  pattern.destinationHeight = 32;
  // The same number as selectId: the definition stores the pattern under 7 and the brush or pen
  // then picks it by 7. If they differed, the selection would name a pattern this code did not
  // define.
  pattern.defineId = 7;
  pattern.persistence = 0;
  pattern.selectId = 7;
  pattern.compression = 0;
  pattern.pad = 4;
  pattern.dataLength = static_cast<DWORD>(data.size());
  pattern.data = data.data();
  return pattern;
}

// Fixes the order of the five operators. The colour space goes first because the pattern data is
// read in it, then the definition is opened, filled and closed, and only then can the brush select
// it by id.
TEST_F(XlWriterTest, ARasterPatternIsDefinedAndSelected) {
  const std::vector<BYTE> data(32, 0xAA);
  OpenFrame();
  ASSERT_EQ(XlUseBrushRastPattern(pdev, EightByEight(data)), 0);
  const auto ops = CloseFrameAndRead();
  ASSERT_EQ(ops.size(), 5u) << Dump(ops);
  EXPECT_EQ(ops[0].tag, 0x6A);
  EXPECT_EQ(AttrValue(ops[0], xl::ColorSpace), std::vector<double>{1});
  EXPECT_EQ(ops[1].tag, 0xB3);
  EXPECT_EQ(AttrValue(ops[1], xl::PatternDefineID), std::vector<double>{7});
  EXPECT_EQ(AttrValue(ops[1], xl::DestinationSize), (std::vector<double>{32, 32}));
  EXPECT_EQ(ops[2].tag, 0xB4);
  EXPECT_EQ(AttrValue(ops[2], xl::StartLine), std::vector<double>{0});
  EXPECT_EQ(AttrValue(ops[2], xl::BlockHeight), std::vector<double>{8});
  // Padding to four bytes is the default and is not spelled out. AnImageInTwoBlocksReadsBack has
  // the opposite case, where a padding of 1 must be written.
  EXPECT_EQ(ops[2].find(xl::PadBytesMultiple), nullptr);
  EXPECT_EQ(ops[2].data, data);
  EXPECT_EQ(ops[3].tag, 0xB5);
  EXPECT_EQ(ops[4].tag, 0x63);
  EXPECT_EQ(AttrValue(ops[4], xl::PatternSelectID), std::vector<double>{7});
  EXPECT_EQ(pdev->xlState.brush.kind, kXlSourcePattern);
  // The brush remembers the pattern's space next to the pattern itself, so a later comparison can
  // tell equal bytes in another space apart.
  EXPECT_EQ(pdev->xlState.brush.patternColorSpace, 1);
}

struct PatternChange {
  const char* name;
  // Receives the second pattern and its bytes and changes either or both. It need not fix the data
  // pointer or length; the test does that afterwards.
  std::function<void(XlRastPattern*, std::vector<BYTE>*)> change;
  // How many of the three calls (first pattern, changed pattern, changed pattern again) must
  // define a pattern: 1 if the change makes no difference, 2 if it does, 3 if the changed one
  // cannot be cached.
  int expectedDefinitions;
};

// Apart from the first and last rows, each changes a single property and must cause exactly one
// more definition. A property missing from the cache's comparison would show as 1 instead of 2.
const PatternChange kPatternChanges[] = {
    {"Same", [](XlRastPattern*, std::vector<BYTE>*) {}, 1},
    {"OtherBytes", [](XlRastPattern*, std::vector<BYTE>* d) { (*d)[31] = 0x55; }, 2},
    {"OtherColorSpace", [](XlRastPattern* p, std::vector<BYTE>*) { p->colorSpace = 2; }, 2},
    {"OtherOrigin", [](XlRastPattern* p, std::vector<BYTE>*) { p->originX = 3; }, 2},
    {"OtherShape", [](XlRastPattern* p, std::vector<BYTE>*) {
       // Sixteen 1-bit pixels take two bytes, padded to four, and eight rows again make 32. The
       // data is byte for byte the same, so only the width can reveal the change.
       p->sourceWidth = 16;  // rows of 2 bytes padded to 4: the same 32 bytes
       p->sourceHeight = 8;
     }, 2},
    {"OtherDestination", [](XlRastPattern* p, std::vector<BYTE>*) { p->destinationWidth = 64; }, 2},
    {"OverTheCacheSize",
     [](XlRastPattern* p, std::vector<BYTE>* d) {
       // 200 bytes at four a row are 50 rows, so the pattern remains consistent. It is too large
       // to be kept, and so the third call defines it again: one definition for the first pattern
       // and two for this one.
       d->assign(200, 0x11);
       p->sourceHeight = 50;
     },
     3},
};

class XlPatternCache : public XlWriterTest, public ::testing::WithParamInterface<PatternChange> {};

// Runs through the pen so that the pen's half of the cache is covered; the brush has its own test
// above.
TEST_P(XlPatternCache, ThePatternIsDefinedAgainOnlyWhenItPaintsDifferently) {
  const PatternChange& c = GetParam();
  std::vector<BYTE> first(32, 0xAA);
  std::vector<BYTE> second = first;
  XlRastPattern a = EightByEight(first);
  XlRastPattern b = a;
  c.change(&b, &second);
  // Has to come after the change: the copy still points at the first vector, and assign may have
  // moved the second one's storage.
  b.data = second.data();
  b.dataLength = static_cast<DWORD>(second.size());
  OpenFrame();
  ASSERT_EQ(XlUsePenRastPattern(pdev, a), 0);
  ASSERT_EQ(XlUsePenRastPattern(pdev, b), 0);
  ASSERT_EQ(XlUsePenRastPattern(pdev, b), 0);
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(CountOps(ops, 0xB3), c.expectedDefinitions) << Dump(ops);
  // Defining and selecting go together, so the pen operator appears exactly as often as the
  // definition. A skipped pattern skips both.
  EXPECT_EQ(CountOps(ops, 0x79), c.expectedDefinitions) << Dump(ops);
  // Brush and pen are held separately; using a pattern as the pen must not touch the brush.
  EXPECT_EQ(CountOps(ops, 0x63), 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, XlPatternCache, ::testing::ValuesIn(kPatternChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// The palette is recorded twice, once for the main colour space and once with the brush. The first
// copy can be dropped while the brush still paints with its own.
TEST_F(XlWriterTest, APalettedPatternKeepsItsPaletteApartFromTheMainSpace) {
  std::vector<BYTE> data(32, 0x0F);
  XlRastPattern pattern = EightByEight(data);
  pattern.colorSpace = 2;
  pattern.colorMapping = 1;
  pattern.paletteDepth = 2;
  pattern.paletteLength = static_cast<WORD>(kPalette.size());
  pattern.palette = kPalette.data();
  OpenFrame();
  // Writes the colour space with the palette, the first 0x6A, followed by the single definition.
  ASSERT_EQ(XlUseBrushRastPattern(pdev, pattern), 0);
  ASSERT_EQ(XlSetColorSpace(pdev, 2), 0);  // the palette must go: written
  // The main space no longer has a palette, but the brush's copy still matches, so neither the
  // palette nor the definition is sent. Comparing against the main space instead would give a
  // second definition and a third 0x6A.
  ASSERT_EQ(XlUseBrushRastPattern(pdev, pattern), 0);  // the same space: still held
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(CountOps(ops, 0xB3), 1) << Dump(ops);
  EXPECT_EQ(CountOps(ops, 0x6A), 2) << Dump(ops);
  EXPECT_EQ(AttrValue(ops[0], xl::PaletteData), (std::vector<double>{0, 0, 0, 255, 255, 255}));
  // Six bytes are still recorded for the brush although the main space gave its palette up two
  // calls earlier.
  EXPECT_EQ(pdev->xlState.brush.patternPaletteLength, 6);
}

// ---- Text state ----

const BYTE kFontName[] = "Courier         ";

// Six of the seven-odd font requests are written: two while the text state is invalid, one each
// for a new size, a shorter name and another symbol set, and one after the reset. Only the request
// straight after the text is skipped.
TEST_F(XlWriterTest, CharacterWritersWriteUntilTextHasGoneOut) {
  const WORD codes[] = {0x41, 0x42};
  OpenFrame();
  ASSERT_EQ(XlSetFont(pdev, 16, kFontName, 12.0f, 629), 0);
  ASSERT_EQ(XlSetFont(pdev, 16, kFontName, 12.0f, 629), 0);  // invalid text state: again
  ASSERT_EQ(XlSetCharAngle(pdev, 0), 0);
  // A successful text operator makes the character state valid; from here on equal values are
  // skipped.
  ASSERT_EQ(XlText(pdev, 2, codes, false, false, nullptr, nullptr), 0);
  ASSERT_EQ(XlSetFont(pdev, 16, kFontName, 12.0f, 629), 0);  // held
  ASSERT_EQ(XlSetCharAngle(pdev, 0), 0);                     // held
  ASSERT_EQ(XlSetFont(pdev, 16, kFontName, 14.0f, 629), 0);
  // Fifteen bytes of the same padded name: dropping one trailing space already makes a different
  // name, because the length is compared too.
  ASSERT_EQ(XlSetFont(pdev, 15, kFontName, 14.0f, 629), 0);
  ASSERT_EQ(XlSetFont(pdev, 15, kFontName, 14.0f, 277), 0);
  // Makes the text state invalid once more, so the identical font below is written.
  ResetXlTextState(pdev);
  ASSERT_EQ(XlSetFont(pdev, 15, kFontName, 14.0f, 277), 0);
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(CountOps(ops, 0x6F), 6) << Dump(ops);
  EXPECT_EQ(CountOps(ops, 0x64), 1) << Dump(ops);
  EXPECT_EQ(ops[0].find(xl::FontName)->value.text(), std::string(reinterpret_cast<const char*>(kFontName), 16));
  EXPECT_EQ(AttrValue(ops[0], xl::CharSize), std::vector<double>{12.0});
  EXPECT_EQ(AttrValue(ops[0], xl::SymbolSet), std::vector<double>{629});
}

// Once the text state is valid, a new scale or shear is followed by the held angle, which makes
// two operators per change. The seven are scale, angle, text, scale, angle, shear, angle; the two
// repeated calls add none.
TEST_F(XlWriterTest, ScaleAndShearRepeatTheHeldAngle) {
  const WORD codes[] = {0x41};
  OpenFrame();
  // The state is still invalid, so only the scale goes out, with no angle to repeat yet.
  ASSERT_EQ(XlSetCharScale(pdev, 2.0f, 1.0f), 0);  // invalid state: no angle repeated
  ASSERT_EQ(XlSetCharAngle(pdev, 90), 0);
  ASSERT_EQ(XlText(pdev, 1, codes, false, false, nullptr, nullptr), 0);
  ASSERT_EQ(XlSetCharScale(pdev, 2.0f, 1.0f), 0);  // held
  ASSERT_EQ(XlSetCharScale(pdev, 1.0f, 1.0f), 0);
  ASSERT_EQ(XlSetCharShear(pdev, 0.5f, 0.0f), 0);
  ASSERT_EQ(XlSetCharShear(pdev, 0.5f, 0.0f), 0);
  const auto ops = CloseFrameAndRead();
  ASSERT_EQ(ops.size(), 7u) << Dump(ops);
  EXPECT_EQ(ops[0].tag, 0x65);
  EXPECT_EQ(ops[1].tag, 0x64);
  EXPECT_EQ(ops[2].tag, 0xA8);
  EXPECT_EQ(ops[3].tag, 0x65);
  EXPECT_EQ(ops[4].tag, 0x64);
  // The angle set before the text comes back unchanged. Sending 0 here would turn the characters
  // upright after a mere change of scale.
  EXPECT_EQ(AttrValue(ops[4], xl::CharAngle), std::vector<double>{90});
  EXPECT_EQ(ops[5].tag, 0x66);
  EXPECT_EQ(ops[6].tag, 0x64);
}

// The text comes first to make the state valid; before it, even bold value 0 and attributes 0
// would be written. After it, those two match the reset values and are skipped, leaving the text
// and three real changes.
TEST_F(XlWriterTest, OtherCharacterAttributesAreHeldOnceTextIsValid) {
  const WORD codes[] = {0x41};
  const BYTE vertical[] = {1};
  OpenFrame();
  ASSERT_EQ(XlText(pdev, 1, codes, false, false, nullptr, nullptr), 0);
  ASSERT_EQ(XlSetCharBoldValue(pdev, 0.0f), 0);  // held from the reset
  ASSERT_EQ(XlSetCharSubMode(pdev, 1, vertical), 0);
  ASSERT_EQ(XlSetCharSubMode(pdev, 1, vertical), 0);
  ASSERT_EQ(XlSetCharAttributes(pdev, 0), 0);  // held
  ASSERT_EQ(XlSetCharAttributes(pdev, 1), 0);
  ASSERT_EQ(XlSetCharBoldValue(pdev, 0.25f), 0);
  ASSERT_EQ(XlSetCharBoldValue(pdev, 0.25f), 0);
  const auto ops = CloseFrameAndRead();
  ASSERT_EQ(ops.size(), 4u) << Dump(ops);
  EXPECT_EQ(ops[1].tag, 0x81);
  EXPECT_EQ(ops[2].tag, 0x56);
  EXPECT_EQ(ops[3].tag, 0x7D);
}

// A name the cache cannot hold (here, longer than its field) is never taken as held.
TEST_F(XlWriterTest, AnOverlongFontNameIsAlwaysWritten) {
  const std::vector<BYTE> name(200, 'F');
  const WORD codes[] = {0x41};
  OpenFrame();
  // Needed for the test to mean anything: with an invalid text state the repeated fonts would be
  // written regardless of their names.
  ASSERT_EQ(XlText(pdev, 1, codes, false, false, nullptr, nullptr), 0);
  ASSERT_EQ(XlSetFont(pdev, 200, name.data(), 10.0f, 0), 0);
  ASSERT_EQ(XlSetFont(pdev, 200, name.data(), 10.0f, 0), 0);
  // 127 bytes fit the cache, so this name is written once and held on the repeat. Together with
  // the two uncached writes of the 200-byte name that gives three.
  ASSERT_EQ(XlSetFont(pdev, 127, name.data(), 10.0f, 0), 0);
  ASSERT_EQ(XlSetFont(pdev, 127, name.data(), 10.0f, 0), 0);
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(CountOps(ops, 0x6F), 3) << Dump(ops);
}

// The two flags choose which spacing array is sent, and the array not chosen may be null. The
// value -20 has to survive, so the spacings must be written as signed numbers.
TEST_F(XlWriterTest, TextCarriesItsSpacing) {
  const WORD codes[] = {0x41, 0x42, 0x43};
  const SHORT dx[] = {10, -20, 30};
  const SHORT dy[] = {0, 1, 2};
  OpenFrame();
  ASSERT_EQ(XlText(pdev, 3, codes, true, false, dx, nullptr), 0);
  ASSERT_EQ(XlText(pdev, 3, codes, false, true, nullptr, dy), 0);
  const auto ops = CloseFrameAndRead();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(AttrValue(ops[0], xl::TextData), (std::vector<double>{0x41, 0x42, 0x43}));
  EXPECT_EQ(AttrValue(ops[0], xl::XSpacingData), (std::vector<double>{10, -20, 30}));
  EXPECT_EQ(ops[0].find(xl::YSpacingData), nullptr);
  EXPECT_EQ(ops[1].find(xl::XSpacingData), nullptr);
  EXPECT_EQ(AttrValue(ops[1], xl::YSpacingData), (std::vector<double>{0, 1, 2}));
}

// ---- Soft fonts, images ----

TEST_F(XlWriterTest, ASoftFontDownloadReadsBack) {
  // More than 255 bytes, so the header data needs the four-byte length, while the 20-byte glyph
  // below uses the short one. Both forms are thereby read back.
  const std::vector<BYTE> header(300, 0x21);
  const std::vector<BYTE> glyph(20, 0x42);
  OpenFrame();
  // The calls must keep this order: the header is opened, filled and closed before characters are
  // added under the same name, and the font is removed last. Each call gives one operator, hence
  // seven.
  ASSERT_EQ(XlBeginFontHeader(pdev, 16, kFontName), 0);
  ASSERT_EQ(XlReadFontHeader(pdev, 300, header.data()), 0);
  ASSERT_EQ(XlEndFontHeader(pdev), 0);
  ASSERT_EQ(XlBeginChar(pdev, 16, kFontName), 0);
  ASSERT_EQ(XlReadChar(pdev, 0x41, 20, glyph.data()), 0);
  ASSERT_EQ(XlEndChar(pdev), 0);
  ASSERT_EQ(XlRemoveFont(pdev, 16, kFontName), 0);
  const auto ops = CloseFrameAndRead();
  ASSERT_EQ(ops.size(), 7u) << Dump(ops);
  EXPECT_EQ(AttrValue(ops[0], xl::FontFormat), std::vector<double>{0});
  EXPECT_EQ(AttrValue(ops[1], xl::FontHeaderLength), std::vector<double>{300});
  EXPECT_EQ(ops[1].data, header);
  EXPECT_EQ(AttrValue(ops[4], xl::CharCode), std::vector<double>{0x41});
  EXPECT_EQ(AttrValue(ops[4], xl::CharDataSize), std::vector<double>{20});
  EXPECT_EQ(ops[4].data, glyph);
  EXPECT_EQ(ops[6].tag, 0x55);
}

// Sends an image four lines high as two blocks of two lines. XlReadImage announces the byte count
// and the caller supplies the bytes itself, so exactly 48 raw bytes must follow at once; otherwise
// the reader would take data for operators.
TEST_F(XlWriterTest, AnImageInTwoBlocksReadsBack) {
  // A row is 24 bytes, already a multiple of four, so the same 48 bytes are right for a block with
  // padding 4 and for one with padding 1.
  const std::vector<BYTE> block(24 * 2, 0x7F);
  OpenFrame();
  ASSERT_EQ(XlBeginImage(pdev, 0, 2, 8, 4, 80, 40), 0);
  ASSERT_EQ(XlReadImage(pdev, 0, 2, 0, 4, 48), 0);
  ASSERT_EQ(XlPutRaw(pdev, block.data(), 48), 0);
  ASSERT_EQ(XlReadImage(pdev, 2, 2, 0, 1, 48), 0);
  ASSERT_EQ(XlPutRaw(pdev, block.data(), 48), 0);
  ASSERT_EQ(XlEndImage(pdev), 0);
  const auto ops = CloseFrameAndRead();
  ASSERT_EQ(ops.size(), 4u) << Dump(ops);
  EXPECT_EQ(AttrValue(ops[0], xl::DestinationSize), (std::vector<double>{80, 40}));
  EXPECT_EQ(ops[1].find(xl::PadBytesMultiple), nullptr);
  EXPECT_EQ(AttrValue(ops[2], xl::StartLine), std::vector<double>{2});
  // Padding 1 differs from the default and is written, while the first block's padding of 4 is
  // left out.
  EXPECT_EQ(AttrValue(ops[2], xl::PadBytesMultiple), std::vector<double>{1});
  EXPECT_EQ(ops[2].data, block);
}

// ---- Pages ----

struct CopiesCase {
  const char* name;
  // Setting numbers with their values, applied in order before the page is ended. An empty list
  // leaves the device as the fixture set it up.
  std::vector<std::pair<WORD, DWORD>> settings;
  // The copy count that must be written when three copies are asked for: 3 leaves the copying to
  // the printer, 1 turns it off.
  WORD expected;
};

// The slip sheet rule needs all three of its settings together. The last three rows each spoil one
// of them and must get the full count back, while 413 and 407 are each enough alone.
const CopiesCase kCopiesCases[] = {
    {"Default", {}, 3},
    {"SamplePrint", {{413, 3}}, 1},
    {"Staple", {{407, 1}}, 1},
    {"SlipSheetsManualFeed", {{273, 1}, {264, 4}, {267, 3}}, 1},
    {"SlipSheetsOtherPaperType", {{273, 1}, {264, 4}, {267, 2}}, 3},
    {"SlipSheetsOtherSource", {{273, 1}, {264, 1}, {267, 3}}, 3},
    {"ManualFeedWithoutSlipSheets", {{264, 4}, {267, 3}}, 3},
};

class XlEndPageCopies : public XlWriterTest, public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(XlEndPageCopies, ThePrinterCopiesUnlessEachSheetStandsAlone) {
  // The wrapper stops the test if a setting cannot be applied; otherwise a row expecting 3 could
  // pass without having tested anything.
  for (const auto& [id, value] : GetParam().settings) ASSERT_NO_FATAL_FAILURE(Set(id, value));
  ASSERT_EQ(XlEndPage(pdev, 3), 0);
  // The whole output of XlEndPage: the count as a 16-bit value, low byte first, then its attribute
  // id and the operator. The cast and the fixed zero high byte hold as long as the expected count
  // is below 256.
  EXPECT_EQ(Finish(), (Bytes{0xC1, static_cast<BYTE>(GetParam().expected), 0x00, 0xF8, 0x31, 0x44}));
}

INSTANTIATE_TEST_SUITE_P(Settings, XlEndPageCopies, ::testing::ValuesIn(kCopiesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes its own frame instead of using OpenFrame, which would begin a page of its own and add a
// fourth set of attributes to those compared.
TEST_F(XlWriterTest, BeginPageWritesOnlyTheAttributesGiven) {
  PutText("\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\n) HP-PCL XL;2;0;writer test\n");
  ASSERT_EQ(XlBeginSession(pdev, 600, 600, 0, 0), 0);
  ASSERT_EQ(XlOpenDataSource(pdev, 0, 1), 0);
  // Initialised by position, so the order of the fields in XlPageSetup matters here. This page
  // gives a value for each optional attribute and must show all eight.
  XlPageSetup full{1, 4, false, 2, 0, 0, 0, "Plain", 1, 0, 1, 1};
  // Source -1, an empty type and 0x8000 each mean not given. The last value sets a duplex side
  // without a duplex mode, and the expected list shows that the side is then left out.
  XlPageSetup custom{0, -1, true, 0, 8.5f, 14.0f, 0, "", 0x8000, 0x8000, 0x8000, 1};
  // Zero is a real value, not an absent one: source, size, destination and duplex mode are 0 here
  // and must all be written. The null type is left out just like the empty one above.
  XlPageSetup duplexNoSide{0, 0, false, 0, 0, 0, 0, nullptr, 0, 0x8000, 0, 0x8000};
  for (const XlPageSetup* page : {&full, &custom, &duplexNoSide}) {
    ASSERT_EQ(XlBeginPage(pdev, *page), 0);
    ASSERT_EQ(XlEndPage(pdev, 1), 0);
  }
  ASSERT_EQ(XlCloseDataSource(pdev), 0);
  ASSERT_EQ(XlEndSession(pdev), 0);
  PutText("\x1B%-12345X");
  const auto read = xl::ReadAndCheckJob(Finish());
  ASSERT_FALSE(read.error) << read.error->reason << "\n" << xl::FormatJob(read.job);
  // Holds pointers into the operations of the read result, so that result has to stay alive and
  // unchanged until the last check.
  std::vector<const xl::Operation*> pages;
  for (const auto& op : read.job.operations)
    if (op.tag == 0x43) pages.push_back(&op);
  ASSERT_EQ(pages.size(), 3u);
  // Lists the ids in the order written, so the comparisons below check the order of the attributes
  // as well as which are present.
  auto ids = [](const xl::Operation* op) {
    std::vector<int> list;
    for (const auto& attribute : op->attributes) list.push_back(attribute.id);
    return list;
  };
  EXPECT_EQ(ids(pages[0]), (std::vector<int>{xl::Orientation, xl::MediaSource, xl::MediaSize, xl::MediaType,
                                             xl::MediaDestination, xl::SimplexPageMode, xl::DuplexPageMode,
                                             xl::DuplexPageSide}));
  EXPECT_EQ(pages[0]->find(xl::MediaType)->value.text(), "Plain");
  EXPECT_EQ(ids(pages[1]), (std::vector<int>{xl::Orientation, xl::CustomMediaSize, xl::CustomMediaSizeUnits}));
  EXPECT_EQ(pages[1]->find(xl::CustomMediaSize)->value.numbers, (std::vector<double>{8.5, 14.0}));
  EXPECT_EQ(ids(pages[2]), (std::vector<int>{xl::Orientation, xl::MediaSource, xl::MediaSize, xl::MediaDestination,
                                             xl::DuplexPageMode}));
}

// Compares raw bytes rather than reading them back, so a mistake shared by the writer and the
// reader would still show. 600 is 0x0258 and appears as 58 02.
TEST_F(XlWriterTest, SessionAndDataSourceGolden) {
  ASSERT_EQ(XlBeginSession(pdev, 600, 600, 0, 5), 0);
  ASSERT_EQ(XlOpenDataSource(pdev, 0, 1), 0);
  ASSERT_EQ(XlCloseDataSource(pdev), 0);
  ASSERT_EQ(XlEndSession(pdev), 0);
  const Bytes expected = {
      0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89,  // UnitsPerMeasure 600 x 600
      0xC0, 0x00, 0xF8, 0x86,                    // Measure inch
      0xC0, 0x05, 0xF8, 0x8F,                    // ErrorReport 5
      0x41,                                      // BeginSession
      0xC0, 0x00, 0xF8, 0x88,                    // SourceType 0
      0xC0, 0x01, 0xF8, 0x82,                    // DataOrg low byte first
      0x48, 0x49, 0x42,                          // OpenDataSource, CloseDataSource, EndSession
  };
  const Bytes written = Finish();
  EXPECT_EQ(written, expected) << Hex(written);
}

// ---- Comments ----

std::vector<std::string> CommentTexts(const std::vector<xl::Operation>& ops) {
  // Keeps the order of the comments. A comment operator without text is passed over, so it shows
  // up as a missing entry in the comparison.
  std::vector<std::string> texts;
  for (const auto& op : ops)
    if (op.tag == 0x47 && op.find(xl::CommentData) != nullptr) texts.push_back(op.find(xl::CommentData)->value.text());
  return texts;
}

TEST_F(XlWriterTest, CommentsCarryTheirTexts) {
  // With no offset from UTC, the expected text does not depend on the time zone of the machine
  // that runs the test.
  LumoSetTimeZoneBias(0);
  LumoFixClock(1798198496000);  // 2026-12-25 11:34:56 UTC
  OpenFrame();
  ASSERT_EQ(XlCommentStamp(pdev, nullptr), 0);
  // The stamp without a text gives the date and starts the measurement; a stamp with a text gives
  // the time since then. Advancing the fixed clock by 250 makes that exactly "[250ms]".
  LumoAdvanceClock(250);
  ASSERT_EQ(XlCommentStamp(pdev, "EndPage"), 0);
  ASSERT_EQ(XlCommentSR(pdev, 7), 0);
  // 0x103 comes out as 03: only the low byte reaches the text. Both kinds of number are padded to
  // two digits, as the 07 above shows.
  ASSERT_EQ(XlCommentPC(pdev, 0x103), 0);
  // Changes the result of the next call: with this setting on, 5 is written as 01. It has to stand
  // between the two calls so that both forms are seen.
  ASSERT_NO_FATAL_FAILURE(Set(1063, 1));
  ASSERT_EQ(XlCommentPC(pdev, 5), 0);
  ASSERT_EQ(XlComment(pdev, "plain"), 0);
  const auto ops = CloseFrameAndRead();
  // Gives the real clock back before the comparison, so a mismatch in the texts does not leave the
  // time fixed.
  LumoUnfixClock();
  EXPECT_EQ(CommentTexts(ops), (std::vector<std::string>{"[2026/12/25,11:34:56]", "[250ms]EndPage", "TKSR=07",
                                                          "TKPC=03", "TKPC=01", "plain"}));
}

TEST_F(XlWriterTest, WithoutTimeCommentsTheOthersStillGoOut) {
  ASSERT_NO_FATAL_FAILURE(Set(451, 1));
  // A recognisable value: the stamp without a text would normally store the start time here, and
  // the last check proves that with time comments off it stores nothing.
  pdev->jobStartTime = 1234;
  OpenFrame();
  // Suppressed stamps still return 0. Callers treat them as success and go on, and the two other
  // comments are written as usual.
  ASSERT_EQ(XlCommentStamp(pdev, nullptr), 0);
  ASSERT_EQ(XlCommentStamp(pdev, "text"), 0);
  ASSERT_EQ(XlCommentSR(pdev, 12), 0);
  ASSERT_EQ(XlCommentPC(pdev, 2), 0);
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(CommentTexts(ops), (std::vector<std::string>{"TKSR=12", "TKPC=02"}));
  EXPECT_EQ(pdev->jobStartTime, 1234u);
}

// Needs no frame, since each call must write its bare operator byte and nothing else.
TEST_F(XlWriterTest, PushAndPopGraphicsState) {
  ASSERT_EQ(XlPushGS(pdev), 0);
  ASSERT_EQ(XlPopGS(pdev), 0);
  EXPECT_EQ(Finish(), (Bytes{0x61, 0x60}));
}

}  // namespace
}  // namespace lumo::render::testing
