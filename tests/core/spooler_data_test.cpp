// Spooler-held data: chunked blobs, the stored PrinterData, the font substitution table and
// the forms with the model's custom paper names.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/setting_table.h"
#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"
#include "platform_fixture.h"
#include "settings_test_support.h"

namespace lumo::core {
namespace {

using namespace lumo::core::testing;

// Stores raw values in the data of a freshly installed test printer and checks what the readers
// make of them. A blob is a Size value plus numbered chunks of 768 bytes, written by PutBlob and
// read back by ReadPrinterDataBlob, LoadPrinterData or LoadFontSubstitutionTable. Damaged data
// must be refused, or replaced by the model's own data where a model is at hand. The form tests
// build on the same fixture and add an open model database. Blocks handed out are released with
// TrackedFree, databases with CloseAllocatedModelDatabase.
std::vector<BYTE> Pattern(std::size_t n) {
  std::vector<BYTE> bytes(n);
  // The i / 251 term keeps chunks apart: 768 * 7 is a multiple of 256, so i * 7 alone would repeat
  // the same bytes in each chunk, and swapped chunks would compare equal.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<BYTE>(i * 7 + i / 251);
  return bytes;
}

class SpoolerData : public lumo::testing::PlatformTest {
 protected:
  // The model must be in place before InstallPrinter runs, because that lists the model's
  // directory and copies its files into the driver directory.
  void SetUp() override {
    PlatformTest::SetUp();
    SetModelDbCountryCode(1);
    modelPath_ = InstallSampleModel();
    printer_ = InstallPrinter(modelPath_);
    ASSERT_NE(printer_, nullptr);
  }
  // The handle is null when SetUp stopped early. It is closed before the platform fixture is torn
  // down.
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    PlatformTest::TearDown();
  }
  std::u16string modelPath_;
  HANDLE printer_ = nullptr;
};

// `expected` is the result of ReadPrinterDataBlob: 1 for a blob read whole, 0 for one refused.
struct BlobCase {
  const char* name;
  std::size_t bytes;
  int expected;
};

class BlobChunks : public SpoolerData, public ::testing::WithParamInterface<BlobCase> {};

TEST_P(BlobChunks, ReadWholeOrRefused) {
  const BlobCase c = GetParam();
  const std::vector<BYTE> bytes = Pattern(c.bytes);
  PutBlob(printer_, u"PrinterData", bytes);
  DWORD count = 0;
  BYTE* blob = nullptr;
  // With a null pointer and a last argument of 0 the reader allocates the block itself, and the
  // caller frees it. On refusal the pointer stays null.
  ASSERT_EQ(ReadPrinterDataBlob(printer_, &count, kBlobPrinterData, 0, &blob, 0), c.expected);
  if (c.expected == 1) {
    ASSERT_EQ(count, c.bytes);
    EXPECT_EQ(0, std::memcmp(blob, bytes.data(), c.bytes));
    TrackedFree(blob);
  } else {
    EXPECT_EQ(blob, nullptr);
  }
}

// The sizes sit on the chunk edges: 768 fills one chunk and 769 needs a second. The limit is 99
// chunks, 76032 bytes; one byte more would need a hundredth and is refused.
INSTANTIATE_TEST_SUITE_P(Sizes, BlobChunks,
                         ::testing::Values(BlobCase{"One", 1, 1}, BlobCase{"OneChunk768", 768, 1},
                                           BlobCase{"TwoChunks769", 769, 1}, BlobCase{"Chunks99", 99 * 768, 1},
                                           BlobCase{"Chunks100", 99 * 768 + 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the stored layout that the other tests rely on: 769 bytes become a chunk of 768 and a
// second value holding the 1 remaining byte.
TEST_F(SpoolerData, SecondChunkOfOneByte) {
  PutBlob(printer_, u"FontSubTable", Pattern(769));
  DWORD type = 0, needed = 0;
  BYTE second[8] = {};
  std::u16string name = u"FontSubTable2";
  ASSERT_EQ(GetPrinterDataW(printer_, name.data(), &type, second, sizeof second, &needed), 0u);
  EXPECT_EQ(needed, 1u);
}

// A Size value that exists but holds 0 counts as no blob, so the result is 0 and not an empty
// success.
TEST_F(SpoolerData, ZeroCountIsNoBlob) {
  const DWORD zero = 0;
  PutPrinterData(printer_, u"PrinterDataSize", &zero, 4, 4);
  DWORD count = 0;
  BYTE* blob = nullptr;
  EXPECT_EQ(ReadPrinterDataBlob(printer_, &count, kBlobPrinterData, 0, &blob, 0), 0);
}

// A stored count near 2^32 must not wrap the chunk count to 0 and pass as a tiny blob: it is
// refused, and the printer then gets the model's defaults as if it had no blob at all.
class DamagedBlobCount : public SpoolerData, public ::testing::WithParamInterface<DWORD> {};

TEST_P(DamagedBlobCount, RefusedAndTheModelDefaultsAreLoaded) {
  const DWORD count = GetParam();
  PutPrinterData(printer_, u"PrinterDataSize", &count, 4, 4);
  // A full first chunk is present, so a reader that trusted a wrapped count would find data to
  // return.
  const std::vector<BYTE> chunk = Pattern(768);
  PutPrinterData(printer_, u"PrinterData1", chunk.data(), 768);

  DWORD read = 0;
  BYTE* blob = nullptr;
  EXPECT_EQ(ReadPrinterDataBlob(printer_, &read, kBlobPrinterData, 0, &blob, 0), 0);
  EXPECT_EQ(blob, nullptr);

  SettingBuffers b;
  // The fill makes a byte that the load leaves unwritten show up in the comparison with the
  // defaults below.
  b.pd.fill(0xCC);
  // Without a database there is nothing to fall back on, so the load reports 0. The same call with
  // the database succeeds.
  EXPECT_EQ(LoadPrinterData(printer_, b.printerData(), nullptr), 0);
  ModelDatabase* db = OpenModelDatabase(printer_);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(LoadPrinterData(printer_, b.printerData(), db), 1);
  EXPECT_EQ(b.At<WORD>(false, 0), 1732);
  EXPECT_EQ(b.TextAt(false, 20, 33), u"GUEST");
  // The whole block is the model's defaults, as for a printer without a stored block.
  SettingBuffers defaults;
  ASSERT_EQ(BuildDefaultSettings(db, defaults.devmode(), defaults.printerData(), u"dummy"), 1);
  EXPECT_EQ(b.pd, defaults.pd);
  EXPECT_EQ(CloseAllocatedModelDatabase(db), 1);
}

// 0xFFFFFD01 is the smallest count where rounding up to whole chunks overflows: adding 767 gives
// exactly 2^32, which is 0 in 32 bits. 0x80000000 does not wrap but is far too large, and 99 * 768
// + 1 is the first count above the chunk limit.
INSTANTIATE_TEST_SUITE_P(Counts, DamagedBlobCount,
                         ::testing::Values(0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFDu, 0xFFFFFD01u, 0x80000000u,
                                           99u * 768u + 1u));

TEST_F(SpoolerData, ShortOrMissingChunkFails) {
  std::vector<BYTE> bytes = Pattern(1000);
  PutBlob(printer_, u"PrinterData", bytes);
  // The Size value still says 1000, so the second chunk should hold 1000 - 768 = 232 bytes. A
  // short chunk fails the whole read, as does the deleted one further down; no partial blob is
  // handed out.
  PutPrinterData(printer_, u"PrinterData2", bytes.data(), 100);  // 232 expected
  DWORD count = 0;
  BYTE* blob = nullptr;
  EXPECT_EQ(ReadPrinterDataBlob(printer_, &count, kBlobPrinterData, 0, &blob, 0), 0);
  EXPECT_EQ(blob, nullptr);
  std::u16string name = u"PrinterData2";
  DeletePrinterDataW(printer_, name.data());
  EXPECT_EQ(ReadPrinterDataBlob(printer_, &count, kBlobPrinterData, 0, &blob, 0), 0);
}

// With a last argument of 1 the reader fills the caller's buffer, and the count works both ways:
// capacity going in, stored size coming out. A stored 1800 against a capacity of 1732 is refused,
// not cut.
TEST_F(SpoolerData, CallerBufferMustHoldTheStoredCount) {
  const std::vector<BYTE> bytes = Pattern(1800);
  PutBlob(printer_, u"PrinterData", bytes);
  std::vector<BYTE> buffer(1732 + 16, 0xEE);
  BYTE* into = buffer.data();
  DWORD capacity = 1732;
  EXPECT_EQ(ReadPrinterDataBlob(printer_, &capacity, kBlobPrinterData, 0, &into, 1), 0);
  for (BYTE b : buffer) ASSERT_EQ(b, 0xEE);  // nothing written past, or into, the buffer
  capacity = 1800;
  std::vector<BYTE> enough(1800);
  into = enough.data();
  ASSERT_EQ(ReadPrinterDataBlob(printer_, &capacity, kBlobPrinterData, 0, &into, 1), 1);
  EXPECT_EQ(capacity, 1800u);
  EXPECT_EQ(enough, bytes);
}

TEST_F(SpoolerData, BadArguments) {
  DWORD count = 0;
  BYTE* blob = nullptr;
  EXPECT_EQ(ReadPrinterDataBlob(nullptr, &count, kBlobPrinterData, 0, &blob, 0), 0);
  EXPECT_EQ(ReadPrinterDataBlob(printer_, nullptr, kBlobPrinterData, 0, &blob, 0), 0);
  // 3 is not accepted as a blob kind.
  EXPECT_EQ(ReadPrinterDataBlob(printer_, &count, 3, 0, &blob, 0), 0);
}

class StoredPrinterData : public SpoolerData, public ::testing::WithParamInterface<std::size_t> {};

// A stored block need not match the 1732 bytes of PrinterData. Of 1000 stored bytes all are kept
// and the other 732 become zero; of 1800 the last 68 are dropped. The 0xCC fill proves that the
// zeros were written by the load. The skipped range is the 66-byte password field, 1528 up to
// 1594.
TEST_P(StoredPrinterData, FirstBytesAndZerosAfter) {
  const std::size_t stored = GetParam();
  const std::vector<BYTE> bytes = Pattern(stored);
  PutBlob(printer_, u"PrinterData", bytes);
  SettingBuffers b;
  b.pd.fill(0xCC);
  ASSERT_EQ(LoadPrinterData(printer_, b.printerData(), nullptr), 1);
  const std::size_t kept = stored < 1732 ? stored : 1732;
  // The password field may be rewritten (protected); compare around it.
  for (std::size_t i = 0; i < kept; ++i) {
    if (i >= 1528 && i < 1594) continue;
    ASSERT_EQ(b.pd[i], bytes[i]) << i;
  }
  for (std::size_t i = kept; i < 1732; ++i) ASSERT_EQ(b.pd[i], 0) << i;
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoredPrinterData, ::testing::Values(1000u, 1732u, 1800u));

// Same fallback as for a damaged count, here with no Size value stored at all.
TEST_F(SpoolerData, WithoutBlobTheModelDefaultsAreBuilt) {
  SettingBuffers b;
  EXPECT_EQ(LoadPrinterData(printer_, b.printerData(), nullptr), 0);
  ModelDatabase* db = OpenModelDatabase(printer_);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(LoadPrinterData(printer_, b.printerData(), db), 1);
  EXPECT_EQ(b.At<WORD>(false, 0), 1732);
  EXPECT_EQ(b.TextAt(false, 20, 33), u"GUEST");
  EXPECT_EQ(CloseAllocatedModelDatabase(db), 1);
}

TEST_F(SpoolerData, ClearPasswordOfAnOlderBlockIsProtectedOnLoad) {
  SettingBuffers stored;
  const std::u16string clear = u"hunter2";
  // Places the password as plain text in an otherwise zero block, bypassing SetSetting. After the
  // load the field must no longer read as that text, while GetSetting still returns it.
  std::memcpy(stored.pd.data() + 1528, clear.c_str(), 2 * clear.size() + 2);
  PutBlob(printer_, u"PrinterData", std::vector<BYTE>(stored.pd.begin(), stored.pd.end()));
  SettingBuffers b;
  ASSERT_EQ(LoadPrinterData(printer_, b.printerData(), nullptr), 1);
  EXPECT_NE(b.TextAt(false, 1528, 33), clear);
  WORD type;
  LONG size;
  const WCHAR* text = nullptr;
  ASSERT_EQ(GetSetting(1096, nullptr, b.printerData(), &type, &size, &text), kSettingOk);
  EXPECT_EQ(std::u16string(text), clear);
}

// A copied database shares the images of the original, as the equal pointers show. Freeing the
// copy must therefore leave them loaded, which the query on the original proves; closing the
// original comes last.
TEST_F(SpoolerData, ModelDatabaseOfThePrinter) {
  WCHAR* path = GetModelDbPath(printer_);
  ASSERT_NE(path, nullptr);
  EXPECT_NE(std::u16string(path).find(u"SAMPLE.DDD"), std::u16string::npos);
  TrackedFree(path);
  ModelDatabase* db = OpenModelDatabase(printer_);
  ASSERT_NE(db, nullptr);
  ModelDatabase* copy = CopyModelDatabase(&db->main, &db->linked);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->main.image, db->main.image);
  FreeModelDatabase(copy);
  EXPECT_EQ(QueryModelMaxCopies(db), 999);  // the images are still there
  EXPECT_EQ(CloseAllocatedModelDatabase(db), 1);
  EXPECT_EQ(OpenModelDatabase(nullptr), nullptr);
}

// Goes by the string's size and not by a terminator, so embedded and closing nulls reach the
// stored bytes.
std::vector<BYTE> TableBytes(const std::u16string& table) {
  std::vector<BYTE> bytes(2 * table.size());
  std::memcpy(bytes.data(), table.data(), bytes.size());
  return bytes;
}

// The table maps a document font to a device font, in that direction only and with exact case. The
// answers are compared before the table is freed.
TEST_F(SpoolerData, FontSubstitutionFromTheModel) {
  ModelDatabase* db = OpenModelDatabase(printer_);
  ASSERT_NE(db, nullptr);
  WCHAR* table = BuildFontSubstitutionTable(db);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(std::u16string(FindSubstituteFont(table, u"Courier New")), u"Courier");
  EXPECT_EQ(std::u16string(FindSubstituteFont(table, u"Times New Roman")), u"CG Times");
  EXPECT_EQ(std::u16string(FindSubstituteFont(table, u"Arial")), u"Univers");
  EXPECT_EQ(std::u16string(FindSubstituteFont(table, u"Helvetica")), u"Univers");
  EXPECT_EQ(FindSubstituteFont(table, u"arial"), nullptr);  // exact comparison
  EXPECT_EQ(FindSubstituteFont(table, u"Courier"), nullptr);  // a device font is not a key
  TrackedFree(table);
  CloseAllocatedModelDatabase(db);
  // A table that starts with its closing empty string holds no pairs, so the search ends at once.
  const WCHAR empty[1] = {0};
  EXPECT_EQ(FindSubstituteFont(empty, u"Arial"), nullptr);
}

// The bytes form pairs of null-terminated strings, font and substitute, closed by an empty string.
struct StoredTableCase {
  const char* name;
  std::vector<BYTE> bytes;
  bool stored;  // true: the stored table is used; false: the model's
};

class StoredFontTable : public SpoolerData, public ::testing::WithParamInterface<StoredTableCase> {};

// The stored table maps Arial to "Stored" and the model maps it to "Univers", so one lookup tells
// which table was loaded. A damaged table still yields a usable one.
TEST_P(StoredFontTable, DamagedTableFallsBackToTheModel) {
  const StoredTableCase& c = GetParam();
  PutBlob(printer_, u"FontSubTable", c.bytes);
  WCHAR* table = LoadFontSubstitutionTable(printer_, 0);
  ASSERT_NE(table, nullptr);
  const WCHAR* arial = FindSubstituteFont(table, u"Arial");
  ASSERT_NE(arial, nullptr);
  EXPECT_EQ(std::u16string(arial), c.stored ? u"Stored" : u"Univers");
  TrackedFree(table);
}

// The explicit lengths are needed because a string built from the bare literal would end at its
// first null. "Arial" and "Stored" with their terminators take 13 characters, and the closing
// empty string makes 14. The other cases break one rule each: an odd byte count, no closing empty
// string, no terminator, no pair at all.
INSTANTIATE_TEST_SUITE_P(
    Tables, StoredFontTable,
    ::testing::Values(
        StoredTableCase{"Whole", TableBytes(std::u16string(u"Arial\0Stored\0\0", 14)), true},
        StoredTableCase{"OddLength",
                        [] {
                          auto b = TableBytes(std::u16string(u"Arial\0Stored\0\0", 14));
                          b.push_back(0);
                          return b;
                        }(),
                        false},
        StoredTableCase{"NoClosingEmptyString", TableBytes(std::u16string(u"Arial\0Stored\0", 13)), false},
        StoredTableCase{"NoTerminatorAtAll", TableBytes(u"ArialStored"), false},
        StoredTableCase{"OnlyTheEnd", TableBytes(std::u16string(u"\0", 1)), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Five characters are 10 bytes. 9 bytes cut a character in half, and 8 lose the closing empty
// string, so both lengths are refused, as is a null pointer.
TEST(FontSubstitutionTable, WholeTableCheck) {
  const std::u16string whole(u"a\0b\0\0", 5);
  EXPECT_TRUE(IsFontSubstitutionTableWhole(reinterpret_cast<const BYTE*>(whole.data()), 10));
  EXPECT_FALSE(IsFontSubstitutionTableWhole(reinterpret_cast<const BYTE*>(whole.data()), 9));
  EXPECT_FALSE(IsFontSubstitutionTableWhole(reinterpret_cast<const BYTE*>(whole.data()), 8));
  EXPECT_FALSE(IsFontSubstitutionTableWhole(nullptr, 10));
}

// Adds the printer's model database to the fixture, since the form calls take its main and linked
// parts to find the custom paper names and the form prefix.
class Forms : public SpoolerData {
 protected:
  // Sizes are in thousandths of a millimetre, and the printable area is set to the whole sheet.
  // The name is copied because FORM_INFO_1W wants a writable pointer.
  void AddForm(const std::u16string& name, LONG cx, LONG cy) {
    std::u16string n = name;
    FORM_INFO_1W form{0, n.data(), {cx, cy}, {0, 0, cx, cy}};
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form))) << GetLastError();
  }
  void SetUp() override {
    SpoolerData::SetUp();
    db_ = OpenModelDatabase(printer_);
    ASSERT_NE(db_, nullptr);
  }
  // Undoes SetUp in reverse: the database is closed before the base class closes the printer.
  void TearDown() override {
    CloseAllocatedModelDatabase(db_);
    SpoolerData::TearDown();
  }
  ModelDatabase* db_ = nullptr;
};

// The sample model names slots 1 to 5; slot 6 gives null. The space at the end of "LUMO " belongs
// to the prefix.
TEST_F(Forms, CustomPaperNamesOfTheModel) {
  for (int slot = 1; slot <= 5; ++slot) {
    EXPECT_EQ(std::u16string(GetCustomPaperName(&db_->main, &db_->linked, slot)),
              u"Custom " + std::u16string(1, static_cast<char16_t>(u'0' + slot)));
  }
  EXPECT_EQ(GetCustomPaperName(&db_->main, &db_->linked, 6), nullptr);
  WCHAR prefix[10];
  GetModelFormPrefix(&db_->main, &db_->linked, prefix);
  EXPECT_EQ(std::u16string(prefix), u"LUMO ");
}

// Both a prefixed and a plain form exist for the same custom paper. The lookup of "Custom 2" must
// pick the prefixed one, as the width of 100000 and not 90000 shows, and return its name without
// the prefix. In the list the plain form has its first character replaced by 0x81, so "Custom 2"
// appears once.
TEST_F(Forms, PrefixedCustomFormIsShownWithoutPrefix) {
  AddForm(u"LUMO Custom 2", 100000, 150000);
  AddForm(u"Custom 2", 90000, 90000);
  FORM_INFO_1W* form = nullptr;
  ASSERT_EQ(GetFormAlloc(printer_, u"Custom 2", &form, &db_->main, &db_->linked), kFormOk);
  EXPECT_EQ(std::u16string(form->pName), u"Custom 2");
  EXPECT_EQ(form->Size.cx, 100000);
  TrackedFree(form);

  FORM_INFO_1W* forms = nullptr;
  DWORD needed = 0, count = 0;
  ASSERT_EQ(EnumFormsAlloc(printer_, &forms, &needed, &count, &db_->main, &db_->linked), kFormOk);
  int shown = 0, hidden = 0;
  for (DWORD i = 0; i < count; ++i) {
    const std::u16string name = forms[i].pName;
    if (name == u"Custom 2") ++shown;
    if (name == std::u16string(1, char16_t{0x81}) + u"ustom 2") ++hidden;
  }
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hidden, 1);
  TrackedFree(forms);
}

// Form sizes are divided by 100: A4 is 210000 wide, which gives 2100. The fraction is cut, not
// rounded, so 210099 also gives 2100. A null name selects by index, counted from 1: index 9 is A4,
// 0 gives kFormNoMemory, and an index past the end gives kFormNotFound.
TEST_F(Forms, SizesInTenthsOfMillimetre) {
  WORD sizes[6] = {};
  ASSERT_EQ(GetFormSize(printer_, u"A4", 0, sizes, &db_->main, &db_->linked), kFormOk);
  EXPECT_EQ(sizes[0], 2100);
  EXPECT_EQ(sizes[1], 2970);
  ASSERT_EQ(GetFormSize(printer_, nullptr, 9, sizes, &db_->main, &db_->linked), kFormOk);
  EXPECT_EQ(sizes[0], 2100);
  EXPECT_EQ(GetFormSize(printer_, u"No such form", 0, sizes, &db_->main, &db_->linked), kFormNotFound);
  EXPECT_EQ(GetFormSize(printer_, nullptr, 0, sizes, &db_->main, &db_->linked), kFormNoMemory);
  EXPECT_EQ(GetFormSize(printer_, nullptr, 100000, sizes, &db_->main, &db_->linked), kFormNotFound);
  AddForm(u"Odd", 210099, 297001);
  ASSERT_EQ(GetFormSize(printer_, u"Odd", 0, sizes, &db_->main, &db_->linked), kFormOk);
  EXPECT_EQ(sizes[0], 2100);
  EXPECT_EQ(sizes[1], 2970);
}

TEST_F(Forms, FormByIndex) {
  FORM_INFO_1W* form = nullptr;
  ASSERT_EQ(GetFormByIndex(printer_, 1, &form, &db_->main, &db_->linked), kFormOk);
  EXPECT_EQ(std::u16string(form->pName), u"Letter");
  // The name lies directly behind the structure in the same block, so a single TrackedFree
  // releases both.
  EXPECT_EQ(reinterpret_cast<BYTE*>(form->pName), reinterpret_cast<BYTE*>(form) + sizeof(FORM_INFO_1W));
  TrackedFree(form);
  // Index 0 and a null printer fail with different codes, which callers can tell apart.
  EXPECT_EQ(GetFormByIndex(printer_, 0, &form, &db_->main, &db_->linked), kFormNoMemory);
  EXPECT_EQ(GetFormByIndex(nullptr, 1, &form, &db_->main, &db_->linked), kFormFailed);
}

}  // namespace
}  // namespace lumo::core
