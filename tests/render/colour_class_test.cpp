// Colour conversion on a device: the neutral tests over the job's DEVMODE, the gray and black
// rules per object class, colour matching by preset, and each class's adjustments from the job's
// colour tables, with values worked by hand.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "colour/color_convert.h"
#include "colour/color_kernels.h"
#include "colour/color_lut.h"
#include "colour/job_color_tables.h"
#include "render_fixture.h"
#include "win32/testing.h"

namespace lumo::render {
namespace {

using testing::BarePdevTest;
using Settings = std::vector<std::pair<WORD, DWORD>>;

constexpr WORD kColorMode = 275;
constexpr WORD kGray = 1;
constexpr WORD kColour = 2;

// Fixture for device-level colour tests. SetUp switches the listed settings to a known start, a
// test changes the ones it is about through Set or Apply, and the job's tables exist only once the
// test calls BuildJobColorTables.
class ColourDeviceTest : public BarePdevTest {
 protected:
  void SetUp() override {
    BarePdevTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so this one has to
    // check and stop before it writes settings to a device that may not exist.
    if (HasFatalFailure()) return;
    // No rule, adjustment or matching unless a test asks for it.
    Apply({{kColorMode, kColour}, {279, 0}, {308, 0}, {316, 0}, {318, 0}, {319, 0}, {321, 0}, {516, 0}, {330, 0}});
  }
  void TearDown() override {
    // The tables hang off the device, so they are released before the base fixture tears it down.
    // pdev is null when the base SetUp failed.
    if (pdev != nullptr) FreeJobColorTables(pdev);
    BarePdevTest::TearDown();
  }
  // Settings are written in order and add to those already in force. The assertion returns from
  // this function only, so a caller that must stop as well wraps the call in
  // ASSERT_NO_FATAL_FAILURE.
  void Apply(const Settings& settings) {
    for (const auto& [id, value] : settings) ASSERT_NO_FATAL_FAILURE(Set(id, value));
  }
  // One pixel through ConvertPixelsForClass: the result and the bytes it left.
  std::pair<int, std::vector<BYTE>> Convert(std::array<BYTE, 3> pixel, int objectClass) {
    DWORD bytes = 0;
    // The conversion overwrites its input, which is why the pixel is taken by value.
    const int result = ConvertPixelsForClass(pdev, pixel.data(), 1, 1, &bytes, objectClass);
    // Only the bytes the call reports are kept: one for gray, three for colour. The cap keeps a
    // wrong count from reading past the array, and the comparison in the test then fails.
    return {result, std::vector<BYTE>(pixel.begin(), pixel.begin() + std::min<DWORD>(bytes, 3))};
  }
};

// ---- Neutral tests ----

TEST_F(ColourDeviceTest, NeutralTestExactlyOrWithTolerance) {
  // With setting 516 at 0 the three channels must be equal. With it at 1, three times the lowest
  // and three times the highest channel are held against the sum s, less or plus a tolerance that
  // shrinks as s grows.
  EXPECT_EQ(IsNeutralRgb(pdev->Devmode(), 100, 100, 100), kNeutral);
  EXPECT_EQ(IsNeutralRgb(pdev->Devmode(), 100, 105, 110), kNotNeutral);
  Set(516, 1);
  // s = 615 >= 576: tolerance 6, 3 x 200 = 600 < 609.
  EXPECT_EQ(IsNeutralRgb(pdev->Devmode(), 200, 205, 210), kNotNeutral);
  // s = 315: tolerance 15, 300 >= 300 and 330 >= 330.
  EXPECT_EQ(IsNeutralRgb(pdev->Devmode(), 100, 105, 110), kNeutral);
  EXPECT_EQ(IsNeutralRgb(pdev->Devmode(), 100, 106, 110), kNotNeutral);  // s = 316: 300 < 301
  EXPECT_EQ(IsNeutralRgb(nullptr, 1, 1, 1), -1);
}

TEST_F(ColourDeviceTest, NeutralRunsStopAtTheFirstColour) {
  const std::vector<BYTE> gray = {9, 9, 9, 200, 200, 200};
  // The first pixel is neutral and the second is not, so the answer depends on the count: 3
  // reaches the colour pixel, 1 stops before it.
  const std::vector<BYTE> mixed = {9, 9, 9, 0, 0, 255, 1, 1, 1};
  EXPECT_EQ(IsNeutralRun(pdev->Devmode(), gray.data(), 2, kOrderBlueFirst), kNeutral);
  EXPECT_EQ(IsNeutralRun(pdev->Devmode(), mixed.data(), 3, kOrderRedFirst), kNotNeutral);
  EXPECT_EQ(IsNeutralRun(pdev->Devmode(), mixed.data(), 1, kOrderRedFirst), kNeutral);
  // An order value of 2 is refused with -1, as a null buffer is below, so a caller can tell a bad
  // argument from either answer.
  EXPECT_EQ(IsNeutralRun(pdev->Devmode(), gray.data(), 2, 2), -1);
  EXPECT_EQ(IsNeutralRun(pdev->Devmode(), nullptr, 2, 0), -1);
}

TEST_F(ColourDeviceTest, LongNeutralRunsAreTestedInChunksThatReachTheEnd) {
  // 70,000 pixels: two full chunks and a part; the one colour pixel sits in the last part.
  std::vector<BYTE> pixels(70000 * 3, 128);
  EXPECT_EQ(IsNeutralPixels(pdev->Devmode(), pixels.data(), 70000, kOrderBlueFirst), kNeutral);
  // One byte of the last pixel changes, making it 0, 128, 128.
  pixels[69999 * 3] = 0;
  EXPECT_EQ(IsNeutralPixels(pdev->Devmode(), pixels.data(), 70000, kOrderBlueFirst), kNotNeutral);
  // One pixel fewer leaves the colour pixel out, which shows that the last chunk ends exactly at
  // the count.
  EXPECT_EQ(IsNeutralPixels(pdev->Devmode(), pixels.data(), 69999, kOrderBlueFirst), kNeutral);
}

// ---- Gray and black rules per class ----

struct ClassCase {
  // Used as the suffix of the generated test name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* name;
  // Applied on top of the fixture's defaults, so a case lists just what differs from them.
  Settings settings;
  int objectClass;
  std::array<BYTE, 3> pixel;  // blue, green, red
  int result;
  // The length is compared too: a gray result must leave one byte and a colour result three.
  std::vector<BYTE> bytes;
};

// Luma gray is (77 red + 151 green + 28 blue) / 256, truncated. For blue 30, green 20, red 10 that
// is 4630 / 256 = 18, and for pure red 19635 / 256 = 76.
const ClassCase kClassCases[] = {
    {"GrayscaleBlackTextKeepsPureWhite", {{kColorMode, kGray}, {318, 1}}, kTextClass, {255, 255, 255}, kConvertedGray, {255}},
    {"GrayscaleBlackTextTurnsNearWhiteBlack", {{kColorMode, kGray}, {318, 1}}, kTextClass, {254, 255, 255}, kConvertedGray, {0}},
    {"GrayscaleBlackGraphics", {{kColorMode, kGray}, {321, 1}}, kGraphicsClass, {200, 200, 200}, kConvertedGray, {0}},
    {"TheTextBlackRuleLeavesGraphicsToLuma", {{kColorMode, kGray}, {318, 1}}, kGraphicsClass, {0, 0, 255}, kConvertedGray, {76}},
    {"NeutralGraphicsGoAsOneGrayByte", {{319, 1}}, kGraphicsClass, {10, 10, 10}, kConvertedGray, {10}},
    {"NeutralGraphicsWithToleranceStayColour", {{319, 1}, {516, 1}}, kGraphicsClass, {10, 10, 10}, kConvertedColor, {10, 10, 10}},
    {"NeutralMeansThreeEqualBytes", {{319, 1}}, kGraphicsClass, {10, 10, 11}, kConvertedColor, {10, 10, 11}},
    {"NeutralTextRuleIsNotTheGraphicsRule", {{319, 1}}, kTextClass, {10, 10, 10}, kConvertedColor, {10, 10, 10}},
    {"ToleranceBlocksTheNeutralRuleOnlyInColour", {{kColorMode, kGray}, {316, 1}, {516, 1}}, kTextClass, {30, 20, 10}, kConvertedGray, {18}},
    {"GrayscaleIsTheLumaGray", {{kColorMode, kGray}}, kGraphicsClass, {0, 0, 255}, kConvertedGray, {76}},
    {"GrayscaleLeavesImagesColour", {{kColorMode, kGray}}, kImageClass, {0, 0, 255}, kConvertedColor, {0, 0, 255}},
    {"ColourPassesUnchanged", {}, kTextClass, {1, 2, 3}, kConvertedColor, {1, 2, 3}},
};

class ClassRuleTest : public ColourDeviceTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ClassRuleTest, ResultAndBytes) {
  const ClassCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Apply(c.settings));
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  const auto [result, bytes] = Convert(c.pixel, c.objectClass);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClassRuleTest, ::testing::ValuesIn(kClassCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColourDeviceTest, ARunIsGrayOnlyWhenEveryPixelIsNeutral) {
  Set(319, 1);
  std::vector<BYTE> run = {10, 10, 10, 20, 20, 20, 30, 30, 30};
  DWORD bytes = 0;
  EXPECT_EQ(ConvertPixelsForClass(pdev, run.data(), 3, 1, &bytes, kGraphicsClass), kConvertedGray);
  EXPECT_EQ(bytes, 3u);
  // Gray bytes are packed at the front of the same buffer, one per pixel; what follows them is not
  // part of the result.
  EXPECT_EQ(std::vector<BYTE>(run.begin(), run.begin() + 3), (std::vector<BYTE>{10, 20, 30}));
  // The second pixel is off by one in red, and that sends the whole run out as colour, 2 x 3 = 6
  // bytes.
  std::vector<BYTE> mixed = {10, 10, 10, 20, 20, 21};
  EXPECT_EQ(ConvertPixelsForClass(pdev, mixed.data(), 2, 1, &bytes, kGraphicsClass), kConvertedColor);
  EXPECT_EQ(bytes, 6u);
}

TEST_F(ColourDeviceTest, OutputOrderIsRedFirstForColourOnly) {
  std::vector<BYTE> pattern = {1, 2, 3, 4, 5, 6};
  DWORD bytes = 0;
  EXPECT_EQ(ConvertPixelsToOutput(pdev, pattern.data(), 2, 1, &bytes, kGraphicsClass), kConvertedColor);
  // Pixels go in blue first, and each colour triple has its outer bytes swapped on the way out.
  EXPECT_EQ(pattern, (std::vector<BYTE>{3, 2, 1, 6, 5, 4}));
  // The mode is read at conversion time, so it takes effect without any tables being built.
  Set(kColorMode, kGray);
  std::vector<BYTE> gray = {0, 0, 255, 255, 255, 255};
  EXPECT_EQ(ConvertPixelsToOutput(pdev, gray.data(), 2, 1, &bytes, kGraphicsClass), kConvertedGray);
  EXPECT_EQ(std::vector<BYTE>(gray.begin(), gray.begin() + 2), (std::vector<BYTE>{76, 255}));
}

TEST_F(ColourDeviceTest, WidthAndHeightCountAsSixteenBits) {
  std::vector<BYTE> pixel = {5, 6, 7};
  DWORD bytes = 0;
  // 0x10001 cut to sixteen bits is 1, so this is a 1 x 1 conversion of 3 bytes. Taken at full
  // width it would run far past the three-byte buffer.
  EXPECT_EQ(ConvertPixelsForClass(pdev, pixel.data(), 0x10001, 0x10001, &bytes, kTextClass), kConvertedColor);
  EXPECT_EQ(bytes, 3u);
}

TEST_F(ColourDeviceTest, MissingArgumentsFail) {
  BYTE pixel[3] = {};
  DWORD bytes = 0;
  EXPECT_EQ(ConvertPixelsForClass(nullptr, pixel, 1, 1, &bytes, 0), 0);
  EXPECT_EQ(ConvertPixelsForClass(pdev, nullptr, 1, 1, &bytes, 0), 0);
  EXPECT_EQ(ConvertSolidColor(pdev, nullptr, 0), 0);
}

// ---- Adjustments per class ----

struct AdjustClassCase {
  const char* name;
  Settings settings;
  int objectClass;
  std::array<BYTE, 3> pixel;
  int result;
  std::vector<BYTE> bytes;
};

// Setting 279 is a mask of the classes to adjust: 1 text, 2 graphics, 4 images. Setting 330 picks
// per-class values at 1 and common ones at 0. Brightness counts half, so 20 adds 10. The contrast
// case for blue: (16924 x 12850 + 2899 x 25700 + 1474 x 51400) >> 22 = 87, and 87 - 77 = 10.
const AdjustClassCase kAdjustClassCases[] = {
    // Text brightness 20: offset 10 on every channel.
    {"TextBrightnessOwnValue", {{279, 1}, {330, 1}, {281, 20}}, kTextClass, {100, 100, 100}, kConvertedColor, {110, 110, 110}},
    {"TextMaskLeavesGraphicsAlone", {{279, 1}, {330, 1}, {281, 20}}, kGraphicsClass, {100, 100, 100}, kConvertedColor, {100, 100, 100}},
    // Common values when per-class values are off: brightness -40 gives -20.
    {"CommonValuesWithoutPerClass", {{279, 3}, {330, 0}, {281, 20}, {284, static_cast<DWORD>(-40)}}, kTextClass, {100, 100, 100}, kConvertedColor, {80, 80, 80}},
    // Gray text passes the gain: luma 18, + 10.
    {"GrayTextPassesTheGain", {{kColorMode, kGray}, {279, 1}, {330, 1}, {281, 20}}, kTextClass, {30, 20, 10}, kConvertedGray, {28}},
    // Graphics contrast 100 on (50, 100, 200): red 161, green 60, blue 10.
    {"GraphicsContrast", {{279, 2}, {330, 1}, {290, 100}}, kGraphicsClass, {50, 100, 200}, kConvertedColor, {10, 60, 161}},
    // Graphics red offset 20: + 10 red only.
    {"GraphicsRedOffset", {{279, 2}, {330, 1}, {385, 20}}, kGraphicsClass, {50, 100, 200}, kConvertedColor, {50, 100, 210}},
    {"ImageBrightness", {{279, 4}, {330, 1}, {283, 20}}, kImageClass, {0, 1, 2}, kConvertedColor, {10, 11, 12}},
    // The black rule of grayscale text is not adjusted.
    {"BlackTextIsNotAdjusted", {{kColorMode, kGray}, {318, 1}, {279, 1}, {330, 1}, {281, 100}}, kTextClass, {1, 1, 1}, kConvertedGray, {0}},
};

class AdjustClassTest : public ColourDeviceTest, public ::testing::WithParamInterface<AdjustClassCase> {};

TEST_P(AdjustClassTest, ResultAndBytes) {
  const AdjustClassCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Apply(c.settings));
  // Adjustments are taken from these tables and not from the settings directly, so the build has
  // to follow Apply.
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  const auto [result, bytes] = Convert(c.pixel, c.objectClass);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdjustClassTest, ::testing::ValuesIn(kAdjustClassCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Colour matching by preset ----

TEST_F(ColourDeviceTest, PresetMatchingConvertsSolidColours) {
  Apply({{308, 1}, {309, 1}, {310, 3}});  // 6500 K, gamma 2.2
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  ASSERT_NE(pdev->colorTables.graphicsTransform, nullptr);
  ASSERT_NE(pdev->colorTables.imageTransform, nullptr);
  EXPECT_EQ(pdev->colorTables.graphicsTransform->mode, kLutMatrix);
  // Gray 128: 14386 linear; red (14386 x 16385 + 14386 x 1) >> 18 = 899 -> 129.
  BYTE pixel[3] = {128, 128, 128};
  // The solid colour is converted in place, blue first, so red is read back from byte 2.
  EXPECT_EQ(ConvertSolidColor(pdev, pixel, kGraphicsClass), kConvertedColor);
  EXPECT_EQ(pixel[2], 129);
  EXPECT_EQ(pixel[0], 129);  // blue 898 -> 129 as well
  // Without a matching source the transform is not applied, though it exists.
  Set(308, 0);
  // A fresh pixel, since the call above overwrote the first one.
  BYTE plain[3] = {128, 128, 128};
  ConvertSolidColor(pdev, plain, kGraphicsClass);
  EXPECT_EQ(plain[2], 128);
}

TEST_F(ColourDeviceTest, APresetThatDoesNotExistFailsTheTables) {
  // Preset 3 of setting 309 is refused here, while 2 builds in the allocation test below. For
  // setting 310, 5 is refused and 4 accepted.
  Apply({{308, 1}, {309, 3}, {310, 0}});
  EXPECT_EQ(BuildJobColorTables(pdev), 0);
  Apply({{309, 0}, {310, 5}});
  EXPECT_EQ(BuildJobColorTables(pdev), 0);
  // Settings persist between calls, so 308 is still 1 and 309 still 0. The build also has to
  // succeed straight after two failed ones.
  Apply({{310, 4}});
  EXPECT_EQ(BuildJobColorTables(pdev), 1);
}

TEST_F(ColourDeviceTest, TablesAreFreedWholeAndEveryPointerCleared) {
  Apply({{308, 1}, {309, 0}, {310, 0}, {279, 7}, {330, 1}});
  // Blocks are counted as a difference, because the device may hold some of its own.
  const LONG before = LumoLiveHeapBlocks();
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  EXPECT_EQ(LumoLiveHeapBlocks() - before, 7);  // two transforms, three matrices, two gains
  EXPECT_EQ(FreeJobColorTables(pdev), 1);
  EXPECT_EQ(LumoLiveHeapBlocks(), before);
  const JobColorTables& t = pdev->colorTables;
  // TearDown frees the tables a second time, so a pointer left set here would be freed twice.
  EXPECT_TRUE(t.graphicsTransform == nullptr && t.imageTransform == nullptr && t.textMatrix == nullptr &&
              t.textGain == nullptr && t.graphicsMatrix == nullptr && t.graphicsGain == nullptr &&
              t.imageMatrix == nullptr);
}

TEST_F(ColourDeviceTest, EveryAllocationFailureFailsTheTablesAndLeavesNothingBehind) {
  Apply({{308, 1}, {309, 2}, {310, 1}, {279, 7}, {330, 0}});
  const LONG before = LumoLiveHeapBlocks();
  int failures = 0;
  // Round n lets n allocations succeed and fails the next. The loop ends at the first round in
  // which the build needs no more than n; the limit of 20 only stops it if that never happens.
  for (int n = 0; n < 20; ++n) {
    LumoFailAllocAfter(n, FALSE);
    const int built = BuildJobColorTables(pdev);
    const BOOL tripped = LumoAllocFailureTripped();
    // Disarmed before anything else runs, so that the failure hits the build alone.
    LumoFailAllocAfter(-1, FALSE);
    // Called after a failed build as well: whatever a partly built set still holds must be gone
    // once this returns.
    FreeJobColorTables(pdev);
    EXPECT_EQ(LumoLiveHeapBlocks(), before) << n;
    if (!tripped) {
      EXPECT_EQ(built, 1) << n;
      break;
    }
    EXPECT_EQ(built, 0) << n;
    ++failures;
  }
  // Rounds 0 to 6 fail and round 7 succeeds, matching the seven blocks counted in the test above.
  // A table added to or dropped from the job changes both numbers.
  EXPECT_EQ(failures, 7);
}

TEST_F(ColourDeviceTest, ConversionFailsWhenItsBufferCannotBeHad) {
  Set(kColorMode, kGray);
  BYTE pixel[3] = {1, 2, 3};
  // Zero makes the very next allocation fail, which is the one the gray conversion asks for.
  LumoFailAllocAfter(0, FALSE);
  EXPECT_EQ(ConvertSolidColor(pdev, pixel, kGraphicsClass), 0);
  // Disarmed again so that teardown and later tests can allocate.
  LumoFailAllocAfter(-1, FALSE);
}

}  // namespace
}  // namespace lumo::render
