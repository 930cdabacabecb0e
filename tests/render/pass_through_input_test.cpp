// The readers of the pass-through input: the JPEG marker walk on whole, cut and hostile data (in
// buffers of exactly their size, so that a read past the end is caught), and the transfer ids a
// device hands out.
#include <cstring>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "escape/pass_through_input.h"
#include "jpeg_test_image.h"
#include "page_control_fixture.h"

namespace lumo::render {
namespace {

// The last argument of MakeJpeg is the component count that the scan has to give back: 3 for the
// colour image, 1 for the gray one.
TEST(JpegScanTest, FindsTheComponentsOfRealImages) {
  int components = 0;
  const std::vector<BYTE> rgb = testing::MakeJpeg(16, 8, 3);
  ASSERT_TRUE(JpegScan(rgb.data(), rgb.size(), &components));
  EXPECT_EQ(components, 3);
  const std::vector<BYTE> gray = testing::MakeJpeg(16, 8, 1);
  ASSERT_TRUE(JpegScan(gray.data(), gray.size(), &components));
  EXPECT_EQ(components, 1);
}

// The count is the tenth byte of a baseline frame segment: marker 2, length 2, precision 1, height
// 2, width 2, then the count at frame + 9. Every prefix up to frame + 9 bytes long therefore lacks
// it.
TEST(JpegScanTest, AnImageCutAnywhereBeforeItsFrameCountFindsNone) {
  const std::vector<BYTE> rgb = testing::MakeJpeg(16, 8, 3);
  std::size_t frame = 0;
  while (frame + 1 < rgb.size() && !(rgb[frame] == 0xFF && rgb[frame + 1] == 0xC0)) ++frame;
  // A search that finds no FF C0 stops at size - 1, so this also fails when the image has no
  // baseline frame header.
  ASSERT_LT(frame + 10, rgb.size());
  for (std::size_t length = 0; length < frame + 10; ++length) {
    const std::vector<BYTE> cut(rgb.begin(), rgb.begin() + static_cast<std::ptrdiff_t>(length));
    int components = -1;
    EXPECT_FALSE(JpegScan(cut.data(), cut.size(), &components)) << length;
    // The -1 must survive: a failed scan leaves the caller's value untouched.
    EXPECT_EQ(components, -1) << length;
  }
}

struct ScanCase {
  const char* name;
  std::vector<BYTE> data;
  bool found;
  // Compared only when found is true; the 0 in the other rows is a filler.
  int components;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class JpegScanCaseTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(JpegScanCaseTest, WalksTheMarkers) {
  const std::vector<BYTE>& data = GetParam().data;
  int components = -1;
  // data() of an empty vector may or may not be null, so the empty case passes nullptr explicitly.
  EXPECT_EQ(JpegScan(data.empty() ? nullptr : data.data(), data.size(), &components), GetParam().found);
  if (GetParam().found) {
    EXPECT_EQ(components, GetParam().components);
  }
}

// A segment length counts its own two bytes. In SegmentSkipped the length 4 covers two payload
// bytes, FF C0, which must not be taken for a frame; the real one is the FF C1 after them.
// StuffedAndRestart passes a stray byte, a stuffed FF 00, a restart marker without a length and a
// fill FF before its frame with 4 components.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpegScanCaseTest,
    ::testing::Values(
        ScanCase{"Empty", {}, false, 0},
        ScanCase{"FrameHeaderWhole", {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 16, 3}, true, 3},
        ScanCase{"FrameHeaderJustWhole", {0xFF, 0xD8, 0xFF, 0xC2, 0, 11, 8, 0, 8, 0, 16, 1}, true, 1},
        // Six to nine bytes from the marker: enough for a length, not for the component count.
        ScanCase{"FrameHeaderNineBytes", {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 16}, false, 0},
        ScanCase{"FrameHeaderSixBytes", {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0}, false, 0},
        ScanCase{"SegmentLengthPastTheEnd", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xF0, 0, 0}, false, 0},
        ScanCase{"SegmentLengthCut", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, false, 0},
        ScanCase{"SegmentLengthBelowItself", {0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 16, 3}, false, 0},
        ScanCase{"SegmentSkipped", {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0xFF, 0xC0, 0xFF, 0xC1, 0, 11, 8, 0, 8, 0, 16, 3}, true, 3},
        ScanCase{"EndBeforeFrame", {0xFF, 0xD8, 0xFF, 0xD9, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 16, 3}, false, 0},
        ScanCase{"SecondStart", {0xFF, 0xD8, 0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 16, 3}, false, 0},
        ScanCase{"StuffedAndRestart", {0x12, 0xFF, 0x00, 0xFF, 0xD3, 0xFF, 0xFF, 0xC1, 0, 11, 8, 0, 8, 0, 16, 4}, true, 4},
        ScanCase{"OnlyFill", {0xFF, 0xFF, 0xFF, 0xFF}, false, 0},
        ScanCase{"NotAFrameMarker", {0xFF, 0xD8, 0xFF, 0xC4, 0, 2, 0xFF, 0xC8, 0, 2}, false, 0}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

// ---- Transfer ids on a device ----

using testing::Op;
using testing::Ops;

class TransferIdTest : public testing::PageControlTest {};

// Builds one input block: records at offsets 40 and 72, the JPEG from offset 120, and zero in each
// byte not set here. The sizes 16 and 8 match the image the test below makes, so change them
// together.
std::vector<BYTE> SmallChunk(const std::vector<BYTE>& jpeg) {
  std::vector<BYTE> b(120 + jpeg.size());
  auto put32 = [&b](std::size_t at, DWORD v) { std::memcpy(&b[at], &v, 4); };
  auto put16 = [&b](std::size_t at, WORD v) { std::memcpy(&b[at], &v, 2); };
  put32(0, static_cast<DWORD>(b.size()));
  put32(8, 40);
  put32(12, static_cast<DWORD>(jpeg.size()));
  put32(20, static_cast<DWORD>(jpeg.size()));
  put16(40 + 8, 16);
  put16(40 + 10, 8);
  put16(40 + 16, 16);
  put16(40 + 18, 8);
  // Offset of the JPEG data, the same 120 as in the vector size and the final copy.
  put32(40 + 20, 120);
  put32(40 + 24, 72);
  put32(72 + 4, 16);
  put32(72 + 8, 8);
  put32(72 + 16, 4);
  std::memcpy(&b[120], jpeg.data(), jpeg.size());
  return b;
}

TEST_F(TransferIdTest, IdsWrapFromTheLastOneToOne) {
  const std::vector<BYTE> jpeg = testing::MakeJpeg(16, 8, 3);
  std::vector<BYTE> input = SmallChunk(jpeg);
  StartDoc();
  ASSERT_TRUE(DrvStartPage(&surface));
  pdev->escapeState.privateMode = 1;
  // Starting just below the top spares thousands of calls: the first transfer gets 0x3FFF, the
  // second wraps to 1, skipping 0.
  pdev->escapeState.transferCounter = 0x3FFE;
  EXPECT_EQ(DrvEscape(&surface, 4210, static_cast<ULONG>(input.size()), input.data(), 0, nullptr), 0x3FFFu);
  EXPECT_EQ(DrvEscape(&surface, 4210, static_cast<ULONG>(input.size()), input.data(), 0, nullptr), 1u);
  ASSERT_TRUE(DrvSendPage(&surface));
  const xl::Job job = EndJob();
  // Both transfers must also reach the job as images of their own, although their input is
  // identical.
  EXPECT_EQ(Ops(job, Op::EndImage).size(), 2u);
}

}  // namespace
}  // namespace lumo::render
