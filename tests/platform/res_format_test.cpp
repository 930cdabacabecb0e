// The .res reader on hand-written images: fields, names, alignment, and every way an entry
// can overrun its image.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/res_format.h"

namespace {

using lumo::platform::detail::KeyFromText;
using lumo::platform::detail::KeyMatches;
using lumo::platform::detail::ParseResources;
using lumo::platform::detail::ResEntry;
using lumo::platform::detail::ResError;

// Takes ints so that hex values and character literals such as 'A' can share one list; the cast
// keeps the low byte of each value.
std::vector<BYTE> Bytes(std::initializer_list<int> values) {
  std::vector<BYTE> out;
  for (int v : values) out.push_back(static_cast<BYTE>(v));
  return out;
}

// Parts are laid end to end with nothing between them, so a part starts at the sum of the sizes
// before it. An entry joined after the 32-byte empty entry therefore has its header at offset 32,
// the base of the offsets expected below.
std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The empty entry that opens every .res file.
const std::vector<BYTE> kEmptyEntry = Bytes({
    0x00, 0x00, 0x00, 0x00,  // DataSize 0
    0x20, 0x00, 0x00, 0x00,  // HeaderSize 32
    0xFF, 0xFF, 0x00, 0x00,  // TYPE id 0
    0xFF, 0xFF, 0x00, 0x00,  // NAME id 0
    0x00, 0x00, 0x00, 0x00,  // DataVersion
    0x00, 0x00, 0x00, 0x00,  // MemoryFlags, LanguageId
    0x00, 0x00, 0x00, 0x00,  // Version
    0x00, 0x00, 0x00, 0x00,  // Characteristics
});

// Type "AB" (string), name id 7, language 0x0411, three data bytes padded to four.
const std::vector<BYTE> kNamedTypeEntry = Bytes({
    0x03, 0x00, 0x00, 0x00,              // DataSize 3
    0x24, 0x00, 0x00, 0x00,              // HeaderSize 36
    'A', 0x00, 'B', 0x00, 0x00, 0x00,    // TYPE "AB"
    0xFF, 0xFF, 0x07, 0x00,              // NAME id 7
    0x00, 0x00,                          // padding to a DWORD
    0x00, 0x00, 0x00, 0x00,              // DataVersion
    0x30, 0x10, 0x11, 0x04,              // MemoryFlags 0x1030, LanguageId 0x0411
    0x00, 0x00, 0x00, 0x00,              // Version
    0x00, 0x00, 0x00, 0x00,              // Characteristics
    0x61, 0x62, 0x63, 0x00,              // data "abc" and padding
});

// Type id 10, name "X" (string: 'X' + NUL is 4 bytes, so no padding), no data.
const std::vector<BYTE> kNamedEntry = Bytes({
    0x00, 0x00, 0x00, 0x00,  // DataSize 0
    0x20, 0x00, 0x00, 0x00,  // HeaderSize 32
    0xFF, 0xFF, 0x0A, 0x00,  // TYPE RT_RCDATA
    'x', 0x00, 0x00, 0x00,   // NAME "x"
    0x00, 0x00, 0x00, 0x00, 0x30, 0x10, 0x09, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
});

// The order of the three entries matters: the string-typed entry with three data bytes sits in the
// middle, so the last one is found only if the reader rounds the data size up to a DWORD.
TEST(ResFormatTest, ReadsFieldsNamesAndAlignment) {
  const std::vector<BYTE> image = Join({kEmptyEntry, kNamedTypeEntry, kNamedEntry});
  std::vector<ResEntry> entries;
  const auto error = ParseResources(image, entries);
  ASSERT_FALSE(error) << error->what;
  ASSERT_EQ(entries.size(), 2u) << "the empty entry is skipped";

  const ResEntry& first = entries[0];
  EXPECT_EQ(first.headerOffset, 32u);
  EXPECT_FALSE(first.type.numeric);
  // The length is in UTF-16 units without the terminator, so the six bytes that store "AB" count
  // as 2.
  EXPECT_EQ(first.type.textLength, 2u);
  EXPECT_TRUE(first.name.numeric);
  EXPECT_EQ(first.name.id, 7);
  EXPECT_EQ(first.language, 0x0411);
  EXPECT_EQ(first.memoryFlags, 0x1030);
  // Data starts at the header offset plus HeaderSize: 32 + 36 = 68, which already takes in the two
  // padding bytes after the name.
  EXPECT_EQ(first.dataOffset, 32u + 36u);
  // The size is the stored one, without the padding byte that rounds the data to four.
  EXPECT_EQ(first.dataSize, 3u);
  // The key is written in lower case and the image holds capitals; the "X" check further down has
  // it the other way round, so both sides of the comparison need folding.
  EXPECT_TRUE(KeyMatches(image, first.type, KeyFromText(u"ab")));
  // A key that is only the beginning of the stored text must not match, so the lengths count too.
  EXPECT_FALSE(KeyMatches(image, first.type, KeyFromText(u"A")));
  EXPECT_TRUE(KeyMatches(image, first.name, KeyFromText(u"#7")));

  const ResEntry& second = entries[1];
  // The three data bytes take up four, so the next header is at 68 + 4 = 72 and not at 71.
  EXPECT_EQ(second.headerOffset, 32u + 36u + 4u);
  EXPECT_TRUE(KeyMatches(image, second.type, KeyFromText(u"#10")));
  EXPECT_TRUE(KeyMatches(image, second.name, KeyFromText(u"X")));
  EXPECT_EQ(second.dataSize, 0u);
}

TEST(ResFormatTest, LastEntryMayLackItsPadding) {
  std::vector<BYTE> image = Join({kEmptyEntry, kNamedTypeEntry});
  // The image is now 32 + 36 + 3 = 71 bytes long. Rounding the end of the data up to 72 points
  // past the image, and the reader has to take that as the end and not as an overrun.
  image.pop_back();  // the padding byte after "abc"
  std::vector<ResEntry> entries;
  EXPECT_FALSE(ParseResources(image, entries));
  EXPECT_EQ(entries.size(), 1u);
}

TEST(ResFormatTest, KeysFromText) {
  EXPECT_TRUE(KeyFromText(u"#5000").numeric);
  EXPECT_EQ(KeyFromText(u"#5000").id, 5000);
  EXPECT_EQ(KeyFromText(u"#65535").id, 65535);
  // Text becomes an id only as '#' followed by digits with a value that fits 16 bits. 65536 is one
  // too many, "#" has no digits, "#12a" has a letter after them and "5000" lacks the '#'; these
  // stay names.
  for (const char16_t* text : {u"#65536", u"#", u"#12a", u"5000", u"#-1", u"#1234567"}) {
    // The texts are plain ASCII, so copying the UTF-16 units into chars one by one keeps them
    // readable in a failure message.
    EXPECT_FALSE(KeyFromText(text).numeric) << std::string(text, text + std::char_traits<char16_t>::length(text));
  }
  EXPECT_EQ(KeyFromText(u"rcwm").folded, u"RCWM");
}

// One broken entry and the report it must cause. The offset counts from the start of the image, so
// it includes the 32 bytes of the empty entry put in front.
struct DamageCase {
  const char* label;
  std::vector<BYTE> entry;  // follows the empty entry
  std::size_t offset;       // where the fault is reported
  const char* what;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }

class ResFormatDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ResFormatDamageTest, ReportsTheFaultAndWhere) {
  const DamageCase& c = GetParam();
  // With a good entry in front, a reader that gave offsets relative to the entry, or stopped after
  // the first one, would fail here.
  const std::vector<BYTE> image = Join({kEmptyEntry, c.entry});
  std::vector<ResEntry> entries;
  const auto error = ParseResources(image, entries);
  ASSERT_TRUE(error) << c.label;
  EXPECT_EQ(error->offset, c.offset) << c.label;
  EXPECT_EQ(error->what, c.what) << c.label;
}

// Offsets follow from the layout: TYPE begins 8 bytes into the entry, at 40, and NAME after a
// four-byte numeric type, at 44. In "tail past header" the type "ABC" ends at 48 and the name at
// 52, and the 16 bytes of fixed fields would reach 68, past the header's end at 64. The sizes of
// 4294967295 catch 32-bit sums that wrap: 64 plus that value would come out as 63 and seem to fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResFormatDamageTest,
    ::testing::Values(
        DamageCase{"cut", Bytes({0x00, 0x00, 0x00, 0x00, 0x20, 0x00}), 32, "entry header is cut short"},
        DamageCase{"small header",
                   Bytes({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00,  //
                          0xFF, 0xFF, 0x0A, 0x00, 0xFF, 0xFF, 0x01, 0x00}),
                   32, "HeaderSize 16 is smaller than a header"},
        DamageCase{"header past end",
                   Join({Bytes({0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}), std::vector<BYTE>(24)}), 32,
                   "HeaderSize 4294967295 runs past the end at 0x40"},
        DamageCase{"data past end",
                   Join({Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x0A, 0x00, 0xFF, 0xFF,
                                0x01, 0x00}),
                         std::vector<BYTE>(16)}),
                   32, "DataSize 4294967295 runs past the end at 0x40"},
        DamageCase{"unterminated type",
                   Join({Bytes({0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00}), std::vector<BYTE>(24, 'A')}), 40,
                   "TYPE string has no terminator before 0x40"},
        DamageCase{"unterminated name",
                   Join({Bytes({0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x0A, 0x00}),
                         std::vector<BYTE>(20, 'B')}),
                   44, "NAME string has no terminator before 0x40"},
        DamageCase{"tail past header",
                   Join({Bytes({0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 'A', 0x00, 'B', 0x00, 'C', 0x00, 0x00,
                                0x00, 0xFF, 0xFF, 0x01, 0x00}),
                         std::vector<BYTE>(12)}),
                   52, "fixed header fields run past HeaderSize"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) {
      // GoogleTest does not accept spaces in a parameter name, so "small header" is registered as
      // "small_header". Labels must stay unique after this change.
      std::string name = info.param.label;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

}  // namespace
