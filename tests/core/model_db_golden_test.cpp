// Independent check of the model database format: a tiny model written out byte by
// byte here (not by the encoder), read back through the reader and the queries.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/model_db.h"
#include "lumo/core/tracked_memory.h"
#include "model_db_test_support.h"
#include "platform_fixture.h"

namespace lumo::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& b, std::initializer_list<std::uint8_t> bytes) { b.insert(b.end(), bytes); }
void Zeros(Bytes& b, std::size_t n) { b.insert(b.end(), n, 0); }
// A text field of fixed width, NUL-padded.
void Text(Bytes& b, const char* text, std::size_t width) {
  std::size_t start = b.size();
  for (const char* p = text; *p != 0; ++p) b.push_back(static_cast<std::uint8_t>(*p));
  b.resize(start + width, 0);
}
// A counted name: u16 length, then each byte complemented.
void Counted(Bytes& b, const char* text) {
  std::size_t n = std::char_traits<char>::length(text);
  Put(b, {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)});
  for (std::size_t i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(~static_cast<std::uint8_t>(text[i])));
}

Bytes TinyModel() {
  Bytes b;
  // ---- Header ----
  Text(b, "T", 64);                      // 0: title
  Text(b, "V:1.0.7", 32);                // 64: version text 1.0.7
  Text(b, "Tiny", 64);                   // 96: model name
  Text(b, "", 64);                       // 160: no linked file
  Put(b, {71, 0, 0, 0});                 // 224: L = 71
  // ---- Model information block (228) ----
  Zeros(b, 6);                           // 228: not read
  Put(b, {0, 0});                        // 234: n = 0 words, so B = 236
  Put(b, {5, 0});                        // B+0: maximum copies 5
  Put(b, {2});                           // B+2: colour class 2
  Put(b, {0x00, 0x10, 0, 0});            // B+3: job memory limit 0x1000
  Put(b, {1});                           // B+7: extended-fields flag
  Zeros(b, 14);                          // B+8: not read
  Text(b, "TINY", 9);                    // B+22: form-name prefix
  Text(b, "Mono", 16);                   // B+31: banner font
  Zeros(b, 12);                          // B+47: not read
  Put(b, {10, 0});                       // B+59: first print rate 10
  Put(b, {20, 0});                       // B+61: second print rate 20
  EXPECT_EQ(b.size(), 299u);
  // ---- Directory (299): u32, u16 count, 17 entries {3 bytes, u32 offset - 4} ----
  Put(b, {0, 0, 0, 0});                  // not read
  Put(b, {17, 0});                       // count (not read)
  const std::pair<int, std::uint32_t> sections[] = {
      {3, 424}, {4, 426}, {5, 424}, {6, 424}, {17, 435}, {7, 444}, {8, 424}, {9, 424}, {10, 460},
      {11, 424}, {12, 424}, {13, 424}, {14, 469}, {15, 424}, {16, 424}, {18, 424}, {19, 485}};
  for (auto [kind, offset] : sections) {
    std::uint32_t stored = offset - 4;   // the reader seeks to the stored value plus 4
    Put(b, {static_cast<std::uint8_t>(kind), 0, 0});
    Put(b, {static_cast<std::uint8_t>(stored), static_cast<std::uint8_t>(stored >> 8), 0, 0});
  }
  EXPECT_EQ(b.size(), 424u);
  // ---- Sections: u16 count, entries {selector, u16 id, u32 record offset} ----
  Put(b, {0, 0});                                          // 424: every empty section
  Put(b, {1, 0, 2, 7, 0, 0xEE, 0x01, 0, 0});               // 426: kind 4: list 7 at 494
  Put(b, {1, 0, 2, 3, 0, 0x69, 0x02, 0, 0});               // 435: kind 17: range 3 at 617
  Put(b, {2, 0, 2, 40, 0, 0x77, 0x02, 0, 0,                // 444: kind 7: id 40 at 631,
          2, 41, 0, 0x96, 0x02, 0, 0});                    //      id 41 at 662
  Put(b, {1, 0, 2, 9, 0, 0x54, 0x02, 0, 0});               // 460: kind 10: paper 9 at 596
  Put(b, {2, 0, 2, 1, 0, 0x14, 0x02, 0, 0,                 // 469: kind 14: choice 1 at 532,
          2, 2, 0, 0x34, 0x02, 0, 0});                     //      choice 2 at 564
  Put(b, {1, 0, 2, 0xB8, 0x0B, 0xC0, 0x02, 0, 0});         // 485: kind 19: string 3000 at 704
  EXPECT_EQ(b.size(), 494u);
  // ---- Record: choice list of setting 7 (494) ----
  Put(b, {0, 0, 0, 0});                  // not read
  Put(b, {7, 0});                        // item id 7
  Counted(b, "Ori");                     // name
  Put(b, {0});                           // list kind
  Put(b, {2, 0});                        // default choice: position 2
  Put(b, {0, 0});                        // NodeRef (size range): none
  Put(b, {6, 0, 0, 0, 2, 0, 1, 0, 2, 0});  // choices: length 6, count 2, ids 1 and 2
  Put(b, {2, 0, 0, 0, 0, 0});            // kind-7 rule refs: empty
  Put(b, {2, 0, 0, 0, 0, 0});            // kind-8 rule refs: empty
  EXPECT_EQ(b.size(), 532u);
  // ---- Record: choice 1 "P", i16 value 1 (532) ----
  Put(b, {0, 0, 0, 0, 1, 0});            // not read; id 1
  Counted(b, "P");                       // name
  Put(b, {0, 0, 0, 0, 0, 0});            // target kind 0, target id 0, NodeRef 0
  Put(b, {2, 0, 0, 0, 0, 0});            // refs: empty
  Put(b, {2, 0, 0, 0, 0, 0});            // refs: empty
  Put(b, {5, 2, 0, 1, 0});               // type 5 (i16), length 2, value 1
  EXPECT_EQ(b.size(), 564u);
  // ---- Record: choice 2 "L", i16 value 2, stands for paper 9 (564) ----
  Put(b, {0, 0, 0, 0, 2, 0});            // not read; id 2
  Counted(b, "L");                       // name
  Put(b, {10, 0, 9, 0, 0, 0});           // target kind 10, target id 9, NodeRef 0
  Put(b, {2, 0, 0, 0, 0, 0});            // refs: empty
  Put(b, {2, 0, 0, 0, 0, 0});            // refs: empty
  Put(b, {5, 2, 0, 2, 0});               // type 5, length 2, value 2
  EXPECT_EQ(b.size(), 596u);
  // ---- Record: paper 9 "A4" (596) ----
  Put(b, {0, 0, 0, 0, 9, 0});            // not read; id 9
  Counted(b, "A4");                      // name
  Put(b, {0});                           // byte (not used)
  Put(b, {3, 0, 0, 0, 0, 0});            // size range 3; no printable range; no margins
  Put(b, {26, 0, 0, 0});                 // device media code 26; last word
  EXPECT_EQ(b.size(), 617u);
  // ---- Record: size range 3 (617): 2100 x 2970 both pairs ----
  Put(b, {0, 0, 0, 0, 3, 0});            // not read; id 3
  Put(b, {0x34, 0x08, 0x9A, 0x0B});      // first pair 2100, 2970
  Put(b, {0x34, 0x08, 0x9A, 0x0B});      // second pair 2100, 2970
  EXPECT_EQ(b.size(), 631u);
  // ---- Record: kind-7 rule, entry id 40 (631) ----
  Put(b, {0, 0, 0, 0, 40, 0});           // not read; id 40
  Put(b, {0, 0, 1, 16, 0, 1, 1, 0, 2});  // head: reserved, op 1, setting 16, flag, length 1, byte 2 (on)
  Put(b, {1, 0});                        // control value 1
  Put(b, {0, 0});                        // no name
  Put(b, {2, 0, 0, 0, 0, 0});            // linked conditions: empty
  Put(b, {2, 0, 0, 0, 0, 0});            // forced settings: empty
  EXPECT_EQ(b.size(), 662u);
  // ---- Record: kind-7 rule, entry id 41 (662) ----
  Put(b, {0, 0, 0, 0, 41, 0});           // not read; id 41
  Put(b, {0, 0, 2, 7, 0, 5, 2, 0, 1, 0});  // head: op 2, setting 7, i16, length 2, value 1
  Put(b, {3, 0});                        // control value 3
  Put(b, {0, 0});                        // no name
  Put(b, {12, 0, 0, 0, 1, 0,             // linked conditions: length 12, count 1
          0, 0, 1, 0x07, 0x03, 1, 1, 0, 0, 3});  // setting 775 op 1 flag length 1 byte 0, link 3
  Put(b, {2, 0, 0, 0, 0, 0});            // forced settings: empty
  EXPECT_EQ(b.size(), 704u);
  // ---- Record: model string 3000 (704) ----
  Put(b, {0, 0, 0, 0, 0xB8, 0x0B});      // not read; id 3000
  Counted(b, "a.dll");                   // the text
  EXPECT_EQ(b.size(), 717u);
  return b;
}

class ModelDbGoldenTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    testing::WriteRootFile(u"C:\\MODELS\\TINY.DDD", TinyModel());
    ASSERT_EQ(db_.Open(u"C:\\MODELS\\TINY.DDD"), kModelDbOk);
  }
  testing::OpenDatabase db_;
};

TEST_F(ModelDbGoldenTest, HeaderAndVersion) {
  EXPECT_EQ(db_.main()->version, 0x01000007u);
  EXPECT_EQ(db_.linked()->image, nullptr);
  ModelDbNode* node = nullptr;
  ASSERT_EQ(ReadModelHeaderNode(db_.main(), &node), kModelDbOk);
  auto* header = reinterpret_cast<ModelHeaderNode*>(node);
  EXPECT_EQ(testing::Narrow(header->title), "T");
  EXPECT_EQ(testing::Narrow(header->modelName), "Tiny");
  EXPECT_EQ(testing::Narrow(header->linkedName), "");
  EXPECT_EQ(header->major, 1);
  EXPECT_EQ(header->minor, 0);
  EXPECT_EQ(header->build, 7);
  EXPECT_EQ(FreeModelDbNode(&node, kNodeHeader), 0);
}

TEST_F(ModelDbGoldenTest, InformationBlock) {
  EXPECT_EQ(GetModelMaxCopies(db_.main()), 5);
  EXPECT_EQ(GetModelColorClass(db_.main()), 2);
  EXPECT_EQ(GetModelJobMemoryLimit(db_.main()), 0x1000u);
  BYTE flag = 0;
  EXPECT_EQ(GetModelExtendedFieldsFlag(db_.main(), &flag), kModelDbOk);
  EXPECT_EQ(flag, 1);
  char prefix[10], banner[17];
  EXPECT_EQ(ReadModelFormPrefix(db_.main(), prefix), kModelDbOk);
  EXPECT_STREQ(prefix, "TINY");
  EXPECT_EQ(GetModelBannerFontName(db_.main(), banner), kModelDbOk);
  EXPECT_STREQ(banner, "Mono");
  WORD first = 0, second = 0;
  EXPECT_EQ(GetModelPrintRates(db_.main(), &first, &second), kModelDbOk);
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 20);
}

TEST_F(ModelDbGoldenTest, DefaultChoiceAndNames) {
  ULONG_PTR value = 0;
  WORD type = 0;
  int error = -1;
  ASSERT_TRUE(QuerySettingDefault(db_.get(), 7, &value, &type, &error));
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(type, kValueI16);
  EXPECT_EQ(error, kQueryNoError);
  WCHAR* name = nullptr;
  void* choiceValue = nullptr;
  ASSERT_TRUE(QuerySettingChoice(db_.get(), 7, 1, &type, &choiceValue, &name, &error));
  EXPECT_EQ(testing::Narrow(name), "P");
  EXPECT_EQ(*static_cast<std::int16_t*>(choiceValue), 1);
  FreeSettingChoice(name, choiceValue);
  std::int16_t two = 2;
  ASSERT_EQ(GetSettingItemName(db_.main(), db_.linked(), 7, &two, &name), kModelDbOk);
  EXPECT_EQ(testing::Narrow(name), "L");
  TrackedFree(name);
  ASSERT_EQ(GetSettingItemName(db_.main(), db_.linked(), 7, nullptr, &name), kModelDbOk);
  EXPECT_EQ(testing::Narrow(name), "Ori");
  TrackedFree(name);
}

TEST_F(ModelDbGoldenTest, ChoiceTargetPaperAndItsRange) {
  std::int16_t two = 2;
  WORD minW = 0, minL = 0, maxW = 0, maxL = 0;
  int error = -1;
  ASSERT_TRUE(QueryPaperSize(db_.get(), 7, &two, &minW, &minL, &maxW, &maxL, &error));
  EXPECT_EQ(minW, 2100);
  EXPECT_EQ(minL, 2970);
  EXPECT_EQ(maxW, 2100);
  EXPECT_EQ(maxL, 2970);
  WORD id = 9, code = 0;
  ModelDbNode* paper = nullptr;
  WORD kind = 0;
  ASSERT_EQ(ReadSettingItem(1, db_.main(), db_.linked(), kListPapers, &id, &kind, &paper), kModelDbOk);
  EXPECT_EQ(kind, kNodePaper);
  EXPECT_EQ(GetPaperDeviceCode(paper, &code), kModelDbOk);
  EXPECT_EQ(code, 26);
  EXPECT_EQ(testing::Narrow(paper->name), "A4");
  FreeModelDbNode(&paper, -1);
}

TEST_F(ModelDbGoldenTest, KindSevenIsAddressedByPosition) {
  ModelDbNode* node = nullptr;
  ASSERT_EQ(ReadModelDbNodeById(1, db_.main(), db_.linked(), kNodeConstraint7, 2, 0, &node), kModelDbOk);
  auto* rule = reinterpret_cast<ConstraintNode*>(node);
  EXPECT_EQ(node->id, 41);
  EXPECT_EQ(rule->rule.settingId, 7);
  EXPECT_EQ(rule->value, 3);
  ASSERT_EQ(rule->linked.count, 1);
  EXPECT_EQ(rule->linked.items[0].condition.settingId, 775);
  EXPECT_EQ(rule->linked.items[0].link, 3);
  FreeModelDbNode(&node, -1);
  // Its entry id 40 is no position of a two-item section.
  EXPECT_EQ(ReadModelDbNodeById(1, db_.main(), db_.linked(), kNodeConstraint7, 40, 0, &node), kModelDbNotFound);
  EXPECT_EQ(node, nullptr);
}

TEST_F(ModelDbGoldenTest, AConditionFlagByteOfTwoReadsAsOn) {
  ModelDbNode* node = nullptr;
  ASSERT_EQ(ReadModelDbNodeById(1, db_.main(), db_.linked(), kNodeConstraint7, 1, 0, &node), kModelDbOk);
  auto* rule = reinterpret_cast<ConstraintNode*>(node);
  EXPECT_EQ(rule->rule.valueType, kValueFlag);
  ASSERT_EQ(rule->rule.valueLength, 4);
  DWORD flag = 0;
  std::memcpy(&flag, rule->rule.value, 4);
  EXPECT_EQ(flag, 1u);
  FreeModelDbNode(&node, -1);
}

TEST_F(ModelDbGoldenTest, ModelString) {
  WCHAR* text = nullptr;
  ASSERT_EQ(GetModelString(db_.main(), db_.linked(), 3000, &text), kModelDbOk);
  EXPECT_EQ(testing::Narrow(text), "a.dll");
  TrackedFree(text);
  EXPECT_EQ(GetModelString(db_.main(), db_.linked(), 3001, &text), kModelDbNotFound);
}

TEST_F(ModelDbGoldenTest, TheEncoderWritesTheSameRecordsForTheSameModel) {
  // The tiny model described to the encoder reads back the same through the reader.
  nlohmann::json d = testing::MinimalModel();
  d["lists"] = {{{"setting", 7}, {"name", "Ori"}, {"type", "i16"}, {"default", 2},
                 {"choices", {{{"name", "P"}, {"value", 1}}, {{"name", "L"}, {"value", 2}, {"paper", 9}}}}}};
  d["papers"] = {{{"id", 9}, {"name", "A4"}, {"size", {2100, 2970}}, {"deviceCode", 26}}};
  testing::OpenDatabase encoded;
  ASSERT_EQ(encoded.Open(testing::InstallModel(testing::Encode(d))), kModelDbOk);
  for (ModelDatabase* db : {db_.get(), encoded.get()}) {
    std::int16_t two = 2;
    WORD minW = 0, minL = 0;
    ASSERT_TRUE(QueryPaperSize(db, 7, &two, &minW, &minL, nullptr, nullptr, nullptr));
    EXPECT_EQ(minW, 2100);
    EXPECT_EQ(minL, 2970);
    ULONG_PTR value = 0;
    WORD type = 0;
    ASSERT_TRUE(QuerySettingDefault(db, 7, &value, &type, nullptr));
    EXPECT_EQ(value, 2u);
  }
}

}  // namespace
}  // namespace lumo::core
