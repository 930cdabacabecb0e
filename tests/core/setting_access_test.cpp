// Get and set by id: status order, nothing written on failure, aliases, bits, texts.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/settings.h"
#include "platform_fixture.h"

namespace lumo::core {
namespace {

// Both buffers start zeroed and are aligned to 8, so their bytes can be addressed through the cast
// structure pointers. The struct copies by value, which lets a test snapshot both stores and
// compare them later. The DEVMODE size is the public part plus the private part: 220 + 1820 = 2040
// bytes, the two numbers PrivatePartAddress pins down.
struct Stores {
  alignas(8) std::array<BYTE, 2040> dm{};
  alignas(8) std::array<BYTE, 1732> pd{};
  DEVMODEW* devmode() { return reinterpret_cast<DEVMODEW*>(dm.data()); }
  PrinterData* printerData() { return reinterpret_cast<PrinterData*>(pd.data()); }
  void Fill(BYTE b) {
    dm.fill(b);
    pd.fill(b);
  }
  // Reads with memcpy because the offset is a plain byte position that need not be a multiple of
  // 4. There is no bounds check, so offset + 4 must stay within the chosen buffer.
  DWORD U32(bool inDevmode, std::size_t offset) const {
    DWORD v;
    std::memcpy(&v, (inDevmode ? dm.data() : pd.data()) + offset, 4);
    return v;
  }
  WORD U16(bool inDevmode, std::size_t offset) const {
    WORD v;
    std::memcpy(&v, (inDevmode ? dm.data() : pd.data()) + offset, 2);
    return v;
  }
  void PutU32(bool inDevmode, std::size_t offset, DWORD v) {
    std::memcpy((inDevmode ? dm.data() : pd.data()) + offset, &v, 4);
  }
  void PutU16(bool inDevmode, std::size_t offset, WORD v) {
    std::memcpy((inDevmode ? dm.data() : pd.data()) + offset, &v, 2);
  }
};

// The ids that exist, written out from the list of ranges, independently of the place table.
bool InSpecList(int id) {
  // Both ends of a range are included, so {1025, 1025} is a single id. Gaps matter as much as
  // members: 272, 799 and 1050 fall between ranges and serve as unknown ids in the status table.
  static const std::vector<std::pair<int, int>> ranges = {
      {1, 25},       {257, 271},   {273, 279},   {281, 292},   {294, 337},   {341, 345},
      {352, 367},    {369, 423},   {426, 437},   {448, 544},   {769, 798},   {800, 801},
      {1025, 1025},  {1027, 1049}, {1051, 1051}, {1059, 1059}, {1061, 1061}, {1063, 1063},
      {1065, 1070},  {1082, 1097}, {1118, 1119}};
  return std::any_of(ranges.begin(), ranges.end(), [id](auto r) { return id >= r.first && id <= r.second; });
}

TEST(SettingIds, ExactlyTheListedIdsExist) {
  int count = 0;
  // The counter is an int, since a 16-bit one could never exceed 0xFFFF and the loop would not
  // end.
  for (int id = 0; id <= 0xFFFF; ++id) {
    EXPECT_EQ(IsKnownSetting(static_cast<SettingId>(id)), InSpecList(id)) << "id " << id;
    count += IsKnownSetting(static_cast<SettingId>(id)) ? 1 : 0;
  }
  // This is the sum of the range lengths: 25 + 15 + 7 + 12 and so on. It catches an edit made
  // alike to the library and to the list above, which the comparison by id would let through.
  // Adding or removing an id means changing the list and this number together.
  EXPECT_EQ(count, 372);
}

// Hand-written places: id, store (true: DEVMODE), offset, type, field bytes.
struct PlaceCase {
  SettingId id;
  bool devmode;
  WORD offset;
  // Both type and width are used twice: as arguments to SetSetting, and as what GetSetting must
  // report back.
  WORD type;
  WORD width;
};

class SettingPlaces : public ::testing::TestWithParam<PlaceCase> {};

// Writes one field through SetSetting, compares the raw bytes with the hand-written offset, then
// reads the field back through GetSetting. Going through the raw bytes matters, because a setter
// and getter that shared the same wrong offset would still agree with each other.
TEST_P(SettingPlaces, PlainFieldRoundTripsAtItsOffset) {
  const PlaceCase c = GetParam();
  Stores s;
  // No byte of the two test values equals 0xA5, so a stray write into the filled area shows up as
  // a difference.
  s.Fill(0xA5);
  const Stores before = s;
  // A two-byte field still gets a DWORD's address. On a little-endian machine the first two bytes
  // are the low half, so 0x1234 is what the field receives.
  const DWORD value = c.width == 2 ? 0x1234u : 0x89ABCDEFu;
  ASSERT_EQ(SetSetting(c.id, s.devmode(), s.printerData(), c.type, c.width, &value), kSettingOk);
  std::array<BYTE, 4> expected;
  std::memcpy(expected.data(), &value, 4);
  const BYTE* store = c.devmode ? s.dm.data() : s.pd.data();
  EXPECT_EQ(0, std::memcmp(store + c.offset, expected.data(), c.width));
  // Nothing else moved.
  for (std::size_t i = 0; i < s.dm.size(); ++i) {
    // Skips the written bytes only in the store that owns the field. For id 2 these are dm[64] and
    // dm[65]; the same indexes in pd are still compared.
    if (!(c.devmode && i >= c.offset && i < c.offset + c.width)) {
      ASSERT_EQ(s.dm[i], before.dm[i]) << i;
    }
  }
  for (std::size_t i = 0; i < s.pd.size(); ++i) {
    if (!(!c.devmode && i >= c.offset && i < c.offset + c.width)) {
      ASSERT_EQ(s.pd[i], before.pd[i]) << i;
    }
  }
  WORD type = 0;
  LONG size = 0;
  DWORD got = 0;
  ASSERT_EQ(GetSetting(c.id, s.devmode(), s.printerData(), &type, &size, &got), kSettingOk);
  EXPECT_EQ(type, c.type);
  EXPECT_EQ(size, c.width);
  EXPECT_EQ(0, std::memcmp(&got, expected.data(), c.width));
}

// These ids are stored as straight copies. The resolution pair, collate, balance levels, single
// bits and texts transform their value and have tests of their own. Some four-byte fields sit on a
// two-byte boundary, such as id 369 at 1370, so the layout must not be padded to natural
// alignment.
INSTANTIATE_TEST_SUITE_P(
    Layout, SettingPlaces,
    ::testing::Values(PlaceCase{2, true, 64, 6, 2}, PlaceCase{6, true, 72, 11, 4}, PlaceCase{8, true, 78, 5, 2},
                      PlaceCase{12, true, 86, 5, 2}, PlaceCase{20, true, 90, 5, 2}, PlaceCase{21, true, 96, 5, 2},
                      PlaceCase{25, true, 200, 11, 4}, PlaceCase{336, true, 220, 6, 2},
                      PlaceCase{257, true, 222, 6, 2}, PlaceCase{260, true, 292, 1, 4},
                      PlaceCase{259, true, 296, 1, 4}, PlaceCase{264, true, 318, 6, 2},
                      PlaceCase{398, true, 336, 11, 4}, PlaceCase{284, true, 388, 5, 2},
                      PlaceCase{281, true, 390, 5, 2}, PlaceCase{395, true, 428, 5, 2},
                      PlaceCase{311, true, 724, 1, 4}, PlaceCase{312, true, 988, 1, 4},
                      PlaceCase{329, true, 1048, 6, 2}, PlaceCase{369, true, 1370, 11, 4},
                      PlaceCase{363, true, 1374, 5, 2}, PlaceCase{364, true, 1376, 10, 4},
                      PlaceCase{378, true, 1682, 10, 4}, PlaceCase{356, true, 1698, 6, 2},
                      PlaceCase{381, true, 1700, 1, 4}, PlaceCase{544, true, 1712, 6, 2},
                      PlaceCase{406, true, 1728, 6, 2}, PlaceCase{426, true, 1814, 6, 2},
                      PlaceCase{437, true, 1964, 1, 4}, PlaceCase{331, true, 1976, 1, 4},
                      PlaceCase{1048, false, 0, 6, 2}, PlaceCase{1059, false, 2, 6, 2},
                      PlaceCase{1049, false, 4, 6, 2}, PlaceCase{1067, false, 18, 6, 2},
                      PlaceCase{1028, false, 880, 1, 4}, PlaceCase{1063, false, 900, 6, 2},
                      PlaceCase{1066, false, 1164, 1, 4}, PlaceCase{1025, false, 1172, 1, 4},
                      PlaceCase{1037, false, 1184, 6, 2}, PlaceCase{1038, false, 1186, 6, 2},
                      PlaceCase{1082, false, 1348, 11, 4}, PlaceCase{1091, false, 1384, 11, 4},
                      PlaceCase{1093, false, 1392, 1, 4}, PlaceCase{1097, false, 1594, 6, 2}));

// Text fields: id, store, offset, capacity in bytes.
struct TextCase {
  SettingId id;
  bool devmode;
  WORD offset;
  // The capacity counts the terminator: 64 bytes hold 31 characters and a 16-bit NUL.
  WORD capacity;
};

class TextPlaces : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextPlaces, LongestTextFitsAndOneMoreIsRefused) {
  const TextCase c = GetParam();
  Stores s;
  s.Fill(0x5A);
  // The longest text that fits: 64 / 2 - 1 = 31 characters.
  std::u16string text(c.capacity / 2 - 1, u'x');
  const WCHAR* p = text.c_str();
  // For type 20 the value argument is the address of a pointer to the text, not the text itself.
  // The size is in bytes with the terminator, here 2 * 31 + 2 = 64.
  ASSERT_EQ(SetSetting(c.id, s.devmode(), s.printerData(), 20, static_cast<LONG>(2 * text.size() + 2), &p),
            kSettingOk);
  const BYTE* store = (c.devmode ? s.dm.data() : s.pd.data()) + c.offset;
  EXPECT_EQ(0, std::memcmp(store, text.data(), 2 * text.size()));
  // The fill byte is 0x5A, so these two zeros can only come from the setter writing the
  // terminator.
  EXPECT_EQ(store[2 * text.size()], 0);
  EXPECT_EQ(store[2 * text.size() + 1], 0);

  WORD type = 0;
  LONG size = 0;
  const WCHAR* got = nullptr;
  ASSERT_EQ(GetSetting(c.id, s.devmode(), s.printerData(), &type, &size, &got), kSettingOk);
  EXPECT_EQ(type, 20);
  // The reported size is that of the stored text with its terminator. It equals the capacity here
  // only because the text fills the field; "ABC" reports 8 in a later test.
  EXPECT_EQ(size, c.capacity);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(got), store);

  const Stores before = s;
  // One character more than fits: 32 characters need 66 bytes in a 64-byte field.
  std::u16string longer(c.capacity / 2, u'y');
  p = longer.c_str();
  // The size passed comes to exactly the capacity, which understates this text by two bytes. The
  // refusal must therefore come from measuring the text, and the next call repeats this with a
  // size of only 2.
  EXPECT_EQ(SetSetting(c.id, s.devmode(), s.printerData(), 20, -1 + 1 + c.capacity, &p), kSettingTextTooLong);
  EXPECT_EQ(SetSetting(c.id, s.devmode(), s.printerData(), 20, 2, &p), kSettingTextTooLong);
  EXPECT_EQ(s.dm, before.dm);
  EXPECT_EQ(s.pd, before.pd);
}

// The fill runs through the whole buffer, so a search for the terminator that ignored the field's
// capacity would run on into the fields behind it.
TEST_P(TextPlaces, UnterminatedFieldIsNotReadPastItsEnd) {
  const TextCase c = GetParam();
  Stores s;
  s.Fill(0x41);  // 'A' 'A' ... never a 16-bit NUL
  WORD type = 0;
  LONG size = 0;
  const WCHAR* got = nullptr;
  EXPECT_EQ(GetSetting(c.id, s.devmode(), s.printerData(), &type, &size, &got), kSettingTextTooLong);
  // The out pointer must stay as the caller set it when the call fails.
  EXPECT_EQ(got, nullptr);
}

// Several fields touch their neighbour, so an overrun would damage live data: id 1094 ends at 1396
// + 66 = 1462, where id 1095 begins. Id 357 is absent because it is held as single bytes and has
// its own test below.
INSTANTIATE_TEST_SUITE_P(Layout, TextPlaces,
                         ::testing::Values(TextCase{1, true, 0, 64}, TextCase{19, true, 102, 64},
                                           TextCase{258, true, 224, 64}, TextCase{315, true, 466, 258},
                                           TextCase{314, true, 728, 258}, TextCase{358, true, 1104, 130},
                                           TextCase{360, true, 1238, 128}, TextCase{372, true, 1410, 130},
                                           TextCase{374, true, 1544, 128}, TextCase{415, true, 1748, 66},
                                           TextCase{428, true, 1820, 50}, TextCase{430, true, 1872, 66},
                                           TextCase{431, true, 1938, 10}, TextCase{1027, false, 20, 66},
                                           TextCase{1068, false, 554, 66}, TextCase{1065, false, 902, 260},
                                           TextCase{1043, false, 1196, 30}, TextCase{1047, false, 1316, 30},
                                           TextCase{1094, false, 1396, 66}, TextCase{1095, false, 1462, 66},
                                           TextCase{1118, false, 1596, 66}, TextCase{1119, false, 1662, 66}));

// Status order: missing store before unknown id before type before size.
struct StatusCase {
  // Becomes the last part of the generated test name, so it must be unique in the table and made
  // of letters and digits.
  const char* name;
  SettingId id;
  bool giveDevmode;
  bool givePrinterData;
  // The type and size go to SetSetting only. GetSetting takes neither as input, which is why many
  // rows expect 0 from the get and an error from the set.
  WORD type;
  LONG size;
  WORD expectGet;
  WORD expectSet;
};

class SettingStatusOrder : public ::testing::TestWithParam<StatusCase> {};

TEST_P(SettingStatusOrder, StatusAndNothingWrittenOnFailure) {
  const StatusCase c = GetParam();
  Stores s;
  s.Fill(0xC3);
  const Stores before = s;
  DEVMODEW* dm = c.giveDevmode ? s.devmode() : nullptr;
  PrinterData* pd = c.givePrinterData ? s.printerData() : nullptr;
  // These odd starting values, and the 0x77 bytes below, make any write to an output visible after
  // a failed get.
  WORD type = 0xEEEE;
  LONG size = -7;
  std::array<BYTE, 8> value;
  // Eight bytes leave room for a pointer as well as a number, since a text id returns an address.
  value.fill(0x77);
  EXPECT_EQ(GetSetting(c.id, dm, pd, &type, &size, value.data()), c.expectGet);
  if (c.expectGet != kSettingOk) {
    EXPECT_EQ(type, 0xEEEE);
    EXPECT_EQ(size, -7);
    EXPECT_TRUE(std::all_of(value.begin(), value.end(), [](BYTE b) { return b == 0x77; }));
  }
  const DWORD given = 0x01010101;
  // The set runs even when the get succeeded, and the snapshot predates both calls, so the
  // comparison below covers writes made by either one.
  EXPECT_EQ(SetSetting(c.id, dm, pd, c.type, c.size, &given), c.expectSet);
  if (c.expectSet != kSettingOk) {
    EXPECT_EQ(s.dm, before.dm);
    EXPECT_EQ(s.pd, before.pd);
  }
}

// Id 1050 shows the order: without a DEVMODE it gives 16, and with one it gives 1 even though the
// printer data is missing. A zero or negative size gives 16, as a missing argument does, while a
// positive but wrong size gives 8. In the unterminated text row the 0xC3 fill holds no NUL, so the
// get reports 4, while the set stops earlier at the wrong type with 2.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingStatusOrder,
    ::testing::Values(
        StatusCase{"UnknownWithoutDevmode", 1050, false, true, 6, 2, 16, 16},
        StatusCase{"UnknownWithDevmode", 1050, true, false, 6, 2, 1, 1},
        StatusCase{"Unknown799", 799, true, true, 1, 4, 1, 1},
        StatusCase{"Unknown0", 0, true, true, 1, 4, 1, 1},
        StatusCase{"Unknown272", 272, true, true, 1, 4, 1, 1},
        StatusCase{"Unknown545", 545, true, true, 1, 4, 1, 1},
        StatusCase{"Unknown1120", 1120, true, true, 1, 4, 1, 1},
        StatusCase{"BitWithoutPrinterData", 800, true, false, 1, 4, 16, 16},
        StatusCase{"PrinterDataFieldWithoutIt", 1082, true, false, 11, 4, 16, 16},
        StatusCase{"PrinterDataFieldWithoutDevmode", 1082, false, true, 11, 4, 0, 0},
        StatusCase{"DevmodeFieldWithoutIt", 12, false, true, 5, 2, 16, 16},
        StatusCase{"CopiesWrongType", 12, true, false, 6, 2, 0, 2},
        StatusCase{"CopiesWrongSize", 12, true, false, 5, 4, 0, 8},
        StatusCase{"ZeroSize", 12, true, false, 5, 0, 0, 16},
        StatusCase{"NegativeSize", 12, true, false, 5, -2, 0, 16},
        StatusCase{"PairNeedsU32", 14, true, false, 5, 4, 0, 2},
        StatusCase{"AliasLowWrongType", 20, true, false, 11, 2, 0, 2},
        StatusCase{"AliasHighWrongSize", 21, true, false, 5, 4, 0, 8},
        StatusCase{"CollateNeedsFlag", 18, true, false, 5, 2, 0, 2},
        StatusCase{"BalanceNeedsU32", 296, true, false, 1, 4, 0, 2},
        StatusCase{"BalanceWrongSize", 307, true, false, 11, 2, 0, 8},
        StatusCase{"BitNeedsFlag", 460, true, false, 11, 4, 0, 2},
        StatusCase{"OptionBitNeedsFlag", 801, false, true, 11, 4, 0, 2},
        StatusCase{"UnterminatedTextAndWrongType", 258, true, false, 11, 4, 4, 2},
        StatusCase{"FlagFieldNeedsFlag", 259, true, false, 11, 4, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingAccess, MissingOutPointersAreStatus16) {
  Stores s;
  WORD type;
  LONG size;
  DWORD value;
  EXPECT_EQ(GetSetting(12, s.devmode(), nullptr, nullptr, &size, &value), kSettingMissingArgument);
  EXPECT_EQ(GetSetting(12, s.devmode(), nullptr, &type, nullptr, &value), kSettingMissingArgument);
  EXPECT_EQ(GetSetting(12, s.devmode(), nullptr, &type, &size, nullptr), kSettingMissingArgument);
  // Id 799 does not exist, yet the result is 16 and not 1: a missing pointer is reported before an
  // unknown id.
  EXPECT_EQ(GetSetting(799, s.devmode(), nullptr, &type, &size, nullptr), kSettingMissingArgument);
  EXPECT_EQ(SetSetting(12, s.devmode(), nullptr, 5, 2, nullptr), kSettingMissingArgument);
  EXPECT_EQ(SetSetting(799, s.devmode(), nullptr, 5, 2, nullptr), kSettingMissingArgument);
}

TEST(SettingAccess, ResolutionPairAndItsHalvesShareFourBytes) {
  Stores s;
  // The high half 0x0258 is 600 and belongs to id 20 at offset 90. The low half 0x012C is 300 and
  // belongs to id 21 at offset 96. The two halves are not adjacent in the DEVMODE, so the pair
  // cannot be copied as one block.
  const DWORD pair = 0x0258012C;
  ASSERT_EQ(SetSetting(14, s.devmode(), nullptr, 11, 4, &pair), kSettingOk);
  EXPECT_EQ(s.U16(true, 90), 600);
  EXPECT_EQ(s.U16(true, 96), 300);
  WORD type;
  LONG size;
  DWORD value = 0;
  ASSERT_EQ(GetSetting(20, s.devmode(), nullptr, &type, &size, &value), kSettingOk);
  EXPECT_EQ(type, 5);
  EXPECT_EQ(size, 2);
  // Only two bytes are written for a half, so the comparison is limited to the low 16 bits.
  EXPECT_EQ(value & 0xFFFF, 600u);
  value = 0;
  ASSERT_EQ(GetSetting(21, s.devmode(), nullptr, &type, &size, &value), kSettingOk);
  EXPECT_EQ(value & 0xFFFF, 300u);
  const SHORT x = 1200;
  ASSERT_EQ(SetSetting(20, s.devmode(), nullptr, 5, 2, &x), kSettingOk);
  ASSERT_EQ(GetSetting(14, s.devmode(), nullptr, &type, &size, &value), kSettingOk);
  EXPECT_EQ(type, 11);
  EXPECT_EQ(size, 4);
  // 1200 is 0x04B0, so the new high half joins the untouched low half 0x012C.
  EXPECT_EQ(value, 0x04B0012Cu);
  // Both halves are signed: -1 vertical borrows from the horizontal half.
  s.PutU16(true, 96, 0xFFFF);
  ASSERT_EQ(GetSetting(14, s.devmode(), nullptr, &type, &size, &value), kSettingOk);
  // The pair is computed as high * 65536 + low with signed halves, giving 0x04AFFFFF. Joining the
  // raw bits would give 0x04B0FFFF instead.
  EXPECT_EQ(value, 1200u * 65536u - 1u);
}

// Collate is normalised in both directions: a set stores 1 only for the value 1, and a get reports
// 1 only for a stored 1. The value 3 is put into the store directly, because the setter would
// never leave it there.
TEST(SettingAccess, CollateIsOnOnlyForOne) {
  Stores s;
  const DWORD two = 2;
  ASSERT_EQ(SetSetting(18, s.devmode(), nullptr, 1, 4, &two), kSettingOk);
  EXPECT_EQ(s.U16(true, 100), 0);
  WORD type;
  LONG size;
  // Starts at 9 so that the 0 expected below must have been written by the call.
  DWORD value = 9;
  ASSERT_EQ(GetSetting(18, s.devmode(), nullptr, &type, &size, &value), kSettingOk);
  EXPECT_EQ(value, 0u);
  const DWORD one = 1;
  ASSERT_EQ(SetSetting(18, s.devmode(), nullptr, 1, 4, &one), kSettingOk);
  EXPECT_EQ(s.U16(true, 100), 1);
  s.PutU16(true, 100, 3);
  ASSERT_EQ(GetSetting(18, s.devmode(), nullptr, &type, &size, &value), kSettingOk);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(type, 1);
}

struct BalanceCase {
  SettingId id;
  WORD wordOffset;
  // Three levels share one DWORD, at shifts 0, 8 and 16. The top byte belongs to none of these ids
  // and must survive each write.
  int shift;
};

class BalanceLevels : public ::testing::TestWithParam<BalanceCase> {};

// A level travels in its own byte position and is not shifted down. For shift 8 the word
// 0xAA332211 becomes 0xAA335A11, and the get returns 0x5A00. A caller that passed a plain 0x5A for
// that id would have its level masked away.
TEST_P(BalanceLevels, OnlyTheLevelsByteChangesInPlace) {
  const BalanceCase c = GetParam();
  Stores s;
  s.PutU32(true, c.wordOffset, 0xAA332211);
  const DWORD given = 0x5A5A5A5A;
  ASSERT_EQ(SetSetting(c.id, s.devmode(), nullptr, 11, 4, &given), kSettingOk);
  const DWORD mask = 0xFFu << c.shift;
  EXPECT_EQ(s.U32(true, c.wordOffset), (0xAA332211u & ~mask) | (given & mask));
  WORD type;
  LONG size;
  DWORD value = 0;
  ASSERT_EQ(GetSetting(c.id, s.devmode(), nullptr, &type, &size, &value), kSettingOk);
  EXPECT_EQ(value, given & mask);
  EXPECT_EQ(type, 11);
}

INSTANTIATE_TEST_SUITE_P(Colorants, BalanceLevels,
                         ::testing::Values(BalanceCase{296, 444, 0}, BalanceCase{297, 444, 8},
                                           BalanceCase{298, 444, 16}, BalanceCase{299, 448, 0},
                                           BalanceCase{300, 448, 8}, BalanceCase{301, 448, 16},
                                           BalanceCase{302, 452, 0}, BalanceCase{303, 452, 8},
                                           BalanceCase{304, 452, 16}, BalanceCase{305, 456, 0},
                                           BalanceCase{306, 456, 8}, BalanceCase{307, 456, 16}));

TEST(SettingAccess, MidLevelWriteKeepsLowLevel) {
  Stores s;
  s.PutU32(true, 444, 0x00000012);
  // The low byte of this value is zero, so a setter that stored the whole DWORD would wipe the low
  // level 0x12.
  const DWORD mid = 0x00000400;
  ASSERT_EQ(SetSetting(297, s.devmode(), nullptr, 11, 4, &mid), kSettingOk);
  WORD type;
  LONG size;
  DWORD low = 0;
  ASSERT_EQ(GetSetting(296, s.devmode(), nullptr, &type, &size, &low), kSettingOk);
  EXPECT_EQ(low, 0x12u);
  EXPECT_EQ(s.U32(true, 444), 0x00000412u);
}

struct BitCase {
  SettingId id;
  bool devmode;
  WORD wordOffset;
  int bit;
};

class SettingBits : public ::testing::TestWithParam<BitCase> {};

// The bit is turned on through a one-byte value and off through a four-byte one. For bit 12 the
// word goes from 0x5555AAAA to 0x5555BAAA and back.
TEST_P(SettingBits, FirstByteDecidesAndOtherBitsStay) {
  const BitCase c = GetParam();
  Stores s;
  // Clears the bit under test first, so that the set below has something to change whichever bit
  // the case names.
  s.PutU32(c.devmode, c.wordOffset, 0x5555AAAA & ~(1u << c.bit));
  // The array is one byte long, so a setter that read a full DWORD here would read past its end.
  const BYTE on[1] = {0x01};
  ASSERT_EQ(SetSetting(c.id, s.devmode(), s.printerData(), 1, 1, on), kSettingOk);
  EXPECT_EQ(s.U32(c.devmode, c.wordOffset), (0x5555AAAAu & ~(1u << c.bit)) | (1u << c.bit));
  WORD type;
  LONG size;
  DWORD value = 7;
  ASSERT_EQ(GetSetting(c.id, s.devmode(), s.printerData(), &type, &size, &value), kSettingOk);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(size, 4);
  // In little-endian order the first byte is 0 and the other three are 0xFF. The result must be
  // off, because only the first byte counts.
  const DWORD offButHighBytes = 0xFFFFFF00;
  ASSERT_EQ(SetSetting(c.id, s.devmode(), s.printerData(), 1, 4, &offButHighBytes), kSettingOk);
  EXPECT_EQ(s.U32(c.devmode, c.wordOffset), 0x5555AAAAu & ~(1u << c.bit));
}

// The words do not follow id order: ids from 448 start at 1720, those from 480 at 1724, and those
// from 512 go back to 1716. In the printer data word, id 801 uses bit 30, below id 800 at bit 31,
// so its bit cannot be derived by counting on from 769.
INSTANTIATE_TEST_SUITE_P(Words, SettingBits,
                         ::testing::Values(BitCase{448, true, 1720, 0}, BitCase{460, true, 1720, 12},
                                           BitCase{479, true, 1720, 31}, BitCase{480, true, 1724, 0},
                                           BitCase{511, true, 1724, 31}, BitCase{512, true, 1716, 0},
                                           BitCase{513, true, 1716, 1}, BitCase{543, true, 1716, 31},
                                           BitCase{769, false, 8, 0}, BitCase{775, false, 8, 6},
                                           BitCase{798, false, 8, 29}, BitCase{800, false, 8, 31},
                                           BitCase{801, false, 8, 30}));

// Unlike collate, a plain flag field is not reduced to 0 or 1: the get hands back the whole DWORD.
TEST(SettingAccess, FlagFieldIsCopiedAsStored) {
  Stores s;
  s.PutU32(true, 296, 0x00010002);
  WORD type;
  LONG size;
  DWORD value = 0;
  ASSERT_EQ(GetSetting(259, s.devmode(), nullptr, &type, &size, &value), kSettingOk);
  EXPECT_EQ(value, 0x00010002u);
}

TEST(SettingAccess, ModelNameTextIsAddressedInPlace) {
  Stores s;
  const WCHAR abc[] = u"ABC";
  const WCHAR* p = abc;
  // Three characters and the terminator make 8 bytes, the same size the get reports below.
  ASSERT_EQ(SetSetting(258, s.devmode(), nullptr, 20, 8, &p), kSettingOk);
  WORD type;
  LONG size;
  WCHAR* got = nullptr;
  ASSERT_EQ(GetSetting(258, s.devmode(), nullptr, &type, &size, &got), kSettingOk);
  EXPECT_EQ(type, 20);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(reinterpret_cast<BYTE*>(got), s.dm.data() + 224);
  // The returned pointer leads into the DEVMODE itself, so writing through it changes the setting
  // without a call to SetSetting. It is valid only as long as that buffer is.
  got[0] = u'X';
  EXPECT_EQ(s.U16(true, 224), u'X');
}

// The text and its terminator take 6 bytes, 102 to 107. The first byte behind them and the last
// byte of the 64-byte field must keep the fill, so a set does not clear the rest of the field.
TEST(SettingAccess, TextSetKeepsBytesBehindTheTerminator) {
  Stores s;
  s.Fill(0x33);
  const WCHAR* p = u"ab";
  ASSERT_EQ(SetSetting(19, s.devmode(), nullptr, 20, 6, &p), kSettingOk);
  EXPECT_EQ(s.dm[102 + 6], 0x33);
  EXPECT_EQ(s.dm[102 + 63], 0x33);
}

// SetSettingChecked takes no size and returns 1 for success and 0 for failure, the reverse of
// SetSetting, where 0 is success. With their terminator, 31 characters need 64 bytes and just fit
// id 258, while 32 need 66 and are refused.
TEST(SettingAccess, CheckedSetComputesSizes) {
  Stores s;
  const WCHAR* ok = u"0123456789012345678901234567890";    // 31 characters
  const WCHAR* bad = u"01234567890123456789012345678901";  // 32 characters
  EXPECT_EQ(SetSettingChecked(258, s.devmode(), nullptr, -1, 20, &ok), 1);
  const Stores before = s;
  EXPECT_EQ(SetSettingChecked(258, s.devmode(), nullptr, -1, 20, &bad), 0);
  EXPECT_EQ(s.dm, before.dm);
  const SHORT copies = 3;
  EXPECT_EQ(SetSettingChecked(12, s.devmode(), nullptr, -1, 5, &copies), 1);
  EXPECT_EQ(s.U16(true, 86), 3);
  // Two kinds of null are refused: here the value address itself, and below a valid address that
  // holds a null text pointer.
  EXPECT_EQ(SetSettingChecked(12, s.devmode(), nullptr, -1, 5, nullptr), 0);
  const WCHAR* none = nullptr;
  EXPECT_EQ(SetSettingChecked(258, s.devmode(), nullptr, -1, 20, &none), 0);
}

TEST(SettingAccess, PrivatePartAddress) {
  Stores s;
  // The private part begins directly after the 220 public bytes, where id 336 is stored.
  EXPECT_EQ(reinterpret_cast<BYTE*>(GetPrivateDevmode(s.devmode())), s.dm.data() + 220);
  EXPECT_EQ(GetPrivateDevmode(static_cast<DEVMODEW*>(nullptr)), nullptr);
  EXPECT_EQ(GetPrivateDevmodeSize(), 1820);
}

// Only this test derives from the platform fixture, because its text is converted between UTF-16
// and code page bytes.
class JobClientId : public lumo::testing::PlatformTest {};

TEST_F(JobClientId, HeldAsAnsiBytesAndBounded) {
  Stores s;
  s.Fill(0x44);
  const WCHAR* p = u"client-\u00e9";  // é is one byte in code page 1252
  // Eight characters and the terminator are 18 bytes as UTF-16 going in, but 9 bytes once stored,
  // which is the size the get reports.
  ASSERT_EQ(SetSetting(357, s.devmode(), nullptr, 20, 18, &p), kSettingOk);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.dm.data() + 1984)), "client-\xe9");
  WORD type;
  LONG size;
  // This id returns a pointer to single-byte characters, although its type is 20 like the 16-bit
  // texts. Reading it as WCHAR would pair up the bytes.
  const char* got = nullptr;
  ASSERT_EQ(GetSetting(357, s.devmode(), nullptr, &type, &size, &got), kSettingOk);
  EXPECT_EQ(type, 20);
  EXPECT_EQ(size, 9);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(got), s.dm.data() + 1984);

  // The field holds 49 bytes, so 48 single-byte characters and the terminator just fit. One more
  // character would need 50 and is refused with the store unchanged.
  std::u16string longest(48, u'k');
  p = longest.c_str();
  EXPECT_EQ(SetSetting(357, s.devmode(), nullptr, 20, 98, &p), kSettingOk);
  std::u16string tooLong(49, u'k');
  p = tooLong.c_str();
  const Stores before = s;
  EXPECT_EQ(SetSetting(357, s.devmode(), nullptr, 20, 100, &p), kSettingTextTooLong);
  EXPECT_EQ(s.dm, before.dm);
  // Overwrites exactly the 49 bytes of the field, leaving no terminator inside it, so the get must
  // stop at the field's end and report the text as too long.
  std::memset(s.dm.data() + 1984, 'z', 49);
  EXPECT_EQ(GetSetting(357, s.devmode(), nullptr, &type, &size, &got), kSettingTextTooLong);
}

}  // namespace
}  // namespace lumo::core
