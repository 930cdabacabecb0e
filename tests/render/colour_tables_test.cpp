// The job's colour tables from the user's profiles: which profiles are loaded, the question when
// one cannot be used and the profile it names, and the tables' life through the job session.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colour/color_lut.h"
#include "colour/job_color_tables.h"
#include "icc_fixture.h"
#include "page/page_control.h"
#include "render_fixture.h"
#include "win32/testing.h"
#include "win32/user.h"

namespace lumo::render {
namespace {

constexpr char16_t kGood[] = u"C:\\colour\\scanner.icc";
constexpr char16_t kBad[] = u"C:\\colour\\damaged.icc";
constexpr char16_t kQuestionHead[] = u"Do not use specified ICC Profile.\n";
constexpr char16_t kQuestionTail[] = u"Continue printing without color correction ?";

class ProfileTablesTest : public testing::BarePdevTest {
 protected:
  void SetUp() override {
    BarePdevTest::SetUp();
    if (HasFatalFailure()) return;
    testing::WriteRootFile(kGood, testing::InputLut16Profile(false).Build());
    testing::Bytes damaged = testing::MonitorProfile().Build();
    damaged.resize(200);  // the tag table runs past the end
    testing::WriteRootFile(kBad, damaged);
    Set(308, 2);
    Set(279, 0);
  }
  void TearDown() override {
    if (pdev != nullptr) FreeJobColorTables(pdev);
    BarePdevTest::TearDown();
  }
  void Profiles(bool first, bool second, bool sameAsFirst, const std::u16string& path1, const std::u16string& path2) {
    Set(311, first);
    Set(312, second);
    Set(313, sameAsFirst);
    SetText(315, path1);
    SetText(314, path2);
  }
  static std::u16string Question(int index) {
    WCHAR text[512] = {};
    UINT style = 0;
    int answer = 0;
    EXPECT_TRUE(LumoGetMessageBox(index, nullptr, 0, text, 512, &style, &answer));
    return text;
  }
  static void Answer(int answer) { LumoSetMessageBoxAnswers(&answer, 1); }
};

TEST_F(ProfileTablesTest, TwoGoodProfilesGiveTwoTransforms) {
  Profiles(true, true, false, kGood, kGood);
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  EXPECT_EQ(LumoMessageBoxCount(), 0);
  ASSERT_NE(pdev->colorTables.graphicsTransform, nullptr);
  ASSERT_NE(pdev->colorTables.imageTransform, nullptr);
  EXPECT_EQ(pdev->colorTables.graphicsTransform->mode, kLutGrid);
  EXPECT_EQ(pdev->colorTables.imageTransform->mode, kLutGrid);
  EXPECT_EQ(Get(308), 2u);
}

TEST_F(ProfileTablesTest, TheSecondPathIsTakenFromTheFirst) {
  Profiles(true, false, true, kGood, kBad);
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  EXPECT_EQ(GetText(314), kGood);
  ASSERT_NE(pdev->colorTables.imageTransform, nullptr);
  EXPECT_EQ(pdev->colorTables.imageTransform->mode, kLutGrid);
}

TEST_F(ProfileTablesTest, WithoutTheFirstProfileOnlyTheImageTransformIsLoaded) {
  Profiles(false, true, false, kBad, kGood);
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  EXPECT_EQ(pdev->colorTables.graphicsTransform, nullptr);
  ASSERT_NE(pdev->colorTables.imageTransform, nullptr);
  // "Same as the first" without the first loads nothing more.
  FreeJobColorTables(pdev);
  Profiles(false, true, true, kBad, kGood);
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  EXPECT_EQ(pdev->colorTables.imageTransform, nullptr);
}

TEST_F(ProfileTablesTest, OkPrintsWithoutColourMatching) {
  Profiles(true, true, false, kBad, kGood);
  Answer(IDOK);
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  EXPECT_EQ(Question(0), std::u16string(kQuestionHead) + kBad + kQuestionTail);
  EXPECT_EQ(Get(308), 0u);
  EXPECT_EQ(pdev->colorTables.graphicsTransform->mode, kLutNone);
  EXPECT_EQ(pdev->colorTables.imageTransform, nullptr);  // not tried after the first failed
}

TEST_F(ProfileTablesTest, CancelFailsTheTables) {
  Profiles(true, false, false, kBad, kGood);
  Answer(IDCANCEL);
  EXPECT_EQ(BuildJobColorTables(pdev), 0);
  EXPECT_EQ(Get(308), 2u);
}

TEST_F(ProfileTablesTest, TheQuestionNamesTheSecondProfileWhenThatOneFails) {
  Profiles(true, true, false, kGood, kBad);
  Answer(IDOK);
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  EXPECT_EQ(Question(0), std::u16string(kQuestionHead) + kBad + kQuestionTail);
  EXPECT_EQ(Get(308), 0u);
}

TEST_F(ProfileTablesTest, AMissingFileAndAnEmptyPathAreAsked) {
  Profiles(true, false, false, u"C:\\colour\\absent.icc", u"");
  Answer(IDOK);
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  EXPECT_EQ(Question(0), std::u16string(kQuestionHead) + u"C:\\colour\\absent.icc" + kQuestionTail);
  FreeJobColorTables(pdev);
  Profiles(true, false, false, u"", u"");
  Set(308, 2);
  Answer(IDOK);
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  EXPECT_EQ(LumoMessageBoxCount(), 2);
}

TEST_F(ProfileTablesTest, APathTooLongForItsAnsiFormIsNotCut) {
  // 84 characters, but in code page 932 each kana takes two bytes: 155 bytes do not fit the 129
  // of the ANSI path, and a path cut to fit would name another file.
  LumoSetAnsiCodePage(932);
  std::u16string path = u"C:\\colour\\";
  while (path.size() < 80) path += u"\u3042";
  path += u".icc";
  testing::WriteRootFile(path, testing::InputLut16Profile(false).Build());
  Profiles(true, false, false, path, u"");
  Answer(IDOK);
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  EXPECT_EQ(pdev->colorTables.graphicsTransform->mode, kLutNone);
  // The same path in fewer characters fits, and loads.
  FreeJobColorTables(pdev);
  path = u"C:\\colour\\\u3042\u3042.icc";
  testing::WriteRootFile(path, testing::InputLut16Profile(false).Build());
  Profiles(true, false, false, path, u"");
  Set(308, 2);
  ASSERT_EQ(BuildJobColorTables(pdev), 1);
  EXPECT_EQ(LumoMessageBoxCount(), 1);
  EXPECT_EQ(pdev->colorTables.graphicsTransform->mode, kLutGrid);
  LumoSetAnsiCodePage(1252);
}

TEST_F(ProfileTablesTest, TheJobSessionBuildsAndFreesTheTables) {
  Profiles(true, true, false, kGood, kGood);
  const LONG globals = LumoLiveGlobalBlocks();
  ASSERT_EQ(BeginJobSession(pdev), 1);
  ASSERT_NE(pdev->colorTables.graphicsTransform, nullptr);
  EXPECT_EQ(LumoLiveGlobalBlocks(), globals + 2);  // one grid per transform
  ASSERT_EQ(EndJobSession(pdev), 1);
  EXPECT_EQ(pdev->colorTables.graphicsTransform, nullptr);
  EXPECT_EQ(pdev->colorTables.imageTransform, nullptr);
  EXPECT_EQ(LumoLiveGlobalBlocks(), globals);
}

TEST_F(ProfileTablesTest, ACancelledQuestionFailsTheJobSession) {
  Profiles(true, false, false, kBad, kGood);
  Answer(IDCANCEL);
  EXPECT_EQ(BeginJobSession(pdev), 0);
}

}  // namespace
}  // namespace lumo::render
