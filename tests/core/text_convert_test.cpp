// Tests of the ANSI conversions and the small formatter.
#include "lumo/core/text_convert.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "lumo/core/tracked_memory.h"
#include "platform_fixture.h"
#include "win32/testing.h"

namespace lumo::core {
namespace {

// Checks the text helpers against exact buffers: FormatText, the ANSI to wide conversions and the
// bounded wide copy. What matters throughout is the unit of a length, bytes or characters, and
// whether it includes the terminator, as this differs from function to function. Buffers are often
// filled with a marker first, so that writes past the capacity show.
class TextConvertTest : public lumo::testing::PlatformTest {};

// Three numbers are passed for each format; those it does not use are 0.
struct FormatCase {
  const char* format;
  int a, b, c;
  const char* expected;
};

class FormatTextTest : public lumo::testing::PlatformTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTextTest, FormatsAsTheBannerPagesNeed) {
  const FormatCase& k = GetParam();
  char out[64];
  int length = FormatText(out, sizeof(out), k.format, k.a, k.b, k.c);
  EXPECT_STREQ(out, k.expected);
  EXPECT_EQ(length, static_cast<int>(std::strlen(k.expected)));
}

// %f takes a fixed-point number with 8 fraction bits: 0x180 is 384 / 256 = 1.5. It prints at most
// three decimals here and drops trailing zeros, so 0x101 (1.00390625) gives 1.004 and 0x200 gives
// 2. Both %x and %X print capital digits, and %b prints a truth value.
INSTANTIATE_TEST_SUITE_P(Cases, FormatTextTest,
                         ::testing::Values(FormatCase{"%02d/%02d/%04d", 7, 3, 2004, "07/03/2004"},
                                           FormatCase{"%02d:%02d:%02d", 9, 5, 0, "09:05:00"},
                                           FormatCase{"%5x", 255, 0, 0, "   FF"},
                                           FormatCase{"%X", 0xBEEF, 0, 0, "BEEF"},
                                           FormatCase{"%x", 0, 0, 0, "0"},
                                           FormatCase{"%f", 0x180, 0, 0, "1.5"},
                                           FormatCase{"%f", 0x200, 0, 0, "2"},
                                           FormatCase{"%f", -0x140, 0, 0, "-1.25"},
                                           FormatCase{"%f", 0x101, 0, 0, "1.004"},
                                           FormatCase{"%d %u", -12, 7, 0, "-12 7"},
                                           FormatCase{"%4d|", -5, 0, 0, "  -5|"},
                                           FormatCase{"%b %b", 1, 0, 0, "true false"},
                                           FormatCase{"%c%c", 'o', 'k', 0, "ok"},
                                           FormatCase{"100%%", 0, 0, 0, "100%"}));

TEST_F(TextConvertTest, FormatTextCutsToTheDestinationCapacity) {
  char out[6];
  std::memset(out, 'x', sizeof(out));
  // The full text would have 12 characters. The result is the 5 that were stored, unlike snprintf,
  // which returns the length needed.
  int length = FormatText(out, sizeof(out), "%s-%d", "abcdef", 12345);
  EXPECT_EQ(length, 5);
  EXPECT_STREQ(out, "abcde");
}

TEST_F(TextConvertTest, FormatTextWritesStrings) {
  char out[32];
  FormatText(out, sizeof(out), "[%s]", "page");
  EXPECT_STREQ(out, "[page]");
}

TEST_F(TextConvertTest, AnsiToWideFixedIsBoundedByTheCapacity) {
  WCHAR out[8];
  for (auto& c : out) c = u'#';
  // n = 0 takes the text's own length, which exceeds the buffer: the capacity wins.
  int written = AnsiToWideFixed(out, 4, "Letter paper", 0);
  EXPECT_EQ(written, 3);
  EXPECT_EQ(std::u16string(out), u"Let");
  // The capacity of 4 covers three characters and the terminator; the fifth element must keep its
  // marker.
  EXPECT_EQ(out[4], u'#');
}

TEST_F(TextConvertTest, AnsiToWideFixedConvertsTheAnsiCodePage) {
  WCHAR out[16];
  AnsiToWideFixed(out, 16, "caf\xE9", 0);
  EXPECT_EQ(std::u16string(out), u"caf\u00E9");
  // A count of 3 includes the terminator, so two characters are converted.
  AnsiToWideFixed(out, 16, "abcdef", 3);
  EXPECT_EQ(std::u16string(out), u"ab");
}

TEST_F(TextConvertTest, CopyWideBoundedZeroFillsTheRest) {
  WCHAR out[6];
  for (auto& c : out) c = u'#';
  CopyWideBounded(out, u"ab", 6);
  EXPECT_EQ(out[0], u'a');
  EXPECT_EQ(out[1], u'b');
  for (int i = 2; i < 6; ++i) EXPECT_EQ(out[i], 0) << i;
  // Longer text is cut to five characters, leaving room for the terminator.
  CopyWideBounded(out, u"abcdefgh", 6);
  EXPECT_EQ(std::u16string(out), u"abcde");
}

TEST_F(TextConvertTest, AnsiToWideAllocGivesATrackedCopy) {
  int characters = -1;
  long before = TrackedBlockCount();
  WCHAR* copy = AnsiToWideAlloc(0, "Tray 2", &characters);
  ASSERT_NE(copy, nullptr);
  // The character count leaves out the terminator.
  EXPECT_EQ(characters, 6);
  EXPECT_EQ(std::u16string(copy), u"Tray 2");
  TrackedFree(copy);
  EXPECT_EQ(TrackedBlockCount(), before);
}

TEST_F(TextConvertTest, AnsiToWideReportsTheBytesWritten) {
  WCHAR out[8] = {};
  DWORD bytes = 0;
  // The result and `bytes` both count bytes: three characters of 2 bytes, with no terminator
  // included.
  EXPECT_EQ(AnsiToWide(out, sizeof(out), &bytes, "abc", 3), 6);
  EXPECT_EQ(bytes, 6u);
}

TEST_F(TextConvertTest, DoubleByteCharactersCountOnce) {
  LumoSetAnsiCodePage(932);
  // Two double-byte characters (lead bytes 0x82) and one single-byte one.
  const char text[] = "\x82\xA0\x82\xA2" "A";
  // A null destination makes this a pure count: 5 bytes are 3 characters.
  EXPECT_EQ(AnsiToWideDbcs(932, nullptr, text, 0), 3);
  WCHAR out[8];
  // Here the 3 includes the terminator: two characters fit and out[2] ends the text.
  EXPECT_EQ(AnsiToWideDbcs(0, out, text, 3), 3);
  EXPECT_EQ(out[2], 0);
}

}  // namespace
}  // namespace lumo::core
