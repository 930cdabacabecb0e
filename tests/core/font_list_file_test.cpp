// Tests of the font list file reader: the file is used only when its size is n + 4.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/font_support.h"
#include "lumo/core/tracked_memory.h"
#include "model_db_test_support.h"
#include "platform_fixture.h"

namespace lumo::core {
namespace {

using testing::WriteRootFile;

// The names "Arial" and "Courier New", each NUL-terminated, then the empty name.
std::vector<std::uint8_t> Names() {
  std::u16string list = std::u16string(u"Arial") + u'\0' + u"Courier New" + u'\0' + u'\0';
  std::vector<std::uint8_t> bytes(list.size() * 2);
  std::memcpy(bytes.data(), list.data(), bytes.size());
  return bytes;
}

std::vector<std::uint8_t> FileOf(DWORD count, const std::vector<std::uint8_t>& names, std::size_t size) {
  std::vector<std::uint8_t> file(4);
  std::memcpy(file.data(), &count, 4);
  file.insert(file.end(), names.begin(), names.end());
  file.resize(size, 0);
  return file;
}

class FontListFileTest : public lumo::testing::PlatformTest {
 protected:
  std::u16string FilePath() {
    WCHAR* path = FontListFilePath();
    std::u16string text = path != nullptr ? std::u16string(path) : u"";
    TrackedFree(path);
    return text;
  }
};

TEST_F(FontListFileTest, PathIsTheLongFormInTheSystemDirectory) {
  EXPECT_EQ(FilePath(), u"\\\\?\\C:\\WINDOWS\\system32\\Tkvrnfnt.tmp");
}

struct SizeCase {
  int delta;  // file size minus n
  bool used;
};

class FontListFileSizeTest : public FontListFileTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FontListFileSizeTest, OnlyAFileOfExactlyNPlusFourIsUsed) {
  std::vector<std::uint8_t> names = Names();
  DWORD n = static_cast<DWORD>(names.size());
  WriteRootFile(u"C:\\WINDOWS\\system32\\Tkvrnfnt.tmp", FileOf(n, names, n + GetParam().delta));
  long before = TrackedBlockCount();
  BYTE* read = ReadFontListFile(1);
  if (!GetParam().used) {
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(TrackedBlockCount(), before);
    return;
  }
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::memcmp(read, names.data(), n), 0);
  TrackedFree(read);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontListFileSizeTest,
                         ::testing::Values(SizeCase{3, false}, SizeCase{4, true}, SizeCase{5, false}));

TEST_F(FontListFileTest, AMissingFileOrAZeroFlagGivesNothing) {
  EXPECT_EQ(ReadFontListFile(1), nullptr);
  std::vector<std::uint8_t> names = Names();
  WriteRootFile(u"C:\\WINDOWS\\system32\\Tkvrnfnt.tmp", FileOf(static_cast<DWORD>(names.size()), names, names.size() + 4));
  EXPECT_EQ(ReadFontListFile(0), nullptr);
}

TEST_F(FontListFileTest, AHugeCountDoesNotWrap) {
  // n + 4 wraps to 3 in 32 bits: the file of 3 bytes must still be refused.
  std::vector<std::uint8_t> file = FileOf(0xFFFFFFFFu, {}, 4);
  file.push_back(0);
  WriteRootFile(u"C:\\WINDOWS\\system32\\Tkvrnfnt.tmp", file);
  EXPECT_EQ(ReadFontListFile(1), nullptr);
}

TEST_F(FontListFileTest, AnEmptyFileIsMissing) {
  WriteRootFile(u"C:\\WINDOWS\\system32\\Tkvrnfnt.tmp", {});
  EXPECT_EQ(ReadFontListFile(1), nullptr);
  EXPECT_EQ(LumoOpenKernelHandles(), 0);
}

}  // namespace
}  // namespace lumo::core
