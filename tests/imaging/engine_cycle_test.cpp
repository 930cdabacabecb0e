/*
 * Drives the QCE_ functions against a recording engine and compares its log with the calls
 * expected. The context keeps the engine, the parameter block and the mode between calls: Begin
 * sets the last two, the calls after it pick their engine entries by the mode, and Delete or Free
 * drops the block. The first number in a log entry is the block, so a test can see which one a
 * call used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumocolor.h"
#include "qce_engine_fixture.h"

namespace {

class EngineCycle : public lumo::imaging::testing::QceEngineTest {
 protected:
  void SetUp() override {
    QceEngineTest::SetUp();
    context_ = LoadRecorder(LUMO_RECORDING_ENGINE, "QCEREC.DLL");
    ASSERT_NE(context_, nullptr);
  }
  // A test that frees the context itself sets context_ to null, which QCE_FreeQCE32 accepts with
  // 0.
  void TearDown() override {
    EXPECT_EQ(QCE_FreeQCE32(context_), 0);
    QceEngineTest::TearDown();
  }
  std::vector<BYTE> pixels_ = std::vector<BYTE>(3 * 8 * 4, 9);
  QceContext* context_ = nullptr;
};

TEST_F(EngineCycle, Mode1CallsTheYcEntriesInOrder) {
  std::vector<BYTE> out(pixels_.size());
  ASSERT_EQ(QCE_CreateParam_Begin32(context_, 1), 0);
  ASSERT_EQ(QCE_CreateParam32(context_, pixels_.data(), 8, 4), 0);
  ASSERT_EQ(QCE_CreateParam32(context_, pixels_.data(), 0x10008, 0x20002), 0);  // low 16 bits
  ASSERT_EQ(QCE_CreateParam_End32(context_), 0);
  ASSERT_EQ(QCE_ColorConvert32(context_, pixels_.data(), out.data(), 8, 4), 0);
  ASSERT_EQ(QCE_DeleteParam32(context_), 0);
  EXPECT_EQ(Log(),
            "Create(1) YCInit(1) YCParam(1,9,8,4) YCParam(1,9,8,2) YCFinish(1) YCCorrect(1,8,4) Delete(1)");
  EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(EngineCycle, Mode2CallsTheCbEntries) {
  std::vector<BYTE> out(pixels_.size());
  ASSERT_EQ(QCE_CreateParam_Begin32(context_, 2), 0);
  ASSERT_EQ(QCE_CreateParam32(context_, pixels_.data(), 8, 4), 0);
  ASSERT_EQ(QCE_CreateParam_End32(context_), 0);
  ASSERT_EQ(QCE_ColorConvert32(context_, pixels_.data(), out.data(), 8, 4), 0);
  ASSERT_EQ(QCE_DeleteParam32(context_), 0);
  EXPECT_EQ(Log(), "Create(1) CBInit(1) CBParam(1,9,8,4) CBFinish(1) CBCorrect(1,8,4) Delete(1)");
}

class EngineTunedModes : public EngineCycle, public ::testing::WithParamInterface<int> {};

// Modes 3 to 6 use the YC entries and hand the engine mode - 3, so 5 becomes SetMode(1,2). Begin
// doesn't pass it on; End does.
TEST_P(EngineTunedModes, EndSetsTheEngineModeBeforeFinish) {
  const int mode = GetParam();
  ASSERT_EQ(QCE_CreateParam_Begin32(context_, static_cast<DWORD>(mode)), 0);
  ASSERT_EQ(QCE_CreateParam_End32(context_), 0);
  EXPECT_EQ(Log(), "Create(1) YCInit(1) SetMode(1," + std::to_string(mode - 3) + ") YCFinish(1)");
}

INSTANTIATE_TEST_SUITE_P(Modes3To6, EngineTunedModes, ::testing::Values(3, 4, 5, 6));

// The engine's refusal is returned as it is, and YCFinish is not called.
TEST_F(EngineCycle, RefusedEngineModeEndsTheCycle) {
  ASSERT_EQ(QCE_CreateParam_Begin32(context_, 5), 0);
  SetResult("SetMode", -1);
  EXPECT_EQ(QCE_CreateParam_End32(context_), -1);
  EXPECT_EQ(Log(), "Create(1) YCInit(1) SetMode(1,2)");
}

// Results pass through unchanged, and a non-zero one from YCInit doesn't end the cycle: the block
// and mode stay set, so the later calls still reach the engine.
TEST_F(EngineCycle, EngineResultsAreForwarded) {
  SetResult("YCInit", 5);
  EXPECT_EQ(QCE_CreateParam_Begin32(context_, 1), 5);
  SetResult("YCParam", -1);
  EXPECT_EQ(QCE_CreateParam32(context_, pixels_.data(), 8, 4), -1);
  SetResult("YCFinish", 1);  // not a photograph
  EXPECT_EQ(QCE_CreateParam_End32(context_), 1);
  SetResult("Delete", 3);
  EXPECT_EQ(QCE_DeleteParam32(context_), 3);
}

class EngineModeOutOfRange : public EngineCycle, public ::testing::WithParamInterface<DWORD> {};

// Begin creates the block before it reports the invalid mode, so it fails without an Init, the
// calls that need a mode give -3, and the block lives until Delete.
TEST_P(EngineModeOutOfRange, BeginGivesMinus3AndKeepsTheBlockForDelete) {
  std::vector<BYTE> out(pixels_.size());
  EXPECT_EQ(QCE_CreateParam_Begin32(context_, GetParam()), -3);
  EXPECT_EQ(QCE_CreateParam32(context_, pixels_.data(), 8, 4), -3);
  EXPECT_EQ(QCE_CreateParam_End32(context_), -3);
  EXPECT_EQ(QCE_ColorConvert32(context_, pixels_.data(), out.data(), 8, 4), -3);
  EXPECT_EQ(LiveBlocks(), 1);
  EXPECT_EQ(QCE_DeleteParam32(context_), 0);
  EXPECT_EQ(Log(), "Create(1) Delete(1)");
  EXPECT_EQ(LiveBlocks(), 0);
}

// 0x100 belongs here because only the low byte counts, and that is 0.
INSTANTIATE_TEST_SUITE_P(Modes, EngineModeOutOfRange, ::testing::Values(0u, 7u, 255u, 0x100u));

TEST_F(EngineCycle, ModeUsesTheLowByte) {
  ASSERT_EQ(QCE_CreateParam_Begin32(context_, 0x104), 0);
  ASSERT_EQ(QCE_CreateParam_End32(context_), 0);
  EXPECT_EQ(Log(), "Create(1) YCInit(1) SetMode(1,1) YCFinish(1)");
}

TEST_F(EngineCycle, SecondBeginDeletesTheEarlierBlock) {
  ASSERT_EQ(QCE_CreateParam_Begin32(context_, 1), 0);
  ASSERT_EQ(QCE_CreateParam_Begin32(context_, 3), 0);
  EXPECT_EQ(Log(), "Create(1) YCInit(1) Delete(1) Create(2) YCInit(2)");
  EXPECT_EQ(LiveBlocks(), 1);
  ASSERT_EQ(QCE_DeleteParam32(context_), 0);
  EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(EngineCycle, FreeDeletesABlockStillHeld) {
  ASSERT_EQ(QCE_CreateParam_Begin32(context_, 1), 0);
  EXPECT_EQ(QCE_FreeQCE32(context_), 0);
  // Keeps TearDown from freeing the context twice.
  context_ = nullptr;
  EXPECT_EQ(LiveBlocks(), 0);
  EXPECT_EQ(Log(), "Create(1) YCInit(1) Delete(1)");
}

TEST_F(EngineCycle, ModeOutlivesDelete) {
  ASSERT_EQ(QCE_CreateParam_Begin32(context_, 4), 0);
  ASSERT_EQ(QCE_DeleteParam32(context_), 0);
  std::vector<BYTE> out(pixels_.size());
  // No parameter block any more: convert fails, but the stored mode is still in range.
  EXPECT_EQ(QCE_ColorConvert32(context_, pixels_.data(), out.data(), 8, 4), -1);
  ClearLog();
  // The mode left from Begin is enough for End, which calls the engine with block 0 and returns 0.
  EXPECT_EQ(QCE_CreateParam_End32(context_), 0);
  EXPECT_EQ(Log(), "SetMode(0,1) YCFinish(0)");
}

// QCE_FreeQCE32 takes a null context as nothing to do and gives 0, while the other functions give
// -1. Null pixels are also stopped before the engine.
TEST_F(EngineCycle, NullArgumentsFail) {
  std::vector<BYTE> out(pixels_.size());
  EXPECT_EQ(QCE_CreateParam_Begin32(nullptr, 1), -1);
  EXPECT_EQ(QCE_CreateParam32(nullptr, pixels_.data(), 8, 4), -1);
  EXPECT_EQ(QCE_CreateParam_End32(nullptr), -1);
  EXPECT_EQ(QCE_DeleteParam32(nullptr), -1);
  EXPECT_EQ(QCE_ColorConvert32(nullptr, pixels_.data(), out.data(), 8, 4), -1);
  EXPECT_EQ(QCE_FreeQCE32(nullptr), 0);
  ASSERT_EQ(QCE_CreateParam_Begin32(context_, 1), 0);
  EXPECT_EQ(QCE_CreateParam32(context_, nullptr, 8, 4), -1);
  // Nothing reached the engine after Init.
  EXPECT_EQ(Log(), "Create(1) YCInit(1)");
}

// Uses an engine that works for the plain YC cycle but can serve neither mode 2 nor the SetMode
// step.
class YcOnlyEngine : public lumo::imaging::testing::QceEngineTest {
 protected:
  void SetUp() override {
    QceEngineTest::SetUp();
    context_ = LoadRecorder(LUMO_YC_ONLY_ENGINE, "qceyc.dll");
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(QCE_FreeQCE32(context_), 0);
    QceEngineTest::TearDown();
  }
  QceContext* context_ = nullptr;
};

// The block exists before Begin finds that mode 2 can't be served, so it still needs Delete
// although Begin failed.
TEST_F(YcOnlyEngine, Mode2FailsWithoutStoringTheMode) {
  std::vector<BYTE> px(12, 1);
  EXPECT_EQ(QCE_CreateParam_Begin32(context_, 2), -1);
  EXPECT_EQ(QCE_CreateParam32(context_, px.data(), 2, 2), -3);  // the mode is still unset
  EXPECT_EQ(QCE_DeleteParam32(context_), 0);
  EXPECT_EQ(Log(), "Create(1) Delete(1)");
}

// Begin accepts mode 3, as SetMode is needed only in End, which then fails before YCFinish. The
// context stays usable: the next Begin deletes block 1 and mode 1 runs through.
TEST_F(YcOnlyEngine, TunedModeFailsWithoutSetMode) {
  ASSERT_EQ(QCE_CreateParam_Begin32(context_, 3), 0);
  EXPECT_EQ(QCE_CreateParam_End32(context_), -1);
  ASSERT_EQ(QCE_CreateParam_Begin32(context_, 1), 0);
  EXPECT_EQ(QCE_CreateParam_End32(context_), 0);
  EXPECT_EQ(Log(), "Create(1) YCInit(1) Delete(1) Create(2) YCInit(2) YCFinish(2)");
}

}  // namespace
