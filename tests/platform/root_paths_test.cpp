// Windows paths map into the machine root case-insensitively and never leave it.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

namespace fs = std::filesystem;

// The host path a Windows path maps to, or nothing when it is refused.
std::optional<fs::path> MapWindowsPath(const std::u16string& windows) {
  // LumoHostPath returns the length without the terminator. Zero counts as a refusal, and a value
  // that reaches the buffer size as a path that did not fit; both come back as nothing.
  char buffer[4096];
  DWORD n = LumoHostPath(windows.c_str(), buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) return std::nullopt;
  return fs::path(std::string(buffer, n));
}

// An empty string stands for a host path without a Windows name, and also for one too long for the
// buffer.
std::u16string ToWindowsPath(const fs::path& host) {
  WCHAR buffer[4096];
  DWORD n = LumoWindowsPath(host.c_str(), buffer, 4096);
  return n == 0 || n >= 4096 ? std::u16string() : std::u16string(buffer, n);
}

// fs::path does the conversion from UTF-16 to the host's narrow encoding, which is UTF-8 on Linux.
std::string ToUtf8(const std::u16string& text) { return fs::path(text).string(); }

class RootPathsTest : public lumo::testing::PlatformTest {
 protected:
  // The names mix capitals and small letters on purpose, so a mapped path shows whether its
  // spelling came from the disk or from the request. The D: tree is made here to give the tests a
  // second drive.
  void SetUp() override {
    PlatformTest::SetUp();
    fs::create_directories(root() / "drive_c/Program Files/Lumo");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test looks for it.
    std::ofstream(root() / "drive_c/Program Files/Lumo/Model.DDD") << "x";
    fs::create_directories(root() / "drive_d/Data");
  }
};

struct MapCase {
  const char16_t* windows;
  const char* host;  // relative to the root; nullptr when the path must be refused
};

// Spelled as a human would see the path in a failure message.
std::ostream& operator<<(std::ostream& os, const MapCase& c) { return os << ToUtf8(c.windows); }

class MapTable : public RootPathsTest, public ::testing::WithParamInterface<MapCase> {};

// A null host means the path must be refused. Otherwise the comparison is exact, so a result in
// the wrong case fails even though Windows would take it for the same file.
TEST_P(MapTable, MapsIntoTheRoot) {
  const MapCase& c = GetParam();
  std::optional<fs::path> host = MapWindowsPath(c.windows);
  if (c.host == nullptr) {
    EXPECT_FALSE(host.has_value()) << host.value_or("");
  } else {
    ASSERT_TRUE(host.has_value());
    // The expected part is relative because the root is known only while the test runs.
    EXPECT_EQ(*host, root() / c.host);
  }
}

// Parts that exist take the spelling on disk; from the first missing one on, the requested
// spelling stays, as in "New File.txt". Dots are resolved on the text: in C:\a\.\b\..\.. neither a
// nor b has to exist. A trailing dot is dropped. Refused are paths that climb above the top of a
// drive, network and device paths, a colon or '?' inside a name, a drive that is not a letter, and
// the empty path.
INSTANTIATE_TEST_SUITE_P(
    Paths, MapTable,
    ::testing::Values(
        MapCase{u"C:\\Program Files\\Lumo\\Model.DDD", "drive_c/Program Files/Lumo/Model.DDD"},
        MapCase{u"c:\\PROGRAM FILES\\lumo\\model.ddd", "drive_c/Program Files/Lumo/Model.DDD"},
        MapCase{u"C:/program files/LUMO/MODEL.ddd", "drive_c/Program Files/Lumo/Model.DDD"},
        MapCase{u"\\\\?\\C:\\Program Files\\Lumo\\model.ddd", "drive_c/Program Files/Lumo/Model.DDD"},
        MapCase{u"C:\\program files\\lumo\\New File.txt", "drive_c/Program Files/Lumo/New File.txt"},
        MapCase{u"C:\\missing\\Deeper\\x", "drive_c/missing/Deeper/x"},
        MapCase{u"C:\\windows\\SYSTEM32\\spool\\DRIVERS\\W32X86\\3",
                "drive_c/WINDOWS/system32/spool/drivers/w32x86/3"},
        MapCase{u"C:\\windows\\temp", "drive_c/WINDOWS/Temp"},
        MapCase{u"d:\\data\\f.bin", "drive_d/Data/f.bin"},
        MapCase{u"C:\\", "drive_c"},
        MapCase{u"C:\\a\\.\\b\\..\\..\\Program Files", "drive_c/Program Files"},
        MapCase{u"C:\\Program Files\\Lumo\\..\\..\\WINDOWS", "drive_c/WINDOWS"},
        MapCase{u"C:\\\\Program Files\\\\Lumo", "drive_c/Program Files/Lumo"},
        MapCase{u"C:\\Program Files\\Lumo\\Model.DDD.", "drive_c/Program Files/Lumo/Model.DDD"},
        MapCase{u"Program Files", "drive_c/Program Files"},  // relative to C:\ at start
        MapCase{u"\\Program Files", "drive_c/Program Files"},
        MapCase{u"C:\\..", nullptr},
        MapCase{u"C:\\a\\..\\..\\etc\\passwd", nullptr},
        MapCase{u"..\\..\\etc", nullptr},
        MapCase{u"\\\\?\\C:\\..\\x", nullptr},
        MapCase{u"\\\\server\\share\\x", nullptr},
        MapCase{u"\\\\.\\PhysicalDrive0", nullptr},
        MapCase{u"C:\\a\\b:stream", nullptr},
        MapCase{u"C:\\a?b", nullptr},
        MapCase{u"1:\\x", nullptr},
        MapCase{u"", nullptr}));

TEST_F(RootPathsTest, RootAloneStaysInside) {
  // The first ".." cancels Program Files and the next one would leave the drive. The path is
  // refused as a whole and not cut back to C:\.
  std::optional<fs::path> host = MapWindowsPath(u"C:\\Program Files\\..\\..\\..\\..");
  EXPECT_FALSE(host.has_value());
  EXPECT_TRUE(fs::exists(root())) << "a refused path must not touch the host";
}

TEST_F(RootPathsTest, ExactSpellingWinsOverAnotherCase) {
  // Both folders can exist side by side only where the host's file system tells case apart.
  fs::create_directories(root() / "drive_c/dup");
  fs::create_directories(root() / "drive_c/DUP");
  EXPECT_EQ(*MapWindowsPath(u"C:\\DUP"), root() / "drive_c/DUP");
  EXPECT_EQ(*MapWindowsPath(u"C:\\dup"), root() / "drive_c/dup");
  // Neither spelling is exact, so the order decides: capitals sort before small letters, which
  // puts "DUP" ahead of "dup". A fixed order keeps the answer independent of how the host lists
  // the directory.
  EXPECT_EQ(*MapWindowsPath(u"C:\\Dup"), root() / "drive_c/DUP");  // first in sorted order
}

TEST_F(RootPathsTest, NonAsciiNamesMatchCaseInsensitively) {
  // The capitals are on disk and the requests use small letters. If folding covered ASCII alone,
  // the names would count as missing and come back in the requested spelling.
  fs::create_directories(root() / "drive_c" / ToUtf8(u"\u00C9T\u00C9"));
  fs::create_directories(root() / "drive_c" / ToUtf8(u"\u041F\u0420\u0418\u041D\u0422\u0415\u0420"));
  EXPECT_EQ(*MapWindowsPath(u"C:\\\u00e9t\u00e9"), root() / "drive_c" / ToUtf8(u"\u00C9T\u00C9"));
  EXPECT_EQ(*MapWindowsPath(u"C:\\\u043f\u0440\u0438\u043d\u0442\u0435\u0440"),
            root() / "drive_c" / ToUtf8(u"\u041F\u0420\u0418\u041D\u0422\u0415\u0420"));
}

TEST_F(RootPathsTest, RelativePathsFollowTheCurrentDirectory) {
  ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\program files\\lumo"));
  WCHAR buffer[MAX_PATH];
  // "C:\Program Files\Lumo" has 3 + 13 + 1 + 4 = 21 characters; the terminator is not counted.
  ASSERT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 21u);
  // Set in small letters but reported as spelled on disk, with a capital drive letter.
  EXPECT_EQ(std::u16string(buffer), u"C:\\Program Files\\Lumo");
  EXPECT_EQ(*MapWindowsPath(u"model.ddd"), root() / "drive_c/Program Files/Lumo/Model.DDD");
  EXPECT_EQ(*MapWindowsPath(u"..\\x"), root() / "drive_c/Program Files/x");
  // A drive letter without a backslash is relative to the current directory of that drive, so this
  // names the same file as the bare name above.
  EXPECT_EQ(*MapWindowsPath(u"C:model.ddd"), root() / "drive_c/Program Files/Lumo/Model.DDD");
  EXPECT_EQ(*MapWindowsPath(u"D:data"), root() / "drive_d/Data");  // another drive: its top
  EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\no such folder"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // The reset puts the current directory back to C:\, whose 3 characters are what the next call
  // returns.
  LumoResetPlatform();
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 3u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\");
}

TEST_F(RootPathsTest, HostPathsTurnBackIntoWindowsPaths) {
  EXPECT_EQ(ToWindowsPath(root() / "drive_c/Program Files/Lumo"), u"C:\\Program Files\\Lumo");
  EXPECT_EQ(ToWindowsPath(root() / "drive_c"), u"C:\\");
  EXPECT_EQ(ToWindowsPath(root() / "drive_d/Data/"), u"D:\\Data");
  // Inside the root but on none of its drive folders, so there is no Windows path for it.
  EXPECT_EQ(ToWindowsPath(root() / "registry.db"), u"");
  EXPECT_EQ(ToWindowsPath("/etc/passwd"), u"");
  // The text begins with the root's drive_c, yet the dots lead out of the root. They have to be
  // resolved before the comparison, or this would pass as a path on C:.
  EXPECT_EQ(ToWindowsPath(root() / "drive_c/../../x"), u"");
}

TEST_F(RootPathsTest, StandardDirectoriesExistOnceTheRootIsUsed) {
  // Mapping a path is the first use of the root in this test. The SetUp() of this fixture adds
  // just the Lumo folder and D:\Data, so the folders checked next have to come from the platform.
  ASSERT_TRUE(MapWindowsPath(u"C:\\").has_value());
  EXPECT_TRUE(fs::is_directory(root() / "drive_c/WINDOWS/system32/spool/drivers/w32x86/3"));
  EXPECT_TRUE(fs::is_directory(root() / "drive_c/WINDOWS/Temp"));
}

// The pointer has the argument order of GetWindowsDirectoryW, buffer first and then size, so a
// query with another order needs an adapter.
struct DirCase {
  UINT (*query)(LPWSTR, UINT);
  const char16_t* expected;
};

class DirectoryTable : public RootPathsTest, public ::testing::WithParamInterface<DirCase> {};

TEST_P(DirectoryTable, AnswersAndReportsTheSizeNeeded) {
  const DirCase& c = GetParam();
  const std::u16string expected = c.expected;
  WCHAR small[4] = {u'?', u'?', u'?', u'?'};
  // The two kinds of result differ by one: for "C:\WINDOWS" a short buffer gets 11, with the
  // terminator, and a large enough one gets 10, without it. That is how a caller can tell whether
  // the text fitted.
  EXPECT_EQ(c.query(small, 4), expected.size() + 1) << "a short buffer gets the size with terminator";
  EXPECT_EQ(c.query(nullptr, 0), expected.size() + 1);
  WCHAR buffer[MAX_PATH];
  ASSERT_EQ(c.query(buffer, MAX_PATH), expected.size());
  EXPECT_EQ(std::u16string(buffer), expected);
  // The reported name has to be usable, so it is mapped back and must be a directory on the host.
  EXPECT_TRUE(fs::is_directory(*MapWindowsPath(buffer)));
}

// GetTempPathW takes its arguments the other way round, size before buffer; this turns them to fit
// DirCase.
UINT TempPath(LPWSTR buffer, UINT size) { return GetTempPathW(size, buffer); }

// The temporary path ends in a backslash and the other two do not; callers append a file name
// directly to it.
INSTANTIATE_TEST_SUITE_P(Directories, DirectoryTable,
                         ::testing::Values(DirCase{GetWindowsDirectoryW, u"C:\\WINDOWS"},
                                           DirCase{GetSystemDirectoryW, u"C:\\WINDOWS\\system32"},
                                           DirCase{TempPath, u"C:\\WINDOWS\\Temp\\"}));

TEST_F(RootPathsTest, TempPathIsRecreatedOnDemand) {
  // Removing a folder that is not there is no error, so this works whether or not the platform has
  // already made it.
  fs::remove_all(root() / "drive_c/WINDOWS/Temp");
  WCHAR buffer[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, buffer), 0u);
  EXPECT_TRUE(fs::is_directory(root() / "drive_c/WINDOWS/Temp"));
}

struct FoldCaseCase {
  char16_t lower;
  char16_t upper;
};

class FoldCaseTable : public RootPathsTest, public ::testing::WithParamInterface<FoldCaseCase> {};

// The letter beside the tested one changes case the opposite way, so both characters must be
// folded for the name to be found.
TEST_P(FoldCaseTable, LowerCaseFindsAnUpperCaseName) {
  const std::u16string upper = std::u16string(u"x") + GetParam().upper;
  const std::u16string lower = std::u16string(u"X") + GetParam().lower;
  fs::create_directories(root() / "drive_c" / ToUtf8(upper));
  // An unmatched name would be treated as new and come back in the requested spelling, so a
  // missing pair shows as a different path and not as a refusal.
  EXPECT_EQ(MapWindowsPath(u"C:\\" + lower), root() / "drive_c" / ToUtf8(upper));
}

// The pairs differ in how far apart their letters are. U+00FF has its capital at U+0178, outside
// Latin-1; U+0101 follows an even capital but U+013A an odd one; and the final sigma U+03C2 shares
// the capital U+03A3 with the ordinary sigma. One fixed distance or a test for odd and even would
// miss some of them.
INSTANTIATE_TEST_SUITE_P(Letters, FoldCaseTable,
                         ::testing::Values(FoldCaseCase{u'a', u'A'}, FoldCaseCase{u'z', u'Z'},
                                           FoldCaseCase{u'\u00e9', u'\u00c9'}, FoldCaseCase{u'\u00fe', u'\u00de'},
                                           FoldCaseCase{u'\u00ff', u'\u0178'}, FoldCaseCase{u'\u0101', u'\u0100'},
                                           FoldCaseCase{u'\u013a', u'\u0139'}, FoldCaseCase{u'\u017e', u'\u017d'},
                                           FoldCaseCase{u'\u0151', u'\u0150'}, FoldCaseCase{u'\u03b1', u'\u0391'},
                                           FoldCaseCase{u'\u03c2', u'\u03a3'}, FoldCaseCase{u'\u03ac', u'\u0386'},
                                           FoldCaseCase{u'\u03ce', u'\u038f'}, FoldCaseCase{u'\u0430', u'\u0410'},
                                           FoldCaseCase{u'\u0451', u'\u0401'}, FoldCaseCase{u'\u0463', u'\u0462'},
                                           FoldCaseCase{u'\u0561', u'\u0531'}, FoldCaseCase{u'\u1e01', u'\u1e00'},
                                           FoldCaseCase{u'\uff41', u'\uff21'}));

class CaselessTable : public RootPathsTest, public ::testing::WithParamInterface<std::pair<char16_t, char16_t>> {};

// The first name exists on disk and the second is asked for. It must come back as a new name in
// its own spelling, not as the existing one.
TEST_P(CaselessTable, DistinctCharactersStayDistinct) {
  const std::u16string a = std::u16string(u"n") + GetParam().first;
  const std::u16string b = std::u16string(u"n") + GetParam().second;
  fs::create_directories(root() / "drive_c" / ToUtf8(a));
  EXPECT_EQ(MapWindowsPath(u"C:\\" + b), root() / "drive_c" / ToUtf8(b));
}

// The division and multiplication signs lie 0x20 apart, the same distance as the Latin-1 letter
// pairs around them, so folding by range alone would wrongly join them.
INSTANTIATE_TEST_SUITE_P(Characters, CaselessTable,
                         ::testing::Values(std::pair{u'\u00df', u'S'}, std::pair{u'\u00f7', u'\u00d7'},
                                           std::pair{u'\u0138', u'K'}, std::pair{u'\u3042', u'\u3082'},
                                           std::pair{u'1', u'!'}, std::pair{u'_', u'-'}));

}  // namespace
