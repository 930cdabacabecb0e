// Independent check of every record kind of the model database: a main file and its linked
// file laid out here byte by byte (not by the encoder), with skipped byte runs that are not
// empty and records in the linked file, read back through the reader.
#include <cstring>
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

// Appends little-endian values to a byte buffer. The methods that write return the same object, so
// a record can be spelled out as one chain in file order.
class Out {
 public:
  Out& U8(unsigned v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Out& U16(unsigned v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
  Out& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Out& Raw(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  // A fixed-width text field, NUL-padded.
  Out& Field(const char* text, std::size_t width) {
    const std::size_t start = bytes.size();
    bytes.insert(bytes.end(), text, text + std::strlen(text));
    // The resize sets the field's total width: a shorter text gets zeros up to start + width, a
    // longer one would be cut there, and one of exactly that width would have no NUL.
    bytes.resize(start + width, 0);
    return *this;
  }
  // The bytes of a text, each complemented (no length).
  Out& Inverted(const char* text) {
    // The complement is computed as an int, so it is cast back to a byte: 'O' (0x4F) is written as
    // 0xB0.
    for (const char* p = text; *p != 0; ++p) U8(static_cast<std::uint8_t>(~static_cast<std::uint8_t>(*p)));
    return *this;
  }
  // A counted name: u16 length and the complemented bytes.
  Out& Name(const char* text) { return U16(static_cast<unsigned>(std::strlen(text))).Inverted(text); }
  // An array: u32 byte length of what follows, u16 count, the elements.
  Out& Array(unsigned count, const Bytes& elements) {
    // The byte length includes the u16 count, hence the 2. Two node refs give length 6, count 2
    // and 4 bytes of ids; an empty array still takes 6 bytes, with length 2 and count 0.
    return U32(static_cast<std::uint32_t>(2 + elements.size())).U16(count).Raw(elements);
  }
  Bytes bytes;
};

// Packs ids as consecutive u16 values without a count; Array adds the count, which the caller must
// keep equal to the number of ids.
Bytes NodeRefs(std::initializer_list<unsigned> ids) {
  Out o;
  for (unsigned id : ids) o.U16(id);
  return o.bytes;
}

// TypedCondition {u16, byte op, u16 setting, byte type, u16 v, value}: an i16 value.
Bytes I16Condition(unsigned op, unsigned setting, unsigned value) {
  // The result is a copy of the temporary's buffer, made before the temporary ends.
  // I16Condition(1, 7, 1) gives the 10 bytes 0 0 1 7 0 5 2 0 1 0.
  return Out().U16(0).U8(op).U16(setting).U8(5).U16(2).U16(value).bytes;
}
// The same with a flag: one value byte.
Bytes FlagCondition(unsigned op, unsigned setting, unsigned byte) {
  return Out().U16(0).U8(op).U16(setting).U8(1).U16(1).U8(byte).bytes;
}

// One item as BuildModel lays it out. The kind appears only in the directory and the choice of
// section, not in the record's own bytes.
struct Record {
  int kind;
  unsigned id;
  bool linked;  // in the linked file (selector 1)
  Bytes payload;  // after the leading u32 and the item id
};

// The two files' common start: header and an information block of 71 bytes.
Out FileStart(const char* linkedName) {
  Out o;
  // The four text fields take 64 + 32 + 64 + 64 = 224 bytes, and the u32 block length brings the
  // header to 228.
  o.Field("K", 64).Field("K:1.0.3", 32).Field("Kinds", 64).Field(linkedName, 64).U32(71);
  // This line adds 55 bytes of the information block and the next one 16, which makes the 71
  // announced above. A file start is therefore 228 + 71 = 299 bytes; a changed width here must
  // keep that sum or change the 71.
  o.Raw(Bytes(6, 0)).U16(0).U16(9).U8(2).U32(0).U8(0).Raw(Bytes(14, 0)).Field("", 9).Field("", 16);
  o.Raw(Bytes(12, 0)).U16(0).U16(0);
  return o;
}

// Order of both the directory entries and the sections. BuildModel writes the directory count as
// the literal 17, so adding or removing a kind means changing that number too.
constexpr int kKindOrder[] = {3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19};

// Lists at least one record for each entry of kKindOrder. List order is also the order of the
// records in their file, and within a section it sets an item's position, by which kind 7 is read.
std::vector<Record> Records() {
  std::vector<Record> r;
  // Ranges 3 and 4 are referred to by number from the tray and the paper below, whose nodes are
  // expected to carry these values instead of the reference.
  r.push_back({17, 3, false, Out().U16(100).U16(200).U16(300).U16(400).bytes});
  r.push_back({17, 4, false, Out().U16(10).U16(20).U16(30).U16(40).bytes});
  r.push_back({3, 769, false,
               Out().Name("Opt").U8(3).U16(1).U16(0).Array(1, NodeRefs({5})).Array(0, {}).Array(0, {}).bytes});
  // The flag value is one byte long here, while the node read back is expected to hold it in 4
  // bytes.
  r.push_back({13, 5, false,
               Out().Name("On").U16(0).U16(0).U16(0).Array(0, {}).Array(0, {}).U8(1).U16(1).U8(1).bytes});
  r.push_back({4, 7, false,
               Out().Name("Ori").U8(0).U16(2).U16(0).Array(2, NodeRefs({1, 2})).Array(1, NodeRefs({9})).Array(0, {})
                   .bytes});
  r.push_back({14, 1, false,
               Out().Name("P").U16(10).U16(9).U16(0).Array(0, {}).Array(0, {}).U8(5).U16(2).U16(1).bytes});
  // A choice in the linked file although list 7, which names it, is in the main file. Its value
  // 0x1234 is stored as 0x34 0x12.
  r.push_back({14, 2, true,
               Out().Name("L").U16(0).U16(0).U16(0).Array(1, NodeRefs({7})).Array(0, {}).U8(6).U16(2).U16(0x1234)
                   .bytes});
  r.push_back({5, 20, false, Out().Name("Tray").U16(3).U16(7).Array(1, NodeRefs({1})).bytes});
  // The first word after the name is the range reference; 0 means none, and the node's range is
  // then expected to be zero.
  r.push_back({6, 21, true, Out().Name("Bin").U16(0).U16(8).Array(0, {}).bytes});
  // The u16 0 after the value 2 is an empty name: a zero length and no bytes.
  r.push_back({7, 40, false, Out().Raw(I16Condition(1, 7, 1)).U16(2).U16(0).Array(0, {}).Array(0, {}).bytes});
  Bytes linkedCondition = FlagCondition(1, 16, 1);
  // An element of the linked array is a condition followed by a link byte, here 9 + 1 = 10 bytes.
  linkedCondition.push_back(3);
  r.push_back({8, 50, false,
               Out().Raw(I16Condition(2, 7, 2)).U16(3).Name("R").Array(1, linkedCondition)
                   .Array(1, I16Condition(1, 13, 4)).bytes});
  r.push_back({9, 60, false, Out().Array(0, {}).U16(32).U16(16).U16(70).bytes});
  // After the unused byte come size range 3, printable range 4, no margins (0) and device code 26.
  r.push_back({10, 9, false, Out().Name("A4").U8(0).U16(3).U16(4).U16(0).U16(26).U16(0).bytes});
  // Device font: names, two name lists, raw bytes, two words, 5 skipped bytes, 6 bytes of data.
  r.push_back({11, 80, true,
               Out().Name("Font").Name("Alt").U16(2).U16(5).U16(4).Inverted("Arial").Inverted("Helv")
                   .U16(1).U16(2).Inverted("Tm").U16(3).U8(~1u).U8(~2u).U8(~3u).U16(0x11).U16(0x22)
                   .U16(5).Raw(Bytes(5, 0xAA)).U32(6).Raw({10, 11, 12, 13, 14, 15}).bytes});
  // Bitmap: format 1, 32 x 16, 3 skipped bytes, a file of a 14-byte header and 4 bytes.
  Bytes file(14, 0xEE);
  // Only these 4 bytes are expected back as the bitmap's data: the file size of 18 less the
  // 14-byte header.
  file.insert(file.end(), {1, 2, 3, 4});
  r.push_back({12, 70, false, Out().U8(1).U16(32).U16(16).U16(3).Raw({0xBB, 0xBB, 0xBB}).U32(18).Raw(file).bytes});
  r.push_back({15, 90, false, Out().U16(7).Array(0, {}).Name("First").Name("Second").bytes});
  r.push_back({16, 91, false, Out().Array(0, {}).U8(1).U8(2).U16(3).Raw({9, 8, 7}).bytes});
  // Data blob: 4 skipped bytes, then 5 bytes of data.
  r.push_back({18, 92, true, Out().U16(4).Raw({0xCC, 0xCC, 0xCC, 0xCC}).U32(5).Raw({21, 22, 23, 24, 25}).bytes});
  r.push_back({19, 3000, false, Out().Name("hello").bytes});
  return r;
}

struct ModelPair {
  Bytes main;
  Bytes linked;
};

// Works in two passes, because the sections precede the records but hold their offsets: first each
// record gets its offset from the payload sizes, then everything is written in that same order.
ModelPair BuildModel() {
  const std::vector<Record> records = Records();
  Out main = FileStart("KINDS.DD2");
  // The linked file gets no directory. Its records start right after the information block, at
  // 299, and are found through the sections of the main file.
  Out linked = FileStart("");
  // Directory and sections come first in the main file; their size is known from the counts.
  std::size_t sectionsSize = 0;
  for (int kind : kKindOrder) {
    std::size_t n = 0;
    for (const Record& rec : records) n += rec.kind == kind ? 1 : 0;
    // A section is a u16 count and 7 bytes per entry: selector, u16 id, u32 offset. With 19
    // records in 17 sections this comes to 34 + 133 = 167 bytes.
    sectionsSize += 2 + 7 * n;
  }
  const std::size_t directoryAt = main.bytes.size();
  // 299 + 6 + 7 * 17 puts the sections at 424, and 167 bytes of sections put the first main record
  // at 591.
  std::size_t mainRecordAt = directoryAt + 6 + 7 * std::size(kKindOrder) + sectionsSize;
  std::size_t linkedRecordAt = linked.bytes.size();
  std::vector<std::uint32_t> offsets;
  for (const Record& rec : records) {
    // A reference, so that the addition below moves the position of the file this record belongs
    // to. The 6 there covers the leading u32 and the id.
    std::size_t& at = rec.linked ? linkedRecordAt : mainRecordAt;
    offsets.push_back(static_cast<std::uint32_t>(at));
    at += 6 + rec.payload.size();
  }
  main.U32(0).U16(17);
  std::size_t sectionAt = directoryAt + 6 + 7 * std::size(kKindOrder);
  Out sections;
  for (int kind : kKindOrder) {
    // The directory stores the section offset less 4, since the reader adds 4 when it seeks. The
    // first section, at 424, is stored as 420.
    main.U8(static_cast<unsigned>(kind)).U8(0).U8(0).U32(static_cast<std::uint32_t>(sectionAt - 4));
    std::size_t n = 0;
    for (const Record& rec : records) n += rec.kind == kind ? 1 : 0;
    sections.U16(static_cast<unsigned>(n));
    // Runs by index because offsets is parallel to records.
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i].kind != kind) continue;
      // Selector 1 sends the reader to the linked file and 2 to the main file; the offset counts
      // from the start of that file.
      sections.U8(records[i].linked ? 1 : 2).U16(records[i].id).U32(offsets[i]);
    }
    sectionAt += 2 + 7 * n;
  }
  main.Raw(sections.bytes);
  for (const Record& rec : records) {
    Out& file = rec.linked ? linked : main;
    // Must follow the order of the offset pass, or the section entries would point into other
    // records.
    file.U32(0xDEADBEEF).U16(rec.id).Raw(rec.payload);
  }
  // Both positions have moved past their last record by now, so they equal the file sizes only if
  // the computed layout matches the bytes written.
  EXPECT_EQ(main.bytes.size(), mainRecordAt);
  EXPECT_EQ(linked.bytes.size(), linkedRecordAt);
  return {main.bytes, linked.bytes};
}

class ModelDbEveryKind : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    const ModelPair pair = BuildModel();
    testing::WriteRootFile(u"C:\\MODELS\\KINDS.DDD", pair.main);
    // Written before Open, which finds this file through the name in the main file's header. The
    // check on the linked image below stops a test early if that did not happen.
    testing::WriteRootFile(u"C:\\MODELS\\KINDS.DD2", pair.linked);
    ASSERT_EQ(db_.Open(u"C:\\MODELS\\KINDS.DDD"), kModelDbOk);
    ASSERT_NE(db_.linked()->image, nullptr);
  }
  void TearDown() override {
    // Frees the node of the last Read while the platform fixture is still up.
    FreeModelDbNode(&node_, -1);
    PlatformTest::TearDown();
  }
  // Reads an item by id (full), failing the test when it cannot be read.
  // `id` is the item's id, or its position for kind 7, whose node carries the entry's id.
  template <typename T>
  T* Read(WORD kind, WORD id, int full = 1, WORD nodeId = 0) {
    // Each call frees the node of the one before, so a pointer from an earlier Read must not be
    // used after the next.
    FreeModelDbNode(&node_, -1);
    const ModelDbStatus status = ReadModelDbNodeById(full, db_.main(), db_.linked(), kind, id, 0, &node_);
    EXPECT_EQ(status, kModelDbOk) << "kind " << kind << " id " << id;
    // A function that returns a value cannot use ASSERT, so failure is reported as null and the
    // callers assert on that.
    if (node_ == nullptr) return nullptr;
    EXPECT_EQ(node_->kind, kind);
    EXPECT_EQ(node_->id, nodeId != 0 ? nodeId : id);
    // T has to be the node type that belongs to `kind`; the cast itself checks nothing.
    return reinterpret_cast<T*>(node_);
  }
  // Takes the name from the node of the latest Read, which must have succeeded.
  std::string NameOf() const { return testing::Narrow(node_->name); }

  testing::OpenDatabase db_;
  ModelDbNode* node_ = nullptr;
};

TEST_F(ModelDbEveryKind, ChoiceListsAndChoices) {
  auto* options = Read<ChoiceListNode>(kNodeOptionList, 769);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(NameOf(), "Opt");
  EXPECT_EQ(options->listKind, 3);
  ASSERT_EQ(options->choices.count, 1);
  EXPECT_EQ(options->choices.items[0], 5);

  auto* list = Read<ChoiceListNode>(kNodeChoiceList, 7);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(NameOf(), "Ori");
  EXPECT_EQ(list->defaultChoice, 2);
  ASSERT_EQ(list->choices.count, 2);
  EXPECT_EQ(list->choices.items[1], 2);
  ASSERT_EQ(list->refs2.count, 1);
  EXPECT_EQ(list->refs2.items[0], 9);
  EXPECT_EQ(list->refs3.count, 0);

  auto* on = Read<ChoiceNode>(kNodeOptionChoice, 5);
  ASSERT_NE(on, nullptr);
  EXPECT_EQ(on->valueType, kValueFlag);
  // One byte in the file, widened to 4 in the node.
  ASSERT_EQ(on->valueLength, 4);
  EXPECT_EQ(on->value[0], 1);

  auto* p = Read<ChoiceNode>(kNodeChoice, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->head.selector, 2);
  EXPECT_EQ(p->targetKind, 10);
  EXPECT_EQ(p->targetId, 9);
  EXPECT_EQ(p->valueType, kValueI16);

  // The second choice lives in the linked file.
  auto* l = Read<ChoiceNode>(kNodeChoice, 2);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->head.selector, 1);
  EXPECT_EQ(NameOf(), "L");
  ASSERT_EQ(l->refs1.count, 1);
  EXPECT_EQ(l->refs1.items[0], 7);
  ASSERT_EQ(l->valueLength, 2);
  WORD value = 0;
  // Copied out because value is a byte buffer with no promised WORD alignment.
  std::memcpy(&value, l->value, 2);
  EXPECT_EQ(value, 0x1234);
}

TEST_F(ModelDbEveryKind, SourcesRangesAndPaper) {
  auto* tray = Read<SourceRecordNode>(kNodeInputSource, 20);
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(NameOf(), "Tray");
  EXPECT_EQ(tray->deviceCode, 7);
  // These four values come from range record 3, which the reader followed from the tray's
  // reference.
  EXPECT_EQ(tray->first.first, 100);
  EXPECT_EQ(tray->first.second, 200);
  EXPECT_EQ(tray->second.first, 300);
  EXPECT_EQ(tray->second.second, 400);
  ASSERT_EQ(tray->refs.count, 1);

  auto* bin = Read<SourceRecordNode>(kNodeOutputBin, 21);
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(bin->head.selector, 1);
  EXPECT_EQ(NameOf(), "Bin");
  EXPECT_EQ(bin->deviceCode, 8);
  EXPECT_EQ(bin->first.first, 0);

  auto* range = Read<SizeRangeNode>(kNodeSizeRange, 4);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->second.second, 40);

  auto* paper = Read<PaperNode>(kNodePaper, 9);
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(NameOf(), "A4");
  EXPECT_EQ(paper->sizeMin.first, 100);
  // The fourth word of range 3; the printable limits below come from range 4.
  EXPECT_EQ(paper->sizeMax.second, 400);
  EXPECT_EQ(paper->printableMin.first, 10);
  EXPECT_EQ(paper->printableMax.second, 40);
  EXPECT_EQ(paper->marginLeftBottom.first, 0);
  EXPECT_EQ(paper->deviceCode, 26);
}

TEST_F(ModelDbEveryKind, RulesIllustrationsAndConditionRecords) {
  // Position 1 is the only kind 7 entry, and its node must carry the entry id 40.
  auto* first = Read<ConstraintNode>(kNodeConstraint7, 1, 1, 40);  // by position
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->value, 2);
  EXPECT_EQ(first->rule.settingId, 7);

  auto* rule = Read<ConstraintNode>(kNodeConstraint8, 50);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(NameOf(), "R");
  EXPECT_EQ(rule->rule.op, 2);
  EXPECT_EQ(rule->value, 3);
  ASSERT_EQ(rule->linked.count, 1);
  EXPECT_EQ(rule->linked.items[0].condition.settingId, 16);
  EXPECT_EQ(rule->linked.items[0].link, 3);
  ASSERT_EQ(rule->conditions.count, 1);
  EXPECT_EQ(rule->conditions.items[0].settingId, 13);

  auto* picture = Read<IllustrationNode>(kNodeIllustration, 60);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->picture.width, 32);
  EXPECT_EQ(picture->picture.height, 16);
  // The illustration carries just the bitmap's id; the bitmap is an item of kind 12 and is read
  // separately.
  EXPECT_EQ(picture->picture.bitmapId, 70);

  auto* texts = Read<ConditionTextsNode>(kNodeConditionTexts, 90);
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->value, 7);
  EXPECT_EQ(NameOf(), "First");
  EXPECT_EQ(testing::Narrow(texts->secondName), "Second");

  auto* bytes = Read<ConditionBytesNode>(kNodeConditionBytes, 91);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes->byte1, 1);
  EXPECT_EQ(bytes->byte2, 2);
  ASSERT_EQ(bytes->length, 3);
  EXPECT_EQ(Bytes(bytes->bytes, bytes->bytes + 3), (Bytes{9, 8, 7}));

  ASSERT_NE(Read<ModelStringNode>(kNodeModelString, 3000), nullptr);
  EXPECT_EQ(NameOf(), "hello");
}

// The u16 s and s bytes before the data of kinds 11, 12 and 18 are skipped, whatever s is.
TEST_F(ModelDbEveryKind, SkippedBytesBeforeTheData) {
  auto* font = Read<DeviceFontNode>(kNodeDeviceFont, 80);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->head.selector, 1);
  EXPECT_EQ(NameOf(), "Font");
  EXPECT_EQ(testing::Narrow(font->secondName), "Alt");
  ASSERT_EQ(font->families.count, 2);
  // A name list stores its count, then all lengths, then the joined texts: 2, 5, 4, "ArialHelv".
  // The lengths alone tell where one name ends.
  EXPECT_EQ(testing::Narrow(font->families.items[0]), "Arial");
  EXPECT_EQ(testing::Narrow(font->families.items[1]), "Helv");
  ASSERT_EQ(font->secondList.count, 1);
  EXPECT_EQ(testing::Narrow(font->secondList.items[0]), "Tm");
  ASSERT_EQ(font->rawLength, 3);
  // The raw bytes are complemented in the file like the names (0xFE reads as 1), whereas the data
  // block checked below is stored as is.
  EXPECT_EQ(Bytes(font->raw, font->raw + 3), (Bytes{1, 2, 3}));
  EXPECT_EQ(font->word1, 0x11);
  EXPECT_EQ(font->word2, 0x22);
  ASSERT_EQ(font->dataSize, 6u);
  ASSERT_NE(font->data, nullptr);
  EXPECT_EQ(Bytes(font->data, font->data + 6), (Bytes{10, 11, 12, 13, 14, 15}));

  auto* bitmap = Read<BitmapNode>(kNodeBitmap, 70);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->format, 1);
  EXPECT_EQ(bitmap->width, 32);
  EXPECT_EQ(bitmap->height, 16);
  // The stored size is 18, but the node leaves out the 14-byte header.
  ASSERT_EQ(bitmap->dibSize, 4u);
  ASSERT_NE(bitmap->dib, nullptr);
  EXPECT_EQ(Bytes(bitmap->dib, bitmap->dib + 4), (Bytes{1, 2, 3, 4}));

  auto* blob = Read<DataBlobNode>(kNodeDataBlob, 92);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->head.selector, 1);
  ASSERT_EQ(blob->size, 5u);
  ASSERT_NE(blob->data, nullptr);
  EXPECT_EQ(Bytes(blob->data, blob->data + 5), (Bytes{21, 22, 23, 24, 25}));
}

// With full = 0 the read still succeeds and fills the fields that precede the data, such as the
// font's word2; only the data pointers stay null.
TEST_F(ModelDbEveryKind, WithoutTheFullFlagTheDataStaysAbsent) {
  auto* font = Read<DeviceFontNode>(kNodeDeviceFont, 80, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->data, nullptr);
  EXPECT_EQ(font->word2, 0x22);
  auto* blob = Read<DataBlobNode>(kNodeDataBlob, 92, 0);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->data, nullptr);
  auto* bitmap = Read<BitmapNode>(kNodeBitmap, 70, 0);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->dib, nullptr);
}

}  // namespace
}  // namespace lumo::core
