// Merging applications' DEVMODEs into the driver's: short, foreign and own inputs, damaged
// texts, the extended fields and the paper matched to a spooler form.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/devmode_merge.h"
#include "lumo/core/setting_table.h"
#include "lumo/core/spooler_data.h"
#include "platform_fixture.h"
#include "settings_test_support.h"

namespace lumo::core {
namespace {

using namespace lumo::core::testing;

class Merge : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    SetModelDbCountryCode(1);
    printer_ = InstallPrinter(InstallSampleModel());
    ASSERT_NE(printer_, nullptr);
    db_ = OpenModelDatabase(printer_);
    ASSERT_NE(db_, nullptr);
    ASSERT_EQ(BuildDefaultSettings(db_, target_.devmode(), target_.printerData(), u"Office Laser"), 1);
  }
  void TearDown() override {
    CloseAllocatedModelDatabase(db_);
    if (printer_ != nullptr) ClosePrinter(printer_);
    PlatformTest::TearDown();
  }
  int MergeFrom(SettingBuffers& input, HANDLE printer = reinterpret_cast<HANDLE>(-2)) {
    return MergeDevmode(db_, target_.devmode(), input.devmode(), target_.printerData(),
                        printer == reinterpret_cast<HANDLE>(-2) ? printer_ : printer, 15);
  }
  // An application's public part: this driver's header words, the given fields.
  static SettingBuffers Public(DWORD fields, WORD size = 220, WORD extra = 0) {
    SettingBuffers in;
    Put<WORD>(in, 64, 0x401);
    Put<WORD>(in, 66, 0x0100);
    Put<WORD>(in, 68, size);
    Put<WORD>(in, 70, extra);
    Put<DWORD>(in, 72, fields);
    return in;
  }
  template <typename T>
  static void Put(SettingBuffers& b, std::size_t at, T v) {
    std::memcpy(b.dm.data() + at, &v, sizeof v);
  }
  static void PutText(SettingBuffers& b, std::size_t at, const std::u16string& text) {
    std::memcpy(b.dm.data() + at, text.c_str(), 2 * text.size() + 2);
  }
  // The private part, but for the two settings the coupled rules rewrite (334 and 329).
  std::vector<BYTE> PrivatePart() const {
    std::vector<BYTE> bytes(target_.dm.begin() + 220, target_.dm.end());
    for (std::size_t at : {312u, 313u, 314u, 315u, 1048u, 1049u}) bytes[at - 220] = 0;
    return bytes;
  }
  HANDLE printer_ = nullptr;
  ModelDatabase* db_ = nullptr;
  SettingBuffers target_;
};

TEST_F(Merge, OldShortPublicPart) {
  SettingBuffers in = Public(DM_ORIENTATION | DM_COPIES, 156, 0);
  Put<SHORT>(in, 76, 2);
  Put<SHORT>(in, 86, 5);
  Put<SHORT>(in, 92, 1);  // dmColor, not named in dmFields
  std::memset(in.dm.data() + 156, 0xAB, 2040 - 156);  // past the input: never read
  const auto privateBefore = PrivatePart();
  ASSERT_EQ(MergeFrom(in), 1);
  EXPECT_EQ(target_.At<SHORT>(true, 76), 2);
  EXPECT_EQ(target_.At<SHORT>(true, 86), 5);
  EXPECT_EQ(target_.At<SHORT>(true, 92), 2);
  EXPECT_EQ(PrivatePart(), privateBefore);
}

// A public part too short to reach dmFields names nothing: the merge goes on with zeros and
// still validates the target.
class MergeTooShort : public Merge, public ::testing::WithParamInterface<WORD> {};

TEST_P(MergeTooShort, NothingMergedTargetValidated) {
  SettingBuffers in = Public(DM_COPIES | DM_ORIENTATION, GetParam(), 0);
  Put<SHORT>(in, 76, 2);
  Put<SHORT>(in, 86, 5);
  Put<SHORT>(target_, 86, 0);  // an invalid copy count, which validation must replace
  ASSERT_EQ(MergeFrom(in), 1);
  EXPECT_EQ(target_.At<SHORT>(true, 76), 1);
  EXPECT_EQ(target_.At<SHORT>(true, 86), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MergeTooShort, ::testing::Values(WORD{0}, WORD{60}, WORD{72}, WORD{74}));

TEST_F(Merge, ForeignDevmodeKeepsOurPrivatePart) {
  SettingBuffers in = Public(DM_DUPLEX | DM_COPIES, 220, 300);
  Put<SHORT>(in, 94, 2);
  Put<SHORT>(in, 86, 3);
  std::memset(in.dm.data() + 220, 0x5C, 300);
  const auto privateBefore = PrivatePart();
  ASSERT_EQ(MergeFrom(in), 1);
  EXPECT_EQ(target_.At<SHORT>(true, 94), 2);
  EXPECT_EQ(target_.At<SHORT>(true, 86), 3);
  EXPECT_EQ(PrivatePart(), privateBefore);
}

TEST_F(Merge, OwnDevmodeBringsItsPrivatePart) {
  SettingBuffers in = target_;
  Put<WORD>(in, 316, 4);                 // N-up code
  PutText(in, 1104, u"CONFIDENTIAL");    // stamp text
  ASSERT_EQ(MergeFrom(in), 1);
  EXPECT_EQ(target_.At<WORD>(true, 316), 4);
  EXPECT_EQ(target_.TextAt(true, 1104, 65), u"CONFIDENTIAL");
}

TEST_F(Merge, UnterminatedTextsAreInvalidNotFatal) {
  SettingBuffers in = target_;
  Put<DWORD>(in, 72, DM_FORMNAME | DM_COPIES);
  Put<SHORT>(in, 86, 2);
  for (std::size_t i = 102; i < 166; i += 2) Put<WCHAR>(in, i, u'Z');     // form name without its end
  for (std::size_t i = 1104; i < 1234; i += 2) Put<WCHAR>(in, i, u'S');   // stamp text without its end
  std::memset(in.dm.data() + 1984, 'c', 49);                              // job client id without its end
  ASSERT_EQ(MergeFrom(in), 1);
  EXPECT_EQ(target_.At<SHORT>(true, 86), 2);
  EXPECT_EQ(target_.TextAt(true, 102, 32), u"Letter");
  EXPECT_EQ(target_.TextAt(true, 1104, 65), u"");
  EXPECT_EQ(target_.dm[1984], 0);
  WORD type;
  LONG size;
  const WCHAR* text = nullptr;
  EXPECT_EQ(GetSetting(19, target_.devmode(), nullptr, &type, &size, &text), kSettingOk);
  EXPECT_EQ(GetSetting(358, target_.devmode(), nullptr, &type, &size, &text), kSettingOk);
}

TEST_F(Merge, WidthAloneCopiesBothDimensionsAndScaleNever) {
  SettingBuffers in = Public(DM_PAPERWIDTH | DM_SCALE);
  Put<SHORT>(in, 80, 1000);
  Put<SHORT>(in, 82, 800);
  Put<SHORT>(in, 84, 50);
  Put<DWORD>(target_, 72, 0);
  ASSERT_EQ(MergeFrom(in, nullptr), 1);
  EXPECT_EQ(target_.At<SHORT>(true, 80), 1000);
  EXPECT_EQ(target_.At<SHORT>(true, 82), 800);
  EXPECT_EQ(target_.At<SHORT>(true, 84), 100);
  EXPECT_EQ(target_.At<DWORD>(true, 72) & (DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE),
            static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH));
}

struct ExtendedCase {
  int flag;
  DWORD expectedIntent;
};

class MergeExtendedFields : public lumo::testing::PlatformTest, public ::testing::WithParamInterface<ExtendedCase> {};

TEST_P(MergeExtendedFields, IcmFieldsOnlyWithTheModelsFlag) {
  SetModelDbCountryCode(1);
  nlohmann::json description = SampleDescription();
  description["info"]["extendedFields"] = GetParam().flag;
  OpenDatabase db;
  ASSERT_EQ(db.Open(InstallModel(Encode(description))), kModelDbOk);
  SettingBuffers target, in;
  ASSERT_EQ(BuildDefaultSettings(db.get(), target.devmode(), target.printerData(), u"P"), 1);
  in = target;
  const DWORD fields = DM_ICMINTENT;
  std::memcpy(in.dm.data() + 72, &fields, 4);
  const DWORD intent = 3;
  std::memcpy(in.dm.data() + 192, &intent, 4);
  ASSERT_EQ(MergeDevmode(db.get(), target.devmode(), in.devmode(), target.printerData(), nullptr, 15), 1);
  EXPECT_EQ(target.At<DWORD>(true, 192), GetParam().expectedIntent);
}

INSTANTIATE_TEST_SUITE_P(Flag, MergeExtendedFields, ::testing::Values(ExtendedCase{0, 2}, ExtendedCase{1, 3}));

struct PaperCase {
  const char* name;
  DWORD fields;
  SHORT paperSize;
  SHORT length;
  SHORT width;
  const char16_t* formName;
  SHORT expectPaper;
  SHORT expectLength;
  SHORT expectWidth;
  const char16_t* expectForm;
};

class MergePaper : public Merge, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(MergePaper, MatchedToASpoolerForm) {
  const PaperCase& c = GetParam();
  SettingBuffers in = Public(c.fields);
  Put<SHORT>(in, 78, c.paperSize);
  Put<SHORT>(in, 80, c.length);
  Put<SHORT>(in, 82, c.width);
  PutText(in, 102, c.formName);
  ASSERT_EQ(MergeFrom(in), 1);
  EXPECT_EQ(target_.At<SHORT>(true, 78), c.expectPaper);
  EXPECT_EQ(target_.At<SHORT>(true, 80), c.expectLength);
  EXPECT_EQ(target_.At<SHORT>(true, 82), c.expectWidth);
  EXPECT_EQ(target_.TextAt(true, 102, 32), c.expectForm);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MergePaper,
    ::testing::Values(
        PaperCase{"ByIndex", DM_PAPERSIZE, 11, 0, 0, u"", 11, 2100, 1480, u"A5"},
        PaperCase{"ByNameWithoutPaperSize", DM_FORMNAME, 0, 0, 0, u"A5", 1, 2100, 1480, u"A5"},
        PaperCase{"BySize", DM_PAPERLENGTH | DM_PAPERWIDTH, 0, 2970, 2100, u"", 1, 2970, 2100, u"A4"},
        PaperCase{"UnknownSizeIsKept", DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, 256, 1234, 987, u"", 256, 1234,
                  987, u"Letter"},
        PaperCase{"UnknownNameGetsTheDefaults", DM_FORMNAME, 0, 0, 0, u"No such form", 1, 2794, 2159, u"Letter"}),
    [](const auto& info) { return std::string(info.param.name); });

// Among spooler forms of one size, a form name or paper size left in the target from before
// does not choose: only what the input's dmFields give does.
struct LeftoverCase {
  const char* name;
  bool leftoverName;
};

class MergeSizeOnly : public Merge, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(MergeSizeOnly, LeftoverPaperOrNameDoesNotChoose) {
  std::u16string formName = u"Big Sheet";
  FORM_INFO_1W form{};
  form.pName = formName.data();
  form.Size = {210000, 297000};
  form.ImageableArea = {0, 0, 210000, 297000};
  ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
  DWORD needed = 0, count = 0;
  EnumFormsW(printer_, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> forms(needed);
  ASSERT_TRUE(EnumFormsW(printer_, 1, forms.data(), needed, &needed, &count));
  SHORT bigSheetIndex = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (std::u16string(reinterpret_cast<const FORM_INFO_1W*>(forms.data())[i].pName) == formName) {
      bigSheetIndex = static_cast<SHORT>(i + 1);
    }
  }
  ASSERT_NE(bigSheetIndex, 0);

  if (GetParam().leftoverName) {
    PutText(target_, 102, formName);
  } else {
    Put<SHORT>(target_, 78, bigSheetIndex);
  }
  SettingBuffers in = Public(DM_PAPERLENGTH | DM_PAPERWIDTH);
  Put<SHORT>(in, 80, 2970);
  Put<SHORT>(in, 82, 2100);
  ASSERT_EQ(MergeFrom(in), 1);
  // The model's paper of that size names the form.
  EXPECT_EQ(target_.TextAt(true, 102, 32), u"A4");
  EXPECT_EQ(target_.At<SHORT>(true, 80), 2970);
  EXPECT_EQ(target_.At<SHORT>(true, 82), 2100);
}

INSTANTIATE_TEST_SUITE_P(Leftovers, MergeSizeOnly,
                         ::testing::Values(LeftoverCase{"FormName", true}, LeftoverCase{"PaperSize", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Merge, InvalidTrueTypeOptionFallsBackAndModeFollows) {
  SettingBuffers in = Public(DM_TTOPTION);
  Put<SHORT>(in, 98, 2);
  Put<WORD>(target_, 1048, 0);  // 329
  ASSERT_EQ(MergeFrom(in), 1);
  EXPECT_EQ(target_.At<SHORT>(true, 98), 3);
  EXPECT_EQ(target_.At<WORD>(true, 1048), 1);
}

TEST_F(Merge, CopiesBeyondTheModelFallBackAndCollateFollows) {
  SettingBuffers in = Public(DM_COPIES | DM_COLLATE);
  Put<SHORT>(in, 86, 1000);
  Put<SHORT>(in, 100, 0);
  ASSERT_EQ(MergeFrom(in), 1);
  EXPECT_EQ(target_.At<SHORT>(true, 86), 1);
  EXPECT_EQ(target_.At<SHORT>(true, 100), 0);
  EXPECT_EQ(target_.At<DWORD>(true, 312), 0u);  // 334 follows dmCollate
}

TEST_F(Merge, TargetThatIsNotOursIsRefused) {
  SettingBuffers in = Public(DM_COPIES);
  Put<WORD>(target_, 222, 0x1101);
  EXPECT_EQ(MergeFrom(in), 0);
  EXPECT_EQ(MergeDevmode(db_, nullptr, in.devmode(), target_.printerData(), printer_, 15), 0);
}

TEST_F(Merge, HeaderCheck) {
  EXPECT_EQ(CheckDevmodeHeader(db_, target_.devmode(), target_.printerData()), 1);
  Put<WORD>(target_, 68, 2040);
  EXPECT_EQ(CheckDevmodeHeader(db_, target_.devmode(), target_.printerData()), 1);
  Put<WORD>(target_, 68, 221);
  EXPECT_EQ(CheckDevmodeHeader(db_, target_.devmode(), target_.printerData()), 0);
  EXPECT_EQ(CheckDevmodeHeader(db_, nullptr, nullptr), 0);
}

}  // namespace
}  // namespace lumo::core

namespace lumo::core {
namespace {

using namespace lumo::core::testing;

// Setting 476 (colour from the application) is on by default: a monochrome model then keeps
// the application's colour; with it off, dmColor must equal the model's colour class.
struct ColorCase {
  bool fromApplication;
  SHORT expected;
};

class MergeColor : public lumo::testing::PlatformTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(MergeColor, ApplicationColourOnAMonochromeModel) {
  SetModelDbCountryCode(1);
  nlohmann::json description = SampleDescription();
  description["info"]["colorClass"] = 1;
  OpenDatabase db;
  ASSERT_EQ(db.Open(InstallModel(Encode(description))), kModelDbOk);
  SettingBuffers target;
  ASSERT_EQ(BuildDefaultSettings(db.get(), target.devmode(), target.printerData(), u"P"), 1);
  const BYTE flag = GetParam().fromApplication ? 1 : 0;
  ASSERT_EQ(SetSetting(476, target.devmode(), nullptr, kSettingFlag32, 1, &flag), kSettingOk);
  SettingBuffers in = target;
  const DWORD fields = DM_COLOR;
  std::memcpy(in.dm.data() + 72, &fields, 4);
  const SHORT color = 2;
  std::memcpy(in.dm.data() + 92, &color, 2);
  ASSERT_EQ(MergeDevmode(db.get(), target.devmode(), in.devmode(), target.printerData(), nullptr, 15), 1);
  EXPECT_EQ(target.At<SHORT>(true, 92), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Setting476, MergeColor, ::testing::Values(ColorCase{true, 2}, ColorCase{false, 1}));

}  // namespace
}  // namespace lumo::core
