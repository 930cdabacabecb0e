// Files over the machine root: creation and share modes, reading and writing, the file
// pointer, operations by name, write fault injection, mappings and temporary file names.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

namespace fs = std::filesystem;

// Lets later openers read, write and delete. The delete bit counts on its own: a second open of a
// delete-on-close file is refused with read and write sharing alone and accepted with this value.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Calls under test go through the Win32 functions, while Put and Contents reach the same file
// through host streams, so a mistake in WriteFile cannot be hidden by a matching one in ReadFile.
// The path translation in Host still comes from the platform through LumoHostPath. Checks that
// should not depend on it build the host path from root() and "drive_c" instead.
class KernelFilesTest : public lumo::testing::PlatformTest {
 protected:
  // The host file a Windows path names, read and written directly so that checks do not
  // go through the code under test.
  fs::path Host(const std::u16string& windows) {
    char buffer[4096];
    DWORD n = LumoHostPath(windows.c_str(), buffer, sizeof buffer);
    EXPECT_GT(n, 0u);
    // A length of 0, or one that does not fit the buffer, gives an empty path, so the string is
    // not built from bytes beyond the buffer.
    return fs::path(std::string(buffer, n < sizeof buffer ? n : 0));
  }
  // A file that cannot be opened gives an empty string, just as an empty file does. Tests that
  // must tell the two apart ask fs::exists.
  std::string Contents(const std::u16string& windows) {
    std::ifstream in(Host(windows), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::u16string& windows, const std::string& data) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the next Win32 call looks at the file. It replaces old contents but does not create missing
    // folders.
    std::ofstream(Host(windows), std::ios::binary) << data;
  }
  // Attributes and flags share one parameter of CreateFileW, so flags takes
  // FILE_ATTRIBUTE_READONLY as well as FILE_FLAG_DELETE_ON_CLOSE.
  static HANDLE Open(const char16_t* name, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
    return CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
  }
  // Read it straight after the call being checked, since a later API call may replace the value.
  static DWORD Error() { return GetLastError(); }
};

// One row of the disposition table. An existing file starts as the three bytes "old", so a
// sizeAfter of 3 means it was left alone and 0 means it was emptied or newly made.
struct CreationCase {
  DWORD disposition;
  bool existsBefore;
  bool opens;
  DWORD error;       // last error after the call
  long sizeAfter;    // -1: the file must not exist
};

// GoogleTest prints a parameter with this operator. Without it a failing row would show up as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const CreationCase& c) {
  return os << "disposition " << c.disposition << (c.existsBefore ? " on an existing file" : " on a missing file");
}

// The parameter sits on a subclass so that plain TEST_F tests can use the same helpers without
// having one.
class CreationTable : public KernelFilesTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(CreationTable, FollowsTheCreationDisposition) {
  const CreationCase& c = GetParam();
  if (c.existsBefore) Put(u"C:\\file.dat", "old");
  // The odd value shows that a successful open writes the last error too: a row expecting
  // ERROR_SUCCESS fails if 12345 is still there.
  SetLastError(12345);
  HANDLE h = Open(u"C:\\file.dat", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
  // Success is judged by the handle and not by the error, because OPEN_ALWAYS and CREATE_ALWAYS on
  // an existing file succeed and still report ERROR_ALREADY_EXISTS.
  EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
  EXPECT_EQ(Error(), c.error);
  if (h != INVALID_HANDLE_VALUE) {
    EXPECT_TRUE(CloseHandle(h));
  }
  std::error_code ec;
  const fs::path host = root() / "drive_c/file.dat";
  if (c.sizeAfter < 0) {
    EXPECT_FALSE(fs::exists(host));
  } else {
    // With ec, file_size does not throw on a missing file but returns its maximum value, which
    // becomes -1 as a long. That matches no expected size here, so the row fails as an ordinary
    // check.
    EXPECT_EQ(static_cast<long>(fs::file_size(host, ec)), c.sizeAfter);
  }
}

// The last two rows use 0 and 6, just outside the five dispositions. The parameter has to be
// refused before the file is touched: the missing file is not created and the existing one keeps
// its 3 bytes.
INSTANTIATE_TEST_SUITE_P(
    Dispositions, CreationTable,
    ::testing::Values(CreationCase{CREATE_NEW, false, true, ERROR_SUCCESS, 0},
                      CreationCase{CREATE_NEW, true, false, ERROR_FILE_EXISTS, 3},
                      CreationCase{CREATE_ALWAYS, false, true, ERROR_SUCCESS, 0},
                      CreationCase{CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 0},
                      CreationCase{OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, -1},
                      CreationCase{OPEN_EXISTING, true, true, ERROR_SUCCESS, 3},
                      CreationCase{OPEN_ALWAYS, false, true, ERROR_SUCCESS, 0},
                      CreationCase{OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 3},
                      CreationCase{TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, -1},
                      CreationCase{TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, 0},
                      CreationCase{0, false, false, ERROR_INVALID_PARAMETER, -1},
                      CreationCase{6, true, false, ERROR_INVALID_PARAMETER, 3}));

// Two opens are compatible only if each side's share mode permits the other side's access, so a
// row carries both pairs.
struct ShareCase {
  DWORD firstAccess;
  DWORD firstShare;
  DWORD secondAccess;
  DWORD secondShare;
  bool secondOpens;
};

class ShareTable : public KernelFilesTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ShareTable, HonoursShareModesOfOpenHandles) {
  const ShareCase& c = GetParam();
  Put(u"C:\\shared.dat", "data");
  HANDLE first = Open(u"C:\\shared.dat", c.firstAccess, c.firstShare, OPEN_EXISTING);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  // The capitals make the share check find the same file under another spelling. Keyed on the text
  // of the name, it would miss the conflict.
  HANDLE second = Open(u"C:\\SHARED.DAT", c.secondAccess, c.secondShare, OPEN_EXISTING);
  EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
  if (second == INVALID_HANDLE_VALUE) {
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  } else {
    CloseHandle(second);
  }
  EXPECT_TRUE(CloseHandle(first));
  // Repeating the second request once the first handle is gone shows that a refused row failed
  // because of the conflict and not because the request itself was bad.
  HANDLE after = Open(u"C:\\shared.dat", c.secondAccess, c.secondShare, OPEN_EXISTING);
  EXPECT_NE(after, INVALID_HANDLE_VALUE) << "closing the first handle ends the conflict";
  CloseHandle(after);
}

constexpr DWORD R = GENERIC_READ;
constexpr DWORD W = GENERIC_WRITE;
constexpr DWORD SR = FILE_SHARE_READ;
constexpr DWORD SW = FILE_SHARE_WRITE;
// Row three is refused from the newcomer's side: the first handle writes, and the second shares
// reading only. Row four adds SW and passes. The DELETE row needs a delete share that the first
// handle does not give. In the last two rows one side asks for no data access, with 0 or
// FILE_READ_ATTRIBUTES, and so does not conflict even where a share mode is 0.
INSTANTIATE_TEST_SUITE_P(Modes, ShareTable,
                         ::testing::Values(ShareCase{R, SR, R, SR, true}, ShareCase{R, SR, W, SR, false},
                                           ShareCase{W, SR, R, SR, false}, ShareCase{W, SR, R, SR | SW, true},
                                           ShareCase{R | W, 0, R, kShareAll, false},
                                           ShareCase{R | W, kShareAll, R | W, kShareAll, true},
                                           ShareCase{R, SR | SW, W, SR | SW, true}, ShareCase{R, 0, R, SR, false},
                                           ShareCase{R, SR, DELETE, kShareAll, false},
                                           ShareCase{0, 0, R | W, kShareAll, true},
                                           ShareCase{R | W, 0, FILE_READ_ATTRIBUTES, 0, true}));

TEST_F(KernelFilesTest, TruncatingAFileOthersWriteProtectIsRefused) {
  Put(u"C:\\log.txt", "keep");
  HANDLE reader = Open(u"C:\\log.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Reading is what the first handle shares, and the new open shares everything, so the refusal
  // comes from the truncation in CREATE_ALWAYS, which counts as writing. The share check must also
  // run before the file is emptied, or "keep" would be lost although the call failed.
  EXPECT_EQ(Open(u"C:\\log.txt", GENERIC_READ, kShareAll, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(Contents(u"C:\\log.txt"), "keep");
  CloseHandle(reader);
}

TEST_F(KernelFilesTest, PathsOutsideTheRootCreateNothing) {
  const fs::path outside = root().parent_path() / (root().filename().string() + "-escape.txt");
  for (const char16_t* name : {u"C:\\..\\..\\escape.txt", u"\\\\?\\C:\\..\\escape.txt", u"..\\..\\..\\escape.txt"}) {
    // Cleared on each pass so that the error left by one name cannot satisfy the check for the
    // next.
    SetLastError(0);
    EXPECT_EQ(Open(name, GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(root() / "escape.txt"));
  EXPECT_FALSE(fs::exists(root().parent_path() / "escape.txt"));
  // The remaining opens stay inside the root and fail for other reasons, each with its own error:
  // a missing folder, a character not allowed in names, and a folder opened as a file.
  EXPECT_EQ(Open(u"C:\\no such dir\\f.txt", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(Open(u"C:\\a<b.txt", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(Open(u"C:\\WINDOWS", GENERIC_READ, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "a directory is not a file";
}

TEST_F(KernelFilesTest, NamesMatchExistingFilesCaseInsensitively) {
  Put(u"C:\\WINDOWS\\Data.Bin", "x");
  HANDLE h = Open(u"c:\\windows\\DATA.BIN", GENERIC_READ, kShareAll, OPEN_EXISTING);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // CREATE_NEW has to see the existing file through the different case. Otherwise a case-sensitive
  // host would end up with two files for one Windows name.
  EXPECT_EQ(Open(u"C:\\Windows\\data.bin", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  // An ordinary host file reports the archive attribute and nothing else.
  EXPECT_EQ(GetFileAttributesW(u"C:\\WINDOWS\\DATA.BIN"), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(KernelFilesTest, AnsiNamesUseTheCodePage) {
  HANDLE h = CreateFileA("C:\\caf\xE9.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(fs::exists(root() / "drive_c" / "caf\xC3\xA9.txt")) << "1252 0xE9 is U+00E9, UTF-8 C3 A9 on the host";
  // In code page 1252, 0xC9 is the capital of 0xE9, so matching without regard to case must also
  // work for letters outside ASCII.
  EXPECT_NE(GetFileAttributesA("C:\\CAF\xC9.TXT"), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(MoveFileA("C:\\caf\xE9.txt", "C:\\tea.txt"));
  EXPECT_TRUE(DeleteFileA("C:\\TEA.txt"));
  EXPECT_FALSE(fs::exists(root() / "drive_c/tea.txt"));
}

TEST_F(KernelFilesTest, ReadsWritesAndMovesThePointer) {
  HANDLE h = Open(u"C:\\rw.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
  char buffer[16] = {};
  // Reading three bytes from position 2 leaves the pointer at 5, so the step of 1 from
  // FILE_CURRENT below gives 6.
  ASSERT_TRUE(ReadFile(h, buffer, 3, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "234");
  EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_CURRENT), 6u);
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_END), 9u);
  // The pointer is at 9 of 10 bytes. A request for 16 succeeds with the single byte left, so
  // callers have to use n and not the size they asked for.
  ASSERT_TRUE(ReadFile(h, buffer, 16, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "9");
  ASSERT_TRUE(ReadFile(h, buffer, 16, &n, nullptr));
  EXPECT_EQ(n, 0u) << "end of file is success with no bytes";
  // The end is at 10, so this would put the pointer at -1.
  EXPECT_EQ(SetFilePointer(h, -11, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  // The file is cut at the current pointer, which is why the seek to 4 comes first. Bytes "0123"
  // remain.
  ASSERT_TRUE(SetEndOfFile(h));
  // Starting at 99 shows that GetFileSize writes the high part even when it is 0.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(h, &high), 4u);
  EXPECT_EQ(high, 0u);
  EXPECT_TRUE(FlushFileBuffers(h));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(Contents(u"C:\\rw.bin"), "0123");
}

TEST_F(KernelFilesTest, FilePointerAndSizeCarryTheHighPart) {
  HANDLE h = Open(u"C:\\big.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // When a high part is passed, both halves form one signed 64-bit distance, and the variable
  // receives the high half of the new position.
  LONG high = 1;
  EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);  // 4 GiB + 16, a sparse file
  EXPECT_EQ(high, 1);
  // Moving the pointer past the end does not change the size. This call is what extends the file,
  // with no data written.
  ASSERT_TRUE(SetEndOfFile(h));
  DWORD sizeHigh = 0;
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 16u);
  EXPECT_EQ(sizeHigh, 1u);
  // The high half must be -1 for the pair to mean -32. The start is 0x1_00000010, and taking away
  // 0x20 leaves 0x0_FFFFFFF0. With high still at 1 the distance would be a large step forward.
  high = -1;
  EXPECT_EQ(SetFilePointer(h, -32, &high, FILE_CURRENT), 0xFFFFFFF0u);  // back 32 bytes: 0x0_FFFFFFF0
  EXPECT_EQ(high, 0);
  EXPECT_EQ(Error(), static_cast<DWORD>(NO_ERROR)) << "a position of the failure value's size is told apart";
  // The end, 0x1_00000010, does not fit in 32 bits, and without a high part there is nowhere to
  // return the rest.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER) << "beyond 4 GiB without a high part";
  CloseHandle(h);
}

TEST_F(KernelFilesTest, HandlesOnlyDoWhatTheyWereOpenedFor) {
  Put(u"C:\\a.txt", "abc");
  HANDLE reader = Open(u"C:\\a.txt", GENERIC_READ, kShareAll, OPEN_EXISTING);
  // The preset 7 shows that a refused write resets the count to 0 and does not leave the old value
  // behind.
  DWORD n = 7;
  EXPECT_FALSE(WriteFile(reader, "x", 1, &n, nullptr));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(n, 0u);
  // Changing the length counts as writing, so a read-only handle may not do it.
  EXPECT_FALSE(SetEndOfFile(reader));
  HANDLE writer = Open(u"C:\\a.txt", GENERIC_WRITE, kShareAll, OPEN_EXISTING);
  char c;
  EXPECT_FALSE(ReadFile(writer, &c, 1, &n, nullptr));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(reader);
  CloseHandle(writer);
  EXPECT_EQ(Contents(u"C:\\a.txt"), "abc");
}

TEST_F(KernelFilesTest, InvalidHandlesFailEverywhere) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Null, the invalid marker, a made-up number and a live handle of another kind. The event shows
  // that being a known handle is not enough: the object must also be a file.
  for (HANDLE h : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(0x1234567), event}) {
    DWORD n = 0;
    char c;
    SetLastError(0);
    EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(WriteFile(h, &c, 1, &n, nullptr));
    EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    // INVALID_HANDLE_VALUE is a legal argument here, meaning memory without a file, but with a
    // size of 0 there is nothing to map, so it fails like the others.
    EXPECT_EQ(CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  }
  // The failed file calls must leave the event itself usable and open.
  EXPECT_TRUE(CloseHandle(event));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(event)) << "a handle closes once";
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(KernelFilesTest, WriteFailureInjectionCountsWrites) {
  // The number counts writes that still succeed, so the second one fails. Opening the file
  // afterwards does not use up the count.
  LumoFailWriteFileAfter(1, FALSE);
  HANDLE h = Open(u"C:\\out.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "one", 3, &n, nullptr));
  n = 99;
  EXPECT_FALSE(WriteFile(h, "two", 3, &n, nullptr));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(WriteFile(h, "six", 3, &n, nullptr)) << "only the Nth write fails unless sticky";
  CloseHandle(h);
  // The failed write stores nothing and leaves the pointer at 3, so "six" follows "one" without a
  // gap.
  EXPECT_EQ(Contents(u"C:\\out.bin"), "onesix");
}

TEST_F(KernelFilesTest, StickyWriteFailureFailsEveryLaterWrite) {
  HANDLE h = Open(u"C:\\out.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
  // With 0 the very next write fails, and TRUE keeps the failure going until it is cleared.
  LumoFailWriteFileAfter(0, TRUE);
  DWORD n = 0;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  // The reset clears the failure but leaves the open handle working. The refused writes did not
  // move the pointer, so "y" lands at the start.
  LumoResetPlatform();
  EXPECT_TRUE(WriteFile(h, "y", 1, &n, nullptr));
  CloseHandle(h);
  EXPECT_EQ(Contents(u"C:\\out.bin"), "y");
}

TEST_F(KernelFilesTest, ShortWriteReportsTheBytesWritten) {
  // The value is an upper limit for each write and not a one-time event: 8 bytes are cut to 3,
  // while 2 bytes pass whole. A short write still returns TRUE, so a caller notices it only by
  // comparing n with the size asked for.
  LumoShortWriteFile(3);
  HANDLE h = Open(u"C:\\out.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "abcdefgh", 8, &n, nullptr));
  EXPECT_EQ(n, 3u);
  EXPECT_TRUE(WriteFile(h, "XY", 2, &n, nullptr));
  EXPECT_EQ(n, 2u);
  // A limit this large no longer shortens the write of 5 bytes.
  LumoShortWriteFile(0xFFFFFFFFu);
  EXPECT_TRUE(WriteFile(h, "12345", 5, &n, nullptr));
  EXPECT_EQ(n, 5u);
  CloseHandle(h);
  // The pointer moves by the bytes written and not by those asked for, so "abc", "XY" and "12345"
  // join up.
  EXPECT_EQ(Contents(u"C:\\out.bin"), "abcXY12345");
}

TEST_F(KernelFilesTest, DeleteOnCloseWaitsForTheLastHandle) {
  HANDLE first = Open(u"C:\\temp.bin", GENERIC_WRITE, kShareAll, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(u"C:\\temp.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
            INVALID_HANDLE_VALUE)
      << "a file to be deleted on close must be shared for deletion";
  HANDLE second = Open(u"C:\\temp.bin", GENERIC_READ, kShareAll, OPEN_EXISTING);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  // This handle carried the delete flag, yet closing it does not remove the file while the second
  // one is open.
  CloseHandle(first);
  EXPECT_TRUE(fs::exists(root() / "drive_c/temp.bin"));
  CloseHandle(second);
  EXPECT_FALSE(fs::exists(root() / "drive_c/temp.bin"));
}

TEST_F(KernelFilesTest, DeleteRespectsShareModesAndReadOnly) {
  Put(u"C:\\d.txt", "x");
  HANDLE h = Open(u"C:\\d.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // The open reader shares reading only, and deleting by name must respect that just as a second
  // open does.
  EXPECT_FALSE(DeleteFileW(u"C:\\d.txt"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(h);
  h = Open(u"C:\\d.txt", GENERIC_READ, kShareAll, OPEN_EXISTING);
  // With deletion shared, the call succeeds although h is still open. The test looks for the name
  // again after h is closed.
  EXPECT_TRUE(DeleteFileW(u"C:\\D.TXT"));
  CloseHandle(h);
  EXPECT_FALSE(DeleteFileW(u"C:\\d.txt"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A missing file, a missing folder and a folder given as the file are told apart by their
  // errors.
  EXPECT_FALSE(DeleteFileW(u"C:\\nowhere\\d.txt"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(DeleteFileW(u"C:\\WINDOWS"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  // Asking for write access together with the read-only attribute is accepted when the file is
  // created. The attribute then blocks later opens for writing, and deletion.
  h = Open(u"C:\\ro.txt", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesW(u"C:\\ro.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Open(u"C:\\ro.txt", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(u"C:\\ro.txt"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(KernelFilesTest, MoveRefusesAnExistingTargetUnlessToldToReplace) {
  Put(u"C:\\a.txt", "A");
  Put(u"C:\\b.txt", "B");
  // The target differs from b.txt in case alone, so it counts as existing.
  EXPECT_FALSE(MoveFileW(u"C:\\a.txt", u"C:\\B.TXT"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExW(u"C:\\a.txt", u"C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Contents(u"C:\\b.txt"), "A");
  EXPECT_FALSE(fs::exists(root() / "drive_c/a.txt"));
  EXPECT_TRUE(MoveFileW(u"C:\\b.txt", u"C:\\WINDOWS\\Temp\\c.txt"));
  EXPECT_EQ(Contents(u"C:\\WINDOWS\\Temp\\c.txt"), "A");
  EXPECT_FALSE(MoveFileW(u"C:\\missing.txt", u"C:\\x.txt"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The target of a move is held inside the root like any opened name. The source must survive the
  // refusal, as the next move uses it.
  EXPECT_FALSE(MoveFileW(u"C:\\WINDOWS\\Temp\\c.txt", u"C:\\..\\..\\c.txt"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The new name matches the source itself when case is ignored. The check for an existing target
  // has to recognise the same file, or this would fail as a collision.
  EXPECT_TRUE(MoveFileW(u"C:\\WINDOWS\\Temp\\c.txt", u"C:\\WINDOWS\\Temp\\C.TXT"));
  EXPECT_TRUE(fs::exists(root() / "drive_c/WINDOWS/Temp/C.TXT")) << "a rename may change only the case";
}

TEST_F(KernelFilesTest, CopyHonoursFailIfExists) {
  Put(u"C:\\src.txt", "source");
  Put(u"C:\\dst.txt", "old");
  EXPECT_FALSE(CopyFileW(u"C:\\src.txt", u"C:\\DST.txt", TRUE));
  // A copy reports ERROR_FILE_EXISTS for a taken target, whereas a move reports
  // ERROR_ALREADY_EXISTS. Callers that test the code need the right one.
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(Contents(u"C:\\dst.txt"), "old");
  EXPECT_TRUE(CopyFileW(u"C:\\SRC.TXT", u"C:\\dst.txt", FALSE));
  EXPECT_EQ(Contents(u"C:\\dst.txt"), "source");
  EXPECT_TRUE(CopyFileW(u"C:\\src.txt", u"C:\\new.txt", TRUE));
  EXPECT_EQ(Contents(u"C:\\new.txt"), "source");
  EXPECT_FALSE(CopyFileW(u"C:\\none.txt", u"C:\\x.txt", FALSE));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(KernelFilesTest, AttributesAndDirectories) {
  EXPECT_EQ(GetFileAttributesW(u"C:\\WINDOWS\\system32"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(u"C:\\missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The error depends on which part is missing: the last name gives ERROR_FILE_NOT_FOUND, a folder
  // before it ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(GetFileAttributesW(u"C:\\missing\\deeper"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(CreateDirectoryW(u"C:\\Lumo", nullptr));
  EXPECT_TRUE(fs::is_directory(root() / "drive_c/Lumo"));
  EXPECT_FALSE(CreateDirectoryW(u"c:\\LUMO", nullptr));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Only the last folder of a path is created, so the missing parent makes this fail.
  EXPECT_FALSE(CreateDirectoryW(u"C:\\a\\b", nullptr));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // One file inside is enough to stop the removal, and the folder can go once that file is
  // deleted.
  Put(u"C:\\Lumo\\f", "x");
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\lumo"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(DeleteFileW(u"C:\\lumo\\F"));
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\lumo"));
}

TEST_F(KernelFilesTest, MappingAnEmptyFileFails) {
  HANDLE h = Open(u"C:\\empty.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  // A mapping size of 0 means the size of the file, which is also 0 here. This fails under both
  // protections with an error of its own.
  for (DWORD protect : {PAGE_READONLY, PAGE_READWRITE}) {
    SetLastError(0);
    EXPECT_EQ(CreateFileMappingW(h, nullptr, protect, 0, 0, nullptr), nullptr);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_INVALID));
  }
  CloseHandle(h);
}

TEST_F(KernelFilesTest, ViewsShowTheFileAndOutliveTheirHandles) {
  Put(u"C:\\model.ddd", "HEADER-and-body");
  HANDLE file = Open(u"C:\\model.ddd", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  // Zero sizes take the whole file for the mapping and the whole mapping for the view.
  const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  // Both handles are closed before the view is read, so the view alone must keep the contents
  // reachable.
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(file));
  // The length is given because a view of a file has no terminating zero to stop at.
  EXPECT_EQ(std::string(view, 15), "HEADER-and-body");
  EXPECT_TRUE(UnmapViewOfFile(view));
  SetLastError(0);
  // The address no longer belongs to a view, so the second call must report this and not unmap
  // again.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
}

TEST_F(KernelFilesTest, MappingRulesOfAccessAndAlignment) {
  // Two units of 64 KiB, so that offset 0x10000 is an aligned start with data behind it.
  Put(u"C:\\m.bin", std::string(0x20000, 'm'));
  HANDLE reader = Open(u"C:\\m.bin", GENERIC_READ, kShareAll, OPEN_EXISTING);
  // A mapping cannot give more access than the file handle it is made from, and a view cannot give
  // more than its mapping.
  EXPECT_EQ(CreateFileMappingW(reader, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE ro = CreateFileMappingW(reader, nullptr, PAGE_READONLY, 0, 0, nullptr);
  EXPECT_EQ(MapViewOfFile(ro, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Offsets must be multiples of 64 KiB, and 100 is not.
  EXPECT_EQ(MapViewOfFile(ro, FILE_MAP_READ, 0, 100, 0), nullptr);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT));
  const auto* second = static_cast<const char*>(MapViewOfFile(ro, FILE_MAP_READ, 0, 0x10000, 16));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second[15], 'm');
  // 0x10000 + 0x10001 is 0x20001, one byte past the end of the mapping.
  EXPECT_EQ(MapViewOfFile(ro, FILE_MAP_READ, 0, 0x10000, 0x10001), nullptr) << "a view ends inside the mapping";
  EXPECT_TRUE(UnmapViewOfFile(second + 8)) << "any address inside a view names it";
  CloseHandle(ro);
  CloseHandle(reader);
}

TEST_F(KernelFilesTest, WritableViewsReachTheFile) {
  Put(u"C:\\w.bin", "abcdef");
  HANDLE file = Open(u"C:\\w.bin", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  // The file has 6 bytes and the mapping asks for 8, so bytes 6 and 7 are new and start as zero.
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 8, nullptr);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(GetFileSize(file, nullptr), 8u) << "a larger writable mapping grows the file";
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  view[0] = 'Z';
  view[7] = '!';
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  CloseHandle(file);
  // The explicit length of 8 keeps the zero at index 6 and the "!" behind it. Built from the
  // literal alone, the string would end at that zero.
  EXPECT_EQ(Contents(u"C:\\w.bin"), std::string("Zbcdef\0!", 8));
}

TEST_F(KernelFilesTest, PagingFileMappingsShareTheirMemory) {
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_NE(mapping, nullptr);
  auto* a = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  // One view takes its size from the mapping and the other names it in full. Both must cover the
  // same bytes, so what is written through a is seen through b.
  auto* b = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 4096));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  a[100] = 42;
  EXPECT_EQ(b[100], 42);
  EXPECT_EQ(b[0], 0);
  UnmapViewOfFile(a);
  UnmapViewOfFile(b);
  CloseHandle(mapping);
  // Without a file there is nothing to take a size from, so 0 is refused here although it is
  // accepted for a file with contents.
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
}

class TempFilesTest : public KernelFilesTest {
 protected:
  std::u16string TempDir() {
    WCHAR buffer[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, buffer);
    // GetTempPathW returns the length without the terminator, so the string holds the path alone.
    return std::u16string(buffer, n);
  }
};

TEST_F(TempFilesTest, NamesFollowPrefixHexAndTmp) {
  // Fixing the first number makes the names predictable; otherwise they could not be compared as
  // text.
  LumoSetTempFileStart(0x1A);
  WCHAR name[MAX_PATH];
  // The prefix is cut to three characters and the number is written in capital hex without
  // padding: "lumo" and 0x1A give lum1A.TMP.
  EXPECT_EQ(GetTempFileNameW(TempDir().c_str(), u"lumo", 0, name), 0x1Au);
  EXPECT_EQ(std::u16string(name), u"C:\\WINDOWS\\Temp\\lum1A.TMP");
  EXPECT_TRUE(fs::exists(root() / "drive_c/WINDOWS/Temp/lum1A.TMP")) << "a number of 0 creates the file";
  Put(u"C:\\WINDOWS\\Temp\\lum1B.TMP", "taken");
  // The next number would be 0x1B, but that file exists, so it is passed over and left unchanged.
  // The folder is given without a closing backslash to show that the separator is added.
  EXPECT_EQ(GetTempFileNameW(u"C:\\WINDOWS\\Temp", u"lumo", 0, name), 0x1Cu);
  EXPECT_EQ(std::u16string(name), u"C:\\WINDOWS\\Temp\\lum1C.TMP");
  EXPECT_EQ(Contents(u"C:\\WINDOWS\\Temp\\lum1B.TMP"), "taken");
}

TEST_F(TempFilesTest, AGivenNumberOnlyFormsTheName) {
  WCHAR name[MAX_PATH];
  // A number other than 0 is used as given, with no search for a free name and no file created.
  EXPECT_EQ(GetTempFileNameW(TempDir().c_str(), u"x", 0xBEEF, name), 0xBEEFu);
  EXPECT_EQ(std::u16string(name), u"C:\\WINDOWS\\Temp\\xBEEF.TMP");
  EXPECT_FALSE(fs::exists(root() / "drive_c/WINDOWS/Temp/xBEEF.TMP"));
  // 0x12345 keeps its low half, 0x2345, in both the result and the name. A null prefix adds no
  // characters.
  EXPECT_EQ(GetTempFileNameW(u"C:\\", nullptr, 0x12345, name), 0x2345u) << "only the low 16 bits count";
  EXPECT_EQ(std::u16string(name), u"C:\\2345.TMP");
}

TEST_F(TempFilesTest, NumbersFromTheClockAreUniqueAndCreated) {
  WCHAR name[MAX_PATH];
  std::set<std::u16string> names;
  // The files are left in place, so each call has to find a number that is not yet taken.
  for (int i = 0; i < 20; ++i) {
    UINT unique = GetTempFileNameW(TempDir().c_str(), u"job", 0, name);
    ASSERT_NE(unique, 0u);
    EXPECT_TRUE(names.insert(name).second);
    EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(TempFilesTest, MissingFolderOrLongPathFails) {
  WCHAR name[MAX_PATH];
  EXPECT_EQ(GetTempFileNameW(u"C:\\no such folder", u"abc", 0, name), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_DIRECTORY));
  // The folder has 253 characters, so a separator, "abc", a number and ".TMP" would pass MAX_PATH.
  // It does not exist either, yet the error is about length, so that check comes first.
  const std::u16string longDir = u"C:\\" + std::u16string(250, u'd');
  EXPECT_EQ(GetTempFileNameW(longDir.c_str(), u"abc", 0, name), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}

TEST_F(KernelFilesTest, ClosingEveryHandleLeavesNoneOpen) {
  // Counts are compared with this start value, so handles that are already open do not disturb the
  // test.
  const LONG before = LumoOpenKernelHandles();
  Put(u"C:\\h.bin", "abc");
  HANDLE file = Open(u"C:\\h.bin", GENERIC_READ, kShareAll, OPEN_EXISTING);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  // The file and its mapping count as one handle each.
  EXPECT_EQ(LumoOpenKernelHandles(), before + 2);
  CloseHandle(mapping);
  CloseHandle(file);
  EXPECT_EQ(LumoOpenKernelHandles(), before);
}

}  // namespace
