// Text conversions, the decimal parser and the colour profile header test.
#include "ui_text.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui_fixture.h"
#include "win32/testing.h"

namespace lumo::ui {
namespace {

class UiText : public lumo::testing::PlatformTest {};

// In code page 932 U+3042 takes two bytes; a buffer that has room for only one of them before
// the terminator must get neither, and nothing may land past its end.
TEST_F(UiText, WideToMultiByteNeverWritesPastTheBuffer) {
  const char16_t text[] = u"a\u3042b";
  struct Case {
    int size;
    const char* expected;
  };
  for (const Case& c : {Case{1, ""}, Case{2, "a"}, Case{3, "a"}, Case{4, "a\x82\xa0"}, Case{5, "a\x82\xa0" "b"},
                        Case{9, "a\x82\xa0" "b"}}) {
    std::array<char, 16> buffer;
    buffer.fill('#');
    EXPECT_EQ(ConvertWideToMultiByte(932, text, buffer.data(), c.size), 4) << "size " << c.size;
    EXPECT_STREQ(buffer.data(), c.expected) << "size " << c.size;
    for (std::size_t i = static_cast<std::size_t>(c.size); i < buffer.size(); ++i) {
      ASSERT_EQ(buffer[i], '#') << "byte " << i << " written with size " << c.size;
    }
  }
}

TEST_F(UiText, WideToMultiByteCountsWithoutBufferAndRefusesBadSizes) {
  LumoSetAnsiCodePage(932);
  EXPECT_EQ(ConvertWideToMultiByte(0, u"\u3042\u3044x", nullptr, 0), 5);
  char buffer[4];
  EXPECT_EQ(ConvertWideToMultiByte(0, u"x", buffer, -1), 0);
  EXPECT_EQ(ConvertWideToMultiByte(0, u"x", nullptr, 4), 0);
}

TEST_F(UiText, CopyWideToAnsiTerminatesAtTheLastByte) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  CopyWideToAnsi(buffer, u"abcdefghij", 4);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], '#');
}

TEST_F(UiText, ParseInt32TextAcceptsExactlyTheThirtyTwoBitRange) {
  struct Case {
    const char* text;
    int ok;
    LONG value;
  };
  for (const Case& c : {Case{"0", 1, 0}, Case{"+17", 1, 17}, Case{"-2147483648", 1, LONG(-2147483647 - 1)},
                        Case{"4294967295", 1, -1}, Case{"2147483648", 1, LONG(-2147483647 - 1)},
                        Case{"-2147483649", 0, 0}, Case{"4294967296", 0, 0}, Case{"12a", 0, 0}, Case{"", 0, 0},
                        Case{"-", 0, 0}, Case{"00000000001", 0, 0}, Case{" 1", 0, 0}}) {
    LONG value = 99;
    EXPECT_EQ(ParseInt32Text(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

std::vector<BYTE> ProfileHeader(const char* profileClass, const char* space, const char* connection,
                                const char* signature) {
  std::vector<BYTE> header(132, 0);
  std::memcpy(&header[12], profileClass, 4);
  std::memcpy(&header[16], space, 4);
  std::memcpy(&header[20], connection, 4);
  std::memcpy(&header[36], signature, 4);
  return header;
}

TEST_F(UiText, ColourProfileHeaderReasons) {
  struct Case {
    std::vector<BYTE> bytes;
    int expected;
  };
  const std::vector<Case> cases = {
      {ProfileHeader("mntr", "RGB ", "XYZ ", "acsp"), 0},
      {ProfileHeader("scnr", "RGB ", "Lab ", "acsp"), 0},
      {ProfileHeader("prtr", "RGB ", "XYZ ", "acsp"), -6},
      {ProfileHeader("mntr", "CMYK", "XYZ ", "acsp"), -6},
      {ProfileHeader("mntr", "RGB ", "Luv ", "acsp"), -7},
      {ProfileHeader("mntr", "RGB ", "XYZ ", "ascp"), -5},
      {std::vector<BYTE>(131, 0), -3},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::u16string path = u"C:\\profiles\\p" + std::u16string(1, char16_t(u'0' + i)) + u".icm";
    char host[4096] = {};
    const DWORD length = LumoHostPath(path.c_str(), host, sizeof host);
    ASSERT_GT(length, 0u);
    const std::string hostPath(host, length);
    std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
    FILE* f = std::fopen(hostPath.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(cases[i].bytes.data(), 1, cases[i].bytes.size(), f);
    std::fclose(f);
    EXPECT_EQ(CheckIccProfileHeader(path.c_str()), cases[i].expected) << "case " << i;
  }
  EXPECT_EQ(CheckIccProfileHeader(nullptr), -1);
  EXPECT_EQ(CheckIccProfileHeader(u"C:\\profiles\\missing.icm"), -2);
}

}  // namespace
}  // namespace lumo::ui
