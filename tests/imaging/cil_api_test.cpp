/*
 * Tests the cil_ functions in their working order: create a block, initialise it, feed it an
 * image, finish the tables, then correct pixels through them. The block carries the state between
 * the calls, so a test either runs the path through Analyse and Corrected or writes block fields
 * directly to isolate one stage. In these tests Finish returns 0 when it built a correction and 1
 * when the image is to stay as it is.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cil_images.h"
#include "lumocil.h"
#include "param_block.h"
#include "platform_fixture.h"

namespace {

using namespace lumo::imaging::detail;
using lumo::imaging::testing::BgrImage;
using lumo::imaging::testing::CountedColours;
using lumo::imaging::testing::FullRangePhoto;
using lumo::imaging::testing::LowContrastPhoto;

class CilApi : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    block_ = cil_Create_Handle();
    ASSERT_NE(block_, nullptr);
    ASSERT_EQ(cil_Create_QCE_YC_Param_Init(block_), 0);
  }
  // googletest runs TearDown even after a fatal failure in SetUp, so the block may still be null
  // here.
  void TearDown() override {
    if (block_ != nullptr) {
      EXPECT_EQ(cil_Delete_Handle(block_), 0);
    }
    PlatformTest::TearDown();
  }
  // Feeds the whole image in one Param call and returns the verdict of Finish; a failing Param
  // call is reported here and not passed on.
  SHORT Analyse(BgrImage& img) {
    EXPECT_EQ(cil_Create_QCE_YC_Param(block_, img.pixels.data(), static_cast<DWORD>(img.width),
                                      static_cast<DWORD>(img.height)),
              0);
    return cil_Create_QCE_YC_Param_Finish(block_);
  }
  // EXPECT is used because googletest's ASSERT macros need a function that returns void. The
  // output has the size of the input, three bytes to a pixel without row padding.
  std::vector<BYTE> Corrected(BgrImage& img) {
    std::vector<BYTE> out(img.pixels.size());
    EXPECT_EQ(cil_QCE_YC_Correct(block_, img.pixels.data(), out.data(), static_cast<DWORD>(img.width),
                                 static_cast<DWORD>(img.height)),
              0);
    return out;
  }
  CilParamBlock* block_ = nullptr;
};

TEST_F(CilApi, CreateGivesAZeroFilledBlock) {
  CilParamBlock* fresh = cil_Create_Handle();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->sampleCount, 0u);
  EXPECT_EQ(fresh->final[kCilRed][200], 0);
  EXPECT_EQ(fresh->gainTable, nullptr);
  EXPECT_EQ(cil_Delete_Handle(fresh), 0);
}

TEST_F(CilApi, InitSetsIdentityTablesAndDefaults) {
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(block_->final[kCilBlue][i], i);
    ASSERT_EQ(block_->tone[i], i);
  }
  EXPECT_FLOAT_EQ(block_->g2, 0.1f);
  EXPECT_EQ(block_->levelFlag, 1);
  EXPECT_EQ(block_->saturationFlag, kCilSaturationFull);
  EXPECT_EQ(block_->mode, 0);
}

// One argument is bad in each call, so the -1 can come from that argument alone. A height of
// 0x10000 counts as zero because its low 16 bits are zero.
TEST_F(CilApi, NullAndEmptyArgumentsAreRefused) {
  std::vector<BYTE> px(3 * 16, 100);
  std::vector<BYTE> out(px.size());
  const std::vector<std::pair<std::string, std::function<SHORT()>>> calls = {
      {"Delete null", [] { return cil_Delete_Handle(nullptr); }},
      {"Init null", [] { return cil_Create_QCE_YC_Param_Init(nullptr); }},
      {"Param null block", [&] { return cil_Create_QCE_YC_Param(nullptr, px.data(), 4, 4); }},
      {"Param null pixels", [&] { return cil_Create_QCE_YC_Param(block_, nullptr, 4, 4); }},
      {"Param zero width", [&] { return cil_Create_QCE_YC_Param(block_, px.data(), 0, 4); }},
      {"Param zero height", [&] { return cil_Create_QCE_YC_Param(block_, px.data(), 4, 0x10000); }},
      {"Finish null", [] { return cil_Create_QCE_YC_Param_Finish(nullptr); }},
      {"Correct null block", [&] { return cil_QCE_YC_Correct(nullptr, px.data(), out.data(), 4, 4); }},
      {"Correct null source", [&] { return cil_QCE_YC_Correct(block_, nullptr, out.data(), 4, 4); }},
      {"Correct null destination", [&] { return cil_QCE_YC_Correct(block_, px.data(), nullptr, 4, 4); }},
      {"Correct zero height", [&] { return cil_QCE_YC_Correct(block_, px.data(), out.data(), 4, 0); }},
      {"SetQCEMode null", [] { return cil_SetQCEMode(nullptr, 1); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), -1) << name;
}

// A refused value must leave the earlier mode in place; 0x103 is accepted because its low byte is
// 3.
TEST_F(CilApi, ModeChangesAboveThreeAreRefused) {
  ASSERT_EQ(cil_SetQCEMode(block_, 2), 0);
  EXPECT_EQ(block_->mode, 2);
  for (DWORD refused : {4u, 5u, 255u}) {
    EXPECT_EQ(cil_SetQCEMode(block_, refused), -1) << refused;
    EXPECT_EQ(block_->mode, 2) << refused;
  }
  EXPECT_EQ(cil_SetQCEMode(block_, 0x103), 0);  // the low byte counts
  EXPECT_EQ(block_->mode, 3);
}

// The grid has 20 x 6 = 120 points and the last colour fills the spare one, which leaves 119
// distinct colours, one under the limit. Finish then turns saturation off and the pixels pass
// through unchanged.
TEST_F(CilApi, FewerThan120ColoursIsNoPhotograph) {
  BgrImage img = CountedColours(119, 20);
  EXPECT_EQ(Analyse(img), 1);
  EXPECT_EQ(block_->photoFlag, 0);
  EXPECT_EQ(block_->saturationFlag, kCilSaturationOff);
  EXPECT_EQ(Corrected(img), img.pixels);
}

TEST_F(CilApi, WellExposedPhotographIsNotCorrected) {
  // Every channel's low percentile is 51 or more and every high 174 or less.
  BgrImage img = LowContrastPhoto(96, 96, 60, 170, 5);
  EXPECT_EQ(Analyse(img), 1);
  EXPECT_EQ(block_->levelFlag, 0);
  EXPECT_EQ(block_->photoFlag, 0);
  EXPECT_EQ(Corrected(img), img.pixels);
}

TEST_F(CilApi, StretchesBlackAndWhitePoints) {
  // Channels and lightness at 40 and 200 only: low 40 and high 200 everywhere.
  for (CilHistogram* h : {&block_->channel[0], &block_->channel[1], &block_->channel[2], &block_->lightness}) {
    (*h)[40] = 0.5f;
    (*h)[200] = 0.5f;
  }
  // The histograms are written by hand and no pixels were counted, so the colour count is set
  // above the 120 that a photograph needs.
  block_->colorCount = 200;
  ASSERT_EQ(cil_Create_QCE_YC_Param_Finish(block_), 0);
  for (int c = 0; c < 3; ++c) {
    // slope 65280 / 160 = 408
    EXPECT_EQ(block_->level[c][40], 0);
    EXPECT_EQ(block_->level[c][120], 127);  // 80 x 408 >> 8
    EXPECT_EQ(block_->level[c][200], 255);
    for (int i = 0; i < 256; ++i) {
      // The final table is the chain level, then tone, then contrast, folded into one lookup per
      // channel.
      ASSERT_EQ(block_->final[c][i], block_->contrast[block_->tone[block_->level[c][i]]]) << "channel " << c;
    }
  }
}

TEST_F(CilApi, LowContrastPhotographGetsAWiderRange) {
  BgrImage img = LowContrastPhoto(120, 120, 40, 200, 9);  // black point above 31: stretched to 0
  ASSERT_EQ(Analyse(img), 0);
  const std::vector<BYTE> out = Corrected(img);
  const auto [inMin, inMax] = std::minmax_element(img.pixels.begin(), img.pixels.end());
  const auto [outMin, outMax] = std::minmax_element(out.begin(), out.end());
  EXPECT_LT(*outMin, *inMin);
  EXPECT_GT(*outMax, *inMax);
}

// Sets the tables directly and uses a different formula for each channel, so that a swap of
// channels would show: an input of 100 gives 155 in red, 50 in green and 110 in blue.
TEST_F(CilApi, SaturationOffAppliesOnlyTheFinalTables) {
  for (int i = 0; i < 256; ++i) {
    block_->final[kCilRed][i] = static_cast<BYTE>(255 - i);
    block_->final[kCilGreen][i] = static_cast<BYTE>(i / 2);
    block_->final[kCilBlue][i] = static_cast<BYTE>(std::min(255, i + 10));
  }
  block_->saturationFlag = kCilSaturationOff;
  BgrImage img = FullRangePhoto(20, 10, 2);
  const std::vector<BYTE> out = Corrected(img);
  for (size_t i = 0; i < out.size(); i += 3) {
    ASSERT_EQ(out[i + 2], 255 - img.pixels[i + 2]) << "pixel " << i / 3;
    ASSERT_EQ(out[i + 1], img.pixels[i + 1] / 2) << "pixel " << i / 3;
    ASSERT_EQ(out[i + 0], std::min(255, img.pixels[i] + 10)) << "pixel " << i / 3;
  }
}

TEST_F(CilApi, GainTableHoldsTheGainFormula) {
  BgrImage img = FullRangePhoto(300, 300, 4);  // 5,625 samples
  ASSERT_EQ(Analyse(img), 0);
  ASSERT_EQ(block_->saturationFlag, kCilSaturationFull);
  ASSERT_NE(block_->gainTable, nullptr);
  // The table is row-major with s as the row: s = 2, l = 10 is entry 522.
  for (int s = 0; s < 256; ++s)
    for (int l = 0; l < 256; ++l) ASSERT_EQ(block_->gainTable[s * 256 + l], CilSaturationGain(*block_, s, l));
  // Correct reads the table, or the formula without it: the same pixels.
  const std::vector<BYTE> withTable = Corrected(img);
  BYTE* table = block_->gainTable;
  // A null pointer makes Correct fall back to the formula. The table goes back before the next
  // Init, since the block owns it and Init frees it.
  block_->gainTable = nullptr;
  const std::vector<BYTE> withFormula = Corrected(img);
  block_->gainTable = table;
  EXPECT_EQ(withTable, withFormula);
  // A new Init frees the table.
  ASSERT_EQ(cil_Create_QCE_YC_Param_Init(block_), 0);
  EXPECT_EQ(block_->gainTable, nullptr);
}

// 2,500 samples are too few for a table, while the 5,625 of the test above get one; with the null
// pointer Correct works out the gains by the formula.
TEST_F(CilApi, FewSamplesUseTheFormula) {
  BgrImage img = FullRangePhoto(200, 200, 4);  // 2,500 samples
  ASSERT_EQ(Analyse(img), 0);
  ASSERT_EQ(block_->saturationFlag, kCilSaturationFull);
  EXPECT_EQ(block_->gainTable, nullptr);
}

// The mode is set after the Init in SetUp, which leaves it at 0, and before the analysis.
TEST_F(CilApi, Mode3SetsTheThirdTuningValue) {
  ASSERT_EQ(cil_SetQCEMode(block_, 3), 0);
  BgrImage img = FullRangePhoto(64, 64, 8);
  Analyse(img);
  EXPECT_EQ(block_->t3, 1);
}

struct InPlaceCase {
  const char* name;
  BYTE mode;
  int kind;  // 0 full range, 1 low contrast, 2 dark
};

class CilInPlace : public CilApi, public ::testing::WithParamInterface<InPlaceCase> {};

// With one buffer for both, a pixel must be read in full before it is overwritten. The verdict of
// Analyse is ignored, since both runs use the same tables whatever Finish decided.
TEST_P(CilInPlace, EqualsOutOfPlace) {
  const InPlaceCase& c = GetParam();
  BgrImage img = c.kind == 0   ? FullRangePhoto(150, 90, 3)
                 : c.kind == 1 ? LowContrastPhoto(150, 90, 30, 190, 3)
                               : LowContrastPhoto(150, 90, 5, 90, 3);
  ASSERT_EQ(cil_SetQCEMode(block_, c.mode), 0);
  Analyse(img);
  const std::vector<BYTE> out = Corrected(img);
  std::vector<BYTE> inPlace = img.pixels;
  ASSERT_EQ(cil_QCE_YC_Correct(block_, inPlace.data(), inPlace.data(), static_cast<DWORD>(img.width),
                               static_cast<DWORD>(img.height)),
            0);
  EXPECT_EQ(inPlace, out);
}

INSTANTIATE_TEST_SUITE_P(ModesAndImages, CilInPlace,
                         ::testing::Values(InPlaceCase{"Mode0Full", 0, 0}, InPlaceCase{"Mode1Low", 1, 1},
                                           InPlaceCase{"Mode2Dark", 2, 2}, InPlaceCase{"Mode3Full", 3, 0},
                                           InPlaceCase{"Mode3Dark", 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
