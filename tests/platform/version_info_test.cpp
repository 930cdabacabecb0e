// Version resources of module files: the fixed information, the translation and the strings of
// the test resource module; files without one; damaged blocks, whole and hand-cut.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/shell.h"
#include "win32/testing.h"

namespace {

namespace fs = std::filesystem;

class VersionInfoTest : public lumo::testing::PlatformTest {
 protected:
  // Copies a built test module into C:\drivers under `name`; answers its Windows path.
  std::u16string Stage(const std::string& target, const std::string& name) {
    const fs::path dir = root() / "drive_c" / "drivers";
    fs::create_directories(dir);
    fs::copy_file(fs::path(LUMO_MODTEST_DIR) / ("lib" + target + ".so"), dir / name,
                  fs::copy_options::overwrite_existing);
    return u"C:\\drivers\\" + std::u16string(name.begin(), name.end());
  }

  std::vector<BYTE> Info(const std::u16string& path) {
    DWORD handle = 7;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    EXPECT_GT(size, 0u) << GetLastError();
    std::vector<BYTE> data(size);
    EXPECT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data())) << GetLastError();
    return data;
  }
};

WORD WordAt(const std::vector<BYTE>& data, std::size_t at) { return static_cast<WORD>(data[at] | (data[at + 1] << 8)); }
std::size_t Aligned(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

// Where a block's value starts: after its header and its terminated key, DWORD aligned.
std::size_t ValueOffset(const std::vector<BYTE>& data, std::size_t block) {
  std::size_t at = block + 6;
  while (WordAt(data, at) != 0) at += 2;
  return Aligned(at + 2);
}

// Every block header of a well-formed resource, found with the layout as documented.
void WalkBlocks(const std::vector<BYTE>& data, std::size_t block, std::vector<std::size_t>& headers) {
  headers.push_back(block);
  const std::size_t end = block + WordAt(data, block);
  const std::size_t valueBytes = WordAt(data, block + 4) == 1 ? 2u * WordAt(data, block + 2) : WordAt(data, block + 2);
  for (std::size_t child = Aligned(ValueOffset(data, block) + valueBytes); child + 6 <= end;
       child = Aligned(child + WordAt(data, child))) {
    WalkBlocks(data, child, headers);
  }
}

std::u16string StringValue(const std::vector<BYTE>& data, const char16_t* key) {
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), key, &value, &length)) return u"<none>";
  return std::u16string(static_cast<const char16_t*>(value));
}

TEST_F(VersionInfoTest, FixedInformationOfTheTestModule) {
  const std::vector<BYTE> data = Info(Stage("modtest_res", "modres.dll"));
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), u"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00050006u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0x00070008u);
  EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_DRV));
  EXPECT_EQ(fixed.dwFileSubtype, static_cast<DWORD>(VFT2_DRV_PRINTER));
}

TEST_F(VersionInfoTest, TranslationAndStringsOfTheTestModule) {
  const std::vector<BYTE> data = Info(Stage("modtest_res", "modres.dll"));
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  WORD translation[2];
  std::memcpy(translation, value, sizeof translation);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200);

  EXPECT_EQ(StringValue(data, u"\\StringFileInfo\\040904b0\\FileVersion"), u"1.2.3.4");
  EXPECT_EQ(StringValue(data, u"\\StringFileInfo\\040904b0\\CompanyName"), u"Test Maker");
  EXPECT_EQ(StringValue(data, u"\\StringFileInfo\\040904b0\\ProductName"), u"Café printer");
  // Keys compare without regard to case; the length counts the terminator.
  EXPECT_EQ(StringValue(data, u"\\stringfileinfo\\040904B0\\fileversion"), u"1.2.3.4");
  ASSERT_TRUE(VerQueryValueW(data.data(), u"\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(StringValue(data, u"\\StringFileInfo\\040904b0\\Comments"), u"<none>");
  EXPECT_EQ(StringValue(data, u"\\StringFileInfo\\040704b0\\FileVersion"), u"<none>");
  EXPECT_EQ(StringValue(data, u"\\NoSuchBlock"), u"<none>");
}

TEST_F(VersionInfoTest, ReadingTheVersionRunsNoEntryPointAndKeepsNoModuleLoaded) {
  const std::u16string path = Stage("modtest_res", "modres.dll");
  Info(path);
  EXPECT_EQ(GetModuleHandleW(u"modres.dll"), nullptr);
}

struct MissingCase {
  const char* what;
  std::string target;  // empty: no module staged
  const char16_t* path;
  DWORD error;
};

class VersionInfoMissingTest : public VersionInfoTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(VersionInfoMissingTest, AnswersZeroWithTheReason) {
  const MissingCase& c = GetParam();
  if (!c.target.empty()) Stage(c.target, "module.dll");
  const fs::path dir = root() / "drive_c" / "drivers";
  fs::create_directories(dir);
  std::ofstream(dir / "profile.icm") << "not a module";
  DWORD handle = 0;
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeW(c.path, &handle), 0u) << c.what;
  EXPECT_EQ(GetLastError(), c.error) << c.what;
  std::vector<BYTE> data(4096, 0xCC);
  SetLastError(0);
  EXPECT_FALSE(GetFileVersionInfoW(c.path, 0, static_cast<DWORD>(data.size()), data.data())) << c.what;
  EXPECT_EQ(GetLastError(), c.error) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, VersionInfoMissingTest,
    ::testing::Values(MissingCase{"no such file", "", u"C:\\drivers\\absent.dll", ERROR_FILE_NOT_FOUND},
                      MissingCase{"a data file", "", u"C:\\drivers\\profile.icm", ERROR_RESOURCE_DATA_NOT_FOUND},
                      MissingCase{"a module without resources", "modtest_plain", u"C:\\drivers\\module.dll",
                                  ERROR_RESOURCE_DATA_NOT_FOUND},
                      MissingCase{"resources but no version", "modtest_linked", u"C:\\drivers\\module.dll",
                                  ERROR_RESOURCE_TYPE_NOT_FOUND},
                      MissingCase{"a version block longer than its data", "modtest_badres",
                                  u"C:\\drivers\\module.dll", ERROR_INVALID_DATA}));

TEST_F(VersionInfoTest, AShortBufferIsRefusedAndLeftUntouched) {
  const std::u16string path = Stage("modtest_res", "modres.dll");
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  ASSERT_GT(size, 8u);
  std::vector<BYTE> data(size, 0xCC);
  EXPECT_FALSE(GetFileVersionInfoW(path.c_str(), 0, size - 1, data.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(data[0], 0xCC);
  EXPECT_FALSE(GetFileVersionInfoW(path.c_str(), 0, size, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Every block length of a real resource set to each smaller value, and every value length
// raised: each query answers or refuses, and never reads past the root's length (the sanitizer
// watches the reads, the data is copied into a buffer of exactly that length).
TEST_F(VersionInfoTest, DamagedLengthsAreRefusedNeverReadPast) {
  const std::vector<BYTE> good = Info(Stage("modtest_res", "modres.dll"));
  const char16_t* queries[] = {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904b0\\FileVersion",
                               u"\\StringFileInfo\\040904b0\\ProductName"};
  // Offsets of every block header, found by walking the good copy.
  std::vector<std::size_t> headers;
  WalkBlocks(good, 0, headers);
  EXPECT_GE(headers.size(), 8u);  // root, two file infos, table, three strings, translation
  for (std::size_t header : headers) {
    for (int field = 0; field < 2; ++field) {
      for (WORD value : {WORD{0}, WORD{1}, WORD{5}, WORD{6}, WORD{7}, WORD{40}, WORD{0x7FFF}, WORD{0xFFFF}}) {
        std::vector<BYTE> bad = good;
        bad[header + 2 * field] = static_cast<BYTE>(value & 0xFF);
        bad[header + 2 * field + 1] = static_cast<BYTE>(value >> 8);
        // The root's own length bounds the copy, as GetFileVersionInfoW's buffer would.
        const std::size_t rootLength = std::min<std::size_t>(bad[0] | (bad[1] << 8), bad.size());
        std::vector<BYTE> exact(bad.begin(), bad.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(rootLength, 2)));
        for (const char16_t* query : queries) {
          LPVOID out = nullptr;
          UINT length = 0;
          if (VerQueryValueW(exact.data(), query, &out, &length)) {
            const auto* begin = static_cast<const BYTE*>(out);
            EXPECT_GE(begin, exact.data());
            EXPECT_LE(begin + length, exact.data() + exact.size());
          } else {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(length, 0u);
          }
        }
      }
    }
  }
}

TEST_F(VersionInfoTest, ABlockWithoutTheRootKeyOrSignatureIsRefused) {
  std::vector<BYTE> good = Info(Stage("modtest_res", "modres.dll"));
  LPVOID out = nullptr;
  UINT length = 0;
  std::vector<BYTE> renamed = good;
  renamed[6] = 'X';  // the key's first letter
  EXPECT_FALSE(VerQueryValueW(renamed.data(), u"\\", &out, &length));
  std::vector<BYTE> unsigned_ = good;
  unsigned_[ValueOffset(good, 0)] ^= 0xFF;
  EXPECT_FALSE(VerQueryValueW(unsigned_.data(), u"\\VarFileInfo\\Translation", &out, &length));
}

}  // namespace
