// Tests of the model database reader: version limits, file selectors, positions,
// damaged records (status 1, no node, no leak) and allocation failures.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "lumo/core/model_db.h"
#include "lumo/core/tracked_memory.h"
#include "model_db_test_support.h"
#include "platform_fixture.h"

namespace lumo::core {
namespace {

using nlohmann::json;
using testing::Encode;
using testing::InstallModel;
using testing::MinimalModel;
using testing::Narrow;
using testing::OpenDatabase;

class ModelDbReaderTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    blocksBefore_ = TrackedBlockCount();
  }
  void TearDown() override {
    EXPECT_EQ(TrackedBlockCount(), blocksBefore_) << "tracked blocks leaked";
    PlatformTest::TearDown();
  }
  long blocksBefore_ = 0;
};

// ---- Version limits ----

struct VersionCase {
  const char* text;
  ModelDbStatus status;
};

class ModelDbVersionTest : public ModelDbReaderTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ModelDbVersionTest, OnlyVersionsOneZeroZeroToOneZeroTwoFiftyFiveOpen) {
  json d = MinimalModel();
  d["version"] = GetParam().text;
  OpenDatabase db;
  EXPECT_EQ(db.Open(InstallModel(Encode(d))), GetParam().status) << GetParam().text;
  if (GetParam().status != kModelDbOk) {
    EXPECT_EQ(db.main()->image, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, ModelDbVersionTest,
                         ::testing::Values(VersionCase{"model:1.0.0", kModelDbOk},
                                           VersionCase{"model:1.0.255", kModelDbOk},
                                           VersionCase{"a b c:1-0-17", kModelDbOk},
                                           VersionCase{"model:1.0.256", kModelDbBadVersion},
                                           VersionCase{"model:1.1.0", kModelDbBadVersion},
                                           VersionCase{"model:0.9.9", kModelDbBadVersion},
                                           VersionCase{"model:2.0.0", kModelDbBadVersion},
                                           VersionCase{"model:256.0.0", kModelDbBadVersion},
                                           VersionCase{"model:1.0.65536", kModelDbBadVersion},
                                           VersionCase{"model:1.0", kModelDbBadVersion},
                                           VersionCase{"1.0.0", kModelDbBadVersion}));

TEST_F(ModelDbReaderTest, ParseAndPackVersions) {
  DWORD major = 0, minor = 0, build = 0;
  EXPECT_EQ(ParseModelDbVersion("x:1.2.65535", &major, &minor, &build), 0);
  EXPECT_EQ(major, 1u);
  EXPECT_EQ(minor, 2u);
  EXPECT_EQ(build, 65535u);
  EXPECT_EQ(PackVersion(1, 0, 255), 0x010000FFu);
  EXPECT_EQ(ParseModelDbVersion("x:1..2", &major, &minor, &build), 1);
  EXPECT_EQ(ParseModelDbVersion("x:1.255", &major, &minor, &build), 1);
}

TEST_F(ModelDbReaderTest, TheLinkedFileVersionIsCheckedToo) {
  json d = MinimalModel();
  d["linkedFile"] = "TEST_F.DDD";
  mkmodel::ModelFiles files = Encode(d);
  std::memcpy(files.linked.data() + 64, "x:1.1.0\0", 8);
  OpenDatabase db;
  EXPECT_EQ(db.Open(InstallModel(files)), kModelDbBadVersion);
  EXPECT_EQ(db.main()->image, nullptr);
  EXPECT_EQ(db.linked()->image, nullptr);
}

// ---- Opening ----

TEST_F(ModelDbReaderTest, TheExtensionMustBeExactlyDDD) {
  mkmodel::ModelFiles files = Encode(MinimalModel());
  for (const char16_t* name : {u"TEST.ddd", u"TEST.DDDX", u"TEST"}) {
    OpenDatabase db;
    EXPECT_EQ(db.Open(InstallModel(files, name)), kModelDbFailure) << Narrow(reinterpret_cast<const WCHAR*>(name));
  }
}

TEST_F(ModelDbReaderTest, MissingOrEmptyFilesFail) {
  OpenDatabase db;
  EXPECT_EQ(db.Open(u"C:\\MODELS\\NONE.DDD"), kModelDbFailure);
  testing::WriteRootFile(u"C:\\MODELS\\EMPTY.DDD", {});
  EXPECT_EQ(db.Open(u"C:\\MODELS\\EMPTY.DDD"), kModelDbFailure);
  ModelDbReader reader{};
  EXPECT_EQ(OpenModelDbReader(&reader, u""), kModelDbFailure);
  EXPECT_EQ(OpenModelDbReader(nullptr, u"C:\\x.DDD"), kModelDbFailure);
  EXPECT_EQ(LumoOpenKernelHandles(), 0);
}

TEST_F(ModelDbReaderTest, AFileReaderReadsItsMappedViewWithoutACopy) {
  mkmodel::ModelFiles files = Encode(MinimalModel());
  std::u16string path = InstallModel(files);
  const long trackedBefore = TrackedBlockCount();
  const LONG globalBefore = LumoLiveGlobalBlocks();
  const LONG handlesBefore = LumoOpenKernelHandles();
  ModelDbReader reader{};
  ASSERT_EQ(OpenModelDbReader(&reader, testing::W(path)), kModelDbOk);
  // No block holds the file's bytes: the reader works on the view itself.
  EXPECT_EQ(TrackedBlockCount(), trackedBefore);
  EXPECT_EQ(LumoLiveGlobalBlocks(), globalBefore);
  EXPECT_EQ(reader.copy, nullptr);
  ASSERT_EQ(reader.size, files.main.size());
  EXPECT_EQ(std::memcmp(reader.image, files.main.data(), files.main.size()), 0);
  EXPECT_EQ(CheckModelDbVersion(&reader), kModelDbOk);
  // The last byte of the view reads; the byte after it is refused.
  BYTE last = 0;
  ASSERT_EQ(SeekModelDbReader(&reader, 0, static_cast<LONG>(reader.size - 1)), kModelDbOk);
  EXPECT_EQ(ReadModelDbBytes(&reader, &last, 1), kModelDbOk);
  EXPECT_EQ(last, files.main.back());
  EXPECT_EQ(ReadModelDbBytes(&reader, &last, 1), kModelDbFailure);
  // The file stays open for the view's lifetime; closing releases both.
  EXPECT_EQ(LumoOpenKernelHandles(), handlesBefore + 1);
  EXPECT_EQ(CloseModelDbReader(&reader), kModelDbOk);
  EXPECT_EQ(LumoOpenKernelHandles(), handlesBefore);
  EXPECT_EQ(reader.image, nullptr);
  EXPECT_EQ(reader.file, nullptr);
}

TEST_F(ModelDbReaderTest, AMissingLinkedFileFailsTheOpen) {
  json d = MinimalModel();
  d["linkedFile"] = "TEST_F.DDD";
  mkmodel::ModelFiles files = Encode(d);
  testing::WriteRootFile(u"C:\\MODELS\\TEST.DDD", files.main);
  OpenDatabase db;
  EXPECT_EQ(db.Open(u"C:\\MODELS\\TEST.DDD"), kModelDbFailure);
}

TEST_F(ModelDbReaderTest, ALinkedNameWithADirectoryIsRefused) {
  json d = MinimalModel();
  d["linkedFile"] = "TEST_F.DDD";
  mkmodel::ModelFiles files = Encode(d);
  std::memcpy(files.main.data() + 160, "..\\TEST_F.DDD", 14);
  testing::WriteRootFile(u"C:\\TEST_F.DDD", files.linked);
  testing::WriteRootFile(u"C:\\MODELS\\TEST.DDD", files.main);
  OpenDatabase db;
  EXPECT_EQ(db.Open(u"C:\\MODELS\\TEST.DDD"), kModelDbFailure);
}

// ---- Selectors ----

json TwoFileModel() {
  json d = MinimalModel();
  d["linkedFile"] = "TEST_F.DDD";
  d["strings"] = {{{"id", 1}, {"text", "in main"}}, {{"id", 2}, {"text", "in linked"}, {"file", "linked"}}};
  return d;
}

TEST_F(ModelDbReaderTest, TheSelectorChoosesTheFileOfTheRecord) {
  OpenDatabase db;
  ASSERT_EQ(db.Open(InstallModel(Encode(TwoFileModel()))), kModelDbOk);
  ModelDbNode* node = nullptr;
  ASSERT_EQ(ReadModelDbNodeById(1, db.main(), db.linked(), kNodeModelString, 2, 0, &node), kModelDbOk);
  EXPECT_EQ(Narrow(node->name), "in linked");
  EXPECT_EQ(node->selector, kSelectorLinked);
  FreeModelDbNode(&node, -1);
  ASSERT_EQ(ReadModelDbNodeById(1, db.main(), db.linked(), kNodeModelString, 1, 0, &node), kModelDbOk);
  EXPECT_EQ(Narrow(node->name), "in main");
  EXPECT_EQ(node->selector, kSelectorMain);
  FreeModelDbNode(&node, -1);
}

TEST_F(ModelDbReaderTest, WithoutItsLinkedFileOnlyMainItemsAreRead) {
  mkmodel::ModelFiles files = Encode(TwoFileModel());
  ModelDbReader main{}, linked{};
  ASSERT_EQ(OpenModelDbReaderFromBytes(&main, files.main.data(), static_cast<DWORD>(files.main.size())), kModelDbOk);
  main.selector = kSelectorMain;
  linked.selector = kSelectorLinked;
  WCHAR* text = nullptr;
  EXPECT_EQ(GetModelString(&main, &linked, 1, &text), kModelDbOk);
  EXPECT_EQ(Narrow(text), "in main");
  TrackedFree(text);
  EXPECT_EQ(GetModelString(&main, &linked, 2, &text), kModelDbFailure);
  EXPECT_EQ(text, nullptr);
  CloseModelDbFiles(&main, &linked);
}

TEST_F(ModelDbReaderTest, AModelWithoutLinkedFileOpensWithAnEmptyLinkedReader) {
  OpenDatabase db;
  json d = MinimalModel();
  d["strings"] = {{{"id", 7}, {"text", "seven"}}};
  ASSERT_EQ(db.Open(InstallModel(Encode(d))), kModelDbOk);
  EXPECT_EQ(db.linked()->image, nullptr);
  EXPECT_EQ(db.linked()->selector, kSelectorLinked);
  WCHAR* text = nullptr;
  ASSERT_EQ(GetModelString(db.main(), db.linked(), 7, &text), kModelDbOk);
  TrackedFree(text);
}

// ---- Positions ----

TEST_F(ModelDbReaderTest, KindSevenRulesAreFoundByPositionWhateverTheirIds) {
  json d = MinimalModel();
  json rule = {{"setting", 16}, {"op", 1}, {"type", "i16"}, {"value", 2}};
  d["constraints7"] = {{{"id", 900}, {"rule", rule}, {"value", 1}, {"name", "first"}},
                       {{"id", 900}, {"rule", rule}, {"value", 2}, {"name", "second"}},
                       {{"id", 1}, {"rule", rule}, {"value", 3}, {"name", "third"}}};
  OpenDatabase db;
  ASSERT_EQ(db.Open(InstallModel(Encode(d))), kModelDbOk);
  for (WORD position = 1; position <= 3; ++position) {
    ModelDbNode* node = nullptr;
    ASSERT_EQ(ReadModelDbNodeById(1, db.main(), db.linked(), kNodeConstraint7, position, 0, &node), kModelDbOk);
    EXPECT_EQ(reinterpret_cast<ConstraintNode*>(node)->value, position);
    FreeModelDbNode(&node, -1);
  }
  ModelDbNode* node = nullptr;
  EXPECT_EQ(ReadModelDbNodeById(1, db.main(), db.linked(), kNodeConstraint7, 4, 0, &node), kModelDbNotFound);
  EXPECT_EQ(ReadModelDbNodeById(1, db.main(), db.linked(), kNodeConstraint7, 0, 0, &node), kModelDbNotFound);
  EXPECT_EQ(node, nullptr);
}

TEST_F(ModelDbReaderTest, ChoicesAreFoundByIdAndByPosition) {
  json d = MinimalModel();
  d["lists"] = {{{"setting", 7}, {"type", "i16"}, {"choices", {{{"name", "a"}, {"value", 1}}}}},
                {{"setting", 16}, {"type", "i16"}, {"default", 3},
                 {"choices", {{{"name", "x"}, {"value", 1}}, {{"name", "y"}, {"value", 2}}, {{"name", "z"}, {"value", 3}}}}}};
  OpenDatabase db;
  ASSERT_EQ(db.Open(InstallModel(Encode(d))), kModelDbOk);
  ModelDbNode* byChoiceNumber = nullptr;
  ModelDbNode* byPosition = nullptr;
  ASSERT_EQ(ReadModelDbNodeById(1, db.main(), db.linked(), kNodeChoiceList, 16, 2, &byChoiceNumber), kModelDbOk);
  ASSERT_EQ(ReadModelDbNodeByIndex(1, db.main(), db.linked(), kNodeChoice, 3, &byPosition), kModelDbOk);
  EXPECT_EQ(Narrow(byChoiceNumber->name), "y");
  EXPECT_EQ(Narrow(byPosition->name), "y");
  EXPECT_EQ(byChoiceNumber->kind, kNodeChoice);
  EXPECT_EQ(byPosition->id, 3);
  FreeModelDbNode(&byChoiceNumber, -1);
  FreeModelDbNode(&byPosition, -1);
  EXPECT_EQ(ReadModelDbNodeById(1, db.main(), db.linked(), kNodeChoiceList, 16, 4, &byChoiceNumber), kModelDbNotFound);
  EXPECT_EQ(ReadModelDbNodeById(1, db.main(), db.linked(), kNodePaper, 16, 1, &byChoiceNumber), kModelDbFailure);
}

TEST_F(ModelDbReaderTest, AKindWithoutSectionIsNotFound) {
  OpenDatabase db;
  ASSERT_EQ(db.Open(InstallModel(Encode(MinimalModel()))), kModelDbOk);
  EXPECT_EQ(SeekKindSection(db.main(), 2), kModelDbNotFound);
  EXPECT_EQ(FindItemEntry(db.main(), kNodePaper, 9), kModelDbNotFound);
  ModelDbNode* node = nullptr;
  EXPECT_EQ(ReadNodePayload(1, db.main(), db.main(), db.linked(), 2, &node), kModelDbFailure);
  EXPECT_EQ(ReadNodePayload(1, db.main(), db.main(), db.linked(), 20, &node), kModelDbFailure);
}

// ---- Values ----

TEST_F(ModelDbReaderTest, AChoiceFlagByteOfTwoReadsAsOff) {
  json d = MinimalModel();
  d["lists"] = {{{"setting", 18}, {"type", "flag"}, {"defaultIndex", 1},
                 {"choices", {{{"name", "two"}, {"value", 2}}, {{"name", "one"}, {"value", 1}}}}}};
  OpenDatabase db;
  ASSERT_EQ(db.Open(InstallModel(Encode(d))), kModelDbOk);
  for (WORD n : {1, 2}) {
    ModelDbNode* node = nullptr;
    ASSERT_EQ(ReadModelDbNodeById(1, db.main(), db.linked(), kNodeChoiceList, 18, n, &node), kModelDbOk);
    auto* choice = reinterpret_cast<ChoiceNode*>(node);
    DWORD flag = 0xFF;
    ASSERT_EQ(choice->valueLength, 4);
    std::memcpy(&flag, choice->value, 4);
    EXPECT_EQ(flag, n == 1 ? 0u : 1u);
    FreeModelDbNode(&node, -1);
  }
  ULONG_PTR value = 7;
  WORD type = 0;
  ASSERT_TRUE(QuerySettingDefault(db.get(), 18, &value, &type, nullptr));
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(type, kValueFlag);
}

TEST_F(ModelDbReaderTest, AModelStringWithoutTextGivesNoNode) {
  json d = MinimalModel();
  d["strings"] = {{{"id", 5}, {"text", ""}}};
  OpenDatabase db;
  ASSERT_EQ(db.Open(InstallModel(Encode(d))), kModelDbOk);
  ModelDbNode* node = nullptr;
  EXPECT_EQ(ReadModelDbNodeById(1, db.main(), db.linked(), kNodeModelString, 5, 0, &node), kModelDbOk);
  EXPECT_EQ(node, nullptr);
  WCHAR* text = nullptr;
  EXPECT_EQ(GetModelString(db.main(), db.linked(), 5, &text), kModelDbNotFound);
}

TEST_F(ModelDbReaderTest, ADeviceFontReadWithoutTheFullFlagHasNoData) {
  json d = MinimalModel();
  d["deviceFonts"] = json::parse(R"([{"id": 1, "name": "Courier", "families": ["Courier New", "Courier"],
                                      "data": {"size": 40, "fields": [{"at": 0, "u32": 287454020}]}}])");
  OpenDatabase db;
  ASSERT_EQ(db.Open(InstallModel(Encode(d))), kModelDbOk);
  ModelDbNode* node = nullptr;
  ASSERT_EQ(ReadModelDbNodeById(0, db.main(), db.linked(), kNodeDeviceFont, 1, 0, &node), kModelDbOk);
  const BYTE* data = nullptr;
  DWORD size = 0;
  EXPECT_EQ(GetDeviceFontData(node, &data), kModelDbNotFound);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(GetDeviceFontDataSize(node, &size), kModelDbOk);
  EXPECT_EQ(size, 40u);
  FreeModelDbNode(&node, -1);
  ASSERT_EQ(ReadModelDbNodeById(1, db.main(), db.linked(), kNodeDeviceFont, 1, 0, &node), kModelDbOk);
  ASSERT_EQ(GetDeviceFontData(node, &data), kModelDbOk);
  DWORD first = 0;
  std::memcpy(&first, data, 4);
  EXPECT_EQ(first, 0x11223344u);
  const WCHAR* family = nullptr;
  EXPECT_EQ(GetDeviceFontFamily(node, 2, &family), kModelDbOk);
  EXPECT_EQ(Narrow(family), "Courier");
  EXPECT_EQ(GetDeviceFontFamily(node, 3, &family), kModelDbNotFound);
  FreeModelDbNode(&node, -1);
}

// ---- Damaged records ----

// A model with one list whose choice array sits at a known place, to damage it.
mkmodel::ModelFiles ListModel() {
  json d = MinimalModel();
  d["lists"] = {{{"setting", 7}, {"name", "L"}, {"type", "i16"}, {"default", 1},
                 {"choices", {{{"name", "a"}, {"value", 1}}, {{"name", "b"}, {"value", 2}}}}}};
  return Encode(d);
}

// Offset of the list record of setting 7 in the main file, from its section entry.
std::size_t ListRecordOffset(const mkmodel::ModelFiles& files) {
  ModelDbReader r{};
  OpenModelDbReaderFromBytes(&r, files.main.data(), static_cast<DWORD>(files.main.size()));
  EXPECT_EQ(FindItemEntry(&r, kNodeChoiceList, 7), kModelDbOk);
  DWORD offset = 0;
  std::memcpy(&offset, r.image + r.position + 3, 4);
  CloseModelDbReader(&r);
  return offset;
}

struct DamageCase {
  const char* what;
  std::size_t at;  // from the list record: 0 u32, 4 id, 6 name length, 8 name "L", 9 list kind, 10 default, 12 ref, 14 array
  std::vector<std::uint8_t> bytes;
};

class ModelDbDamageTest : public ModelDbReaderTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ModelDbDamageTest, ADamagedRecordGivesStatusOneAndNoNode) {
  mkmodel::ModelFiles files = ListModel();
  std::size_t record = ListRecordOffset(files);
  std::copy(GetParam().bytes.begin(), GetParam().bytes.end(), files.main.begin() + record + GetParam().at);
  ModelDbReader main{}, linked{};
  ASSERT_EQ(OpenModelDbReaderFromBytes(&main, files.main.data(), static_cast<DWORD>(files.main.size())), kModelDbOk);
  main.selector = kSelectorMain;
  LONG globalBefore = LumoLiveGlobalBlocks();
  ModelDbNode* node = reinterpret_cast<ModelDbNode*>(&main);  // must be cleared
  EXPECT_EQ(ReadModelDbNodeById(1, &main, &linked, kNodeChoiceList, 7, 0, &node), kModelDbFailure) << GetParam().what;
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(LumoLiveGlobalBlocks(), globalBefore);
  CloseModelDbReader(&main);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ModelDbDamageTest,
    ::testing::Values(DamageCase{"choice count past the image", 18, {0xFF, 0xFF}},
                      DamageCase{"choice count past the byte length", 18, {3, 0}},
                      DamageCase{"byte length past the image", 14, {0xF0, 0xFF, 0xFF, 0x7F}},
                      DamageCase{"byte length below the count", 14, {1, 0, 0, 0}},
                      DamageCase{"name length past the image", 6, {0xFF, 0xFF}},
                      DamageCase{"second array count past the image", 24, {0xFF, 0x7F, 0, 0}}));

TEST_F(ModelDbReaderTest, EveryTruncationOfTheImageFailsCleanly) {
  mkmodel::ModelFiles files = ListModel();
  std::size_t record = ListRecordOffset(files);
  for (std::size_t cut = record; cut < files.main.size(); ++cut) {
    ModelDbReader main{}, linked{};
    ASSERT_EQ(OpenModelDbReaderFromBytes(&main, files.main.data(), static_cast<DWORD>(cut)), kModelDbOk);
    main.selector = kSelectorMain;
    ModelDbNode* node = nullptr;
    ModelDbStatus status = ReadModelDbNodeById(1, &main, &linked, kNodeChoiceList, 7, 0, &node);
    if (status != kModelDbOk) {
      EXPECT_EQ(status, kModelDbFailure) << cut;
      EXPECT_EQ(node, nullptr);
    }
    FreeModelDbNode(&node, -1);
    CloseModelDbReader(&main);
  }
}

TEST_F(ModelDbReaderTest, ABitmapOfAnotherFormatFailsOnlyAFullRead) {
  json d = MinimalModel();
  d["bitmaps"] = {{{"id", 1}, {"format", 1}, {"width", 2}, {"height", 2}, {"solid", {255, 0, 0}}}};
  mkmodel::ModelFiles files = Encode(d);
  ModelDbReader main{}, linked{};
  OpenModelDbReaderFromBytes(&main, files.main.data(), static_cast<DWORD>(files.main.size()));
  main.selector = kSelectorMain;
  ASSERT_EQ(FindItemEntry(&main, kNodeBitmap, 1), kModelDbOk);
  DWORD offset = 0;
  std::memcpy(&offset, main.image + main.position + 3, 4);
  main.copy[offset + 6] = 3;  // the format byte, in the reader's own copy
  ModelDbNode* node = nullptr;
  EXPECT_EQ(ReadModelDbNodeById(1, &main, &linked, kNodeBitmap, 1, 0, &node), kModelDbFailure);
  EXPECT_EQ(node, nullptr);
  ASSERT_EQ(ReadModelDbNodeById(0, &main, &linked, kNodeBitmap, 1, 0, &node), kModelDbOk);
  EXPECT_EQ(reinterpret_cast<BitmapNode*>(node)->format, 3);
  FreeModelDbNode(&node, -1);
  CloseModelDbReader(&main);
}

TEST_F(ModelDbReaderTest, AllocationFailuresLeaveNoNodeAndNoLeak) {
  OpenDatabase db;
  json d = MinimalModel();
  d["constraints8"] = {{{"id", 3}, {"name", "rule"}, {"rule", {{"setting", 14}, {"op", 1}, {"type", "u32"}, {"value", 5}}},
                        {"linked", {{{"setting", 1}, {"type", "text"}, {"value", "abc"}, {"link", 2}},
                                    {{"setting", 2}, {"type", "flag"}, {"value", true}}}},
                        {"conditions", {{{"setting", 3}, {"type", "u16"}, {"value", 9}}}}}};
  ASSERT_EQ(db.Open(InstallModel(Encode(d))), kModelDbOk);
  bool succeeded = false;
  for (int n = 0; n < 40 && !succeeded; ++n) {
    LONG globalBefore = LumoLiveGlobalBlocks();
    LumoFailAllocAfter(n, FALSE);
    ModelDbNode* node = nullptr;
    ModelDbStatus status = ReadModelDbNodeById(1, db.main(), db.linked(), kNodeConstraint8, 3, 0, &node);
    LumoFailAllocAfter(-1, FALSE);
    if (status == kModelDbOk) {
      succeeded = true;
      auto* rule = reinterpret_cast<ConstraintNode*>(node);
      ASSERT_EQ(rule->linked.count, 2);
      EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(rule->linked.items[0].condition.value)), u"abc");
      EXPECT_EQ(rule->linked.items[0].link, 2);
      EXPECT_EQ(rule->conditions.items[0].settingId, 3);
      FreeModelDbNode(&node, -1);
    } else {
      EXPECT_EQ(status, kModelDbNoMemory) << n;
      EXPECT_EQ(node, nullptr);
    }
    EXPECT_EQ(LumoLiveGlobalBlocks(), globalBefore) << n;
  }
  EXPECT_TRUE(succeeded);
}

// ---- Low-level reads ----

TEST_F(ModelDbReaderTest, ReadsAndSeeksStayInsideTheImage) {
  const BYTE bytes[] = {1, 2, 3, 4};
  ModelDbReader r{};
  ASSERT_EQ(OpenModelDbReaderFromBytes(&r, bytes, 4), kModelDbOk);
  BYTE out[4] = {};
  EXPECT_EQ(ReadModelDbBytes(&r, out, 3), kModelDbOk);
  EXPECT_EQ(ReadModelDbBytes(&r, out, 2), kModelDbFailure);
  EXPECT_EQ(ReadModelDbBytes(&r, out, 0), kModelDbFailure);
  EXPECT_EQ(StepBackModelDbReader(&r, 4), kModelDbFailure);
  EXPECT_EQ(StepBackModelDbReader(&r, 3), kModelDbOk);
  EXPECT_EQ(SeekModelDbReader(&r, 0, 5), kModelDbFailure);
  EXPECT_EQ(SeekModelDbReader(&r, 1, -1), kModelDbFailure);
  EXPECT_EQ(SeekModelDbReader(&r, 0, 4), kModelDbOk);
  WORD count = 0;
  void* block = nullptr;
  EXPECT_EQ(ReadElementArray(kElementValuePair, &r, &count, &block), kModelDbFailure);
  EXPECT_EQ(CloseModelDbReader(&r), kModelDbOk);
  EXPECT_EQ(CloseModelDbReader(nullptr), kModelDbFailure);
}

TEST_F(ModelDbReaderTest, FreeChecksTheKind) {
  ModelDbNode* node = AllocModelDbNode(kNodePaper);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->kind, kNodePaper);
  EXPECT_EQ(FreeModelDbNode(&node, kNodeChoice), 1);
  EXPECT_NE(node, nullptr);
  EXPECT_EQ(FreeModelDbNode(&node, kNodePaper), 0);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(FreeModelDbNode(&node, -1), 1);
  EXPECT_EQ(AllocModelDbNode(20), nullptr);
  EXPECT_EQ(AllocModelDbNode(0), nullptr);
}

}  // namespace
}  // namespace lumo::core
