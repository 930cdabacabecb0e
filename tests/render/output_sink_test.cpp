// The output sink: batching for WritePrinter, the sticky write error, the temporary files and the
// renderer's two questions.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sink/output_sink.h"
#include "render_fixture.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"
#include "win32/user.h"

namespace lumo::render {
namespace {

using testing::BarePdevTest;

constexpr UINT kBoxStyle = MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND;

// Distinct bytes, so that a piece in the wrong place shows.
std::vector<BYTE> Pattern(std::size_t length, BYTE seed) {
  std::vector<BYTE> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<BYTE>(seed + i * 7 + i / 251);
  return bytes;
}

// Bytes the spooler has taken for the current job so far.
std::uintmax_t BytesAtSpooler() {
  char path[4096] = {};
  if (LumoSpoolerJobOutputPath(LumoSpoolerLastJobId(), path, sizeof path) == 0) return 0;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

struct Box {
  std::u16string caption;
  std::u16string text;
  UINT style = 0;
  int answer = 0;
};

Box RecordedBox(int index) {
  WCHAR caption[64] = {};
  WCHAR text[1024] = {};
  Box box;
  EXPECT_TRUE(LumoGetMessageBox(index, caption, 64, text, 1024, &box.style, &box.answer));
  box.caption = caption;
  box.text = text;
  return box;
}

// ---- Batching ----

struct AppendCase {
  const char* name;
  DWORD held;            // bytes already in the buffer
  DWORD appended;
  std::uintmax_t sent;   // bytes at the spooler after the append
  DWORD stays;           // bytes left in the buffer
};

class SpoolBufferAppendTest : public BarePdevTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(SpoolBufferAppendTest, SendsWhatDoesNotFitAndKeepsTheRest) {
  const AppendCase& c = GetParam();
  const auto held = Pattern(c.held, 1);
  const auto appended = Pattern(c.appended, 99);
  ASSERT_EQ(SpoolBufferAppend(pdev, held.data(), c.held), 1);
  ASSERT_EQ(BytesAtSpooler(), 0u);
  ASSERT_EQ(SpoolBufferAppend(pdev, appended.data(), c.appended), 1);
  EXPECT_EQ(BytesAtSpooler(), c.sent);
  EXPECT_EQ(pdev->spoolBuffer.count, c.stays);
  EXPECT_EQ(pdev->spoolBuffer.writePointer, pdev->spoolBuffer.storage + c.stays);

  std::vector<BYTE> expected = held;
  expected.insert(expected.end(), appended.begin(), appended.end());
  EXPECT_EQ(Finish(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpoolBufferAppendTest,
    ::testing::Values(AppendCase{"ExactlyTheFreeSpaceStays", 100, 3996, 0, 4096},
                      AppendCase{"OneByteMoreFlushesFirst", 4000, 97, 4000, 97},
                      AppendCase{"LargeRestBypassesTheBuffer", 100, 3997, 4097, 0},
                      AppendCase{"TenThousandAfterAHundred", 100, 10000, 10100, 0},
                      AppendCase{"FiveThousandIntoAFullBuffer", 4096, 5000, 8192, 904},
                      AppendCase{"RestOfExactly1024Stays", 0, 4096 + 1024, 4096, 1024},
                      AppendCase{"RestOf1025IsSent", 0, 4096 + 1025, 4096 + 1025, 0},
                      AppendCase{"NothingIntoAFullBuffer", 4096, 0, 0, 4096}),
    [](const ::testing::TestParamInfo<AppendCase>& info) { return std::string(info.param.name); });

// The pieces themselves: failing the Nth WritePrinter call shows where each call ended.
struct PieceCase {
  DWORD held;
  DWORD appended;
  int callsBeforeFailure;
  std::uintmax_t sent;
  int result;
};

class SpoolBufferPiecesTest : public BarePdevTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(SpoolBufferPiecesTest, EachCallCarriesOnePiece) {
  const PieceCase& c = GetParam();
  const auto held = Pattern(c.held, 3);
  const auto appended = Pattern(c.appended, 5);
  ASSERT_EQ(SpoolBufferAppend(pdev, held.data(), c.held), 1);
  LumoSpoolerFailWriteAfter(c.callsBeforeFailure);
  EXPECT_EQ(SpoolBufferAppend(pdev, appended.data(), c.appended), c.result);
  LumoSpoolerFailWriteAfter(-1);
  EXPECT_EQ(BytesAtSpooler(), c.sent);
  EXPECT_EQ(PdevWriteFailed(pdev), c.result == 0);
}

// 100 + 10,000: calls of 100, 4,096, 4,096 and 1,808 bytes. 5,000 into a full buffer: 4,096 and
// 4,096, with 904 bytes kept.
INSTANTIATE_TEST_SUITE_P(Cases, SpoolBufferPiecesTest,
                         ::testing::Values(PieceCase{100, 10000, 0, 0, 0}, PieceCase{100, 10000, 1, 100, 0},
                                           PieceCase{100, 10000, 2, 4196, 0}, PieceCase{100, 10000, 3, 8292, 0},
                                           PieceCase{100, 10000, 4, 10100, 1}, PieceCase{4096, 5000, 0, 0, 0},
                                           PieceCase{4096, 5000, 1, 4096, 0}, PieceCase{4096, 5000, 2, 8192, 1}));

using SpoolBufferTest = BarePdevTest;

TEST_F(SpoolBufferTest, InitEmptiesTheBuffer) {
  const auto bytes = Pattern(10, 0);
  ASSERT_EQ(SpoolBufferAppend(pdev, bytes.data(), 10), 1);
  SpoolBufferInit(pdev);
  EXPECT_EQ(pdev->spoolBuffer.capacity, 4096u);
  EXPECT_EQ(pdev->spoolBuffer.count, 0u);
  EXPECT_EQ(pdev->spoolBuffer.writePointer, pdev->spoolBuffer.storage);
  EXPECT_TRUE(Finish().empty());
}

TEST_F(SpoolBufferTest, FlushOfNothingWritesNothing) {
  EXPECT_EQ(SpoolBufferFlush(pdev), 1);
  EXPECT_EQ(BytesAtSpooler(), 0u);
}

TEST_F(SpoolBufferTest, SpoolWriteAnswersTheLengthAndKeepsOrder) {
  std::vector<BYTE> expected;
  for (DWORD length : {1u, 4095u, 2u, 3000u, 9000u, 17u}) {
    const auto bytes = Pattern(length, static_cast<BYTE>(length));
    EXPECT_EQ(SpoolWrite(pdev, bytes.data(), length), static_cast<LONG>(length));
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  EXPECT_EQ(Finish(), expected);
}

// ---- The sticky write error ----

enum class SpoolerFault { kShortWrite, kFailedWrite };

class StickyWriteErrorTest : public BarePdevTest, public ::testing::WithParamInterface<SpoolerFault> {};

TEST_P(StickyWriteErrorTest, LaterWritesFailWithoutReachingTheSpooler) {
  if (GetParam() == SpoolerFault::kShortWrite) {
    LumoSpoolerShortWrite(10);
  } else {
    LumoSpoolerFailWriteAfter(0);
  }
  const auto big = Pattern(5000, 1);
  EXPECT_EQ(SpoolWrite(pdev, big.data(), 5000), -1);
  EXPECT_TRUE(PdevWriteFailed(pdev));
  const std::uintmax_t sent = BytesAtSpooler();
  EXPECT_EQ(sent, GetParam() == SpoolerFault::kShortWrite ? 10u : 0u);

  // The spooler works again, but the job has lost bytes: nothing more goes out.
  LumoSpoolerShortWrite(0);
  LumoSpoolerFailWriteAfter(-1);
  EXPECT_EQ(SpoolWrite(pdev, "abc", 3), -1);
  EXPECT_EQ(SpoolWrite(pdev, big.data(), 5000), -1);
  EXPECT_EQ(SpoolBufferAppend(pdev, "abc", 3), 0);
  EXPECT_EQ(SpoolBufferFlush(pdev), 1);
  EXPECT_EQ(pdev->spoolBuffer.count, 0u);
  EXPECT_EQ(Finish().size(), sent);
}

INSTANTIATE_TEST_SUITE_P(Faults, StickyWriteErrorTest,
                         ::testing::Values(SpoolerFault::kShortWrite, SpoolerFault::kFailedWrite));

TEST_F(SpoolBufferTest, FailedFlushEmptiesTheBufferAndSticks) {
  ASSERT_EQ(SpoolWrite(pdev, "held", 4), 4);
  LumoSpoolerFailWriteAfter(0);
  EXPECT_EQ(SpoolBufferFlush(pdev), 0);
  EXPECT_TRUE(PdevWriteFailed(pdev));
  EXPECT_EQ(pdev->spoolBuffer.count, 0u);
  EXPECT_EQ(pdev->spoolBuffer.writePointer, pdev->spoolBuffer.storage);
}

TEST_F(SpoolBufferTest, MarkAndTestTheWriteError) {
  EXPECT_FALSE(PdevWriteFailed(pdev));
  MarkPdevWriteFailed(pdev);
  EXPECT_TRUE(PdevWriteFailed(pdev));
  EXPECT_NE(pdev->flags & kWriteFailed, 0u);
}

// ---- Temporary files ----

using SpoolFileTest = BarePdevTest;

TEST_F(SpoolFileTest, TempNameIsUniqueInTheTempFolder) {
  WCHAR first[MAX_PATH] = {};
  WCHAR second[MAX_PATH] = {};
  ASSERT_TRUE(SpoolTempName(first));
  ASSERT_TRUE(SpoolTempName(second));
  const std::u16string a(first), b(second);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind(u"C:\\WINDOWS\\Temp\\~TK", 0), 0u) << std::string(a.begin(), a.end());
  EXPECT_EQ(a.substr(a.size() - 4), u".TMP");
  DeleteFileW(first);
  DeleteFileW(second);
}

TEST_F(SpoolFileTest, WriteReadAndDelete) {
  SpoolFile* file = SpoolFileCreate();
  ASSERT_NE(file, nullptr);
  const std::u16string name(file->name);
  EXPECT_NE(GetFileAttributesW(file->name), INVALID_FILE_ATTRIBUTES);

  const auto bytes = Pattern(3000, 7);
  EXPECT_EQ(SpoolFileWrite(file, 0, bytes.data(), 3000), 3000);
  EXPECT_EQ(SpoolFileWrite(file, 3000, "tail", 4), 4);
  EXPECT_EQ(SpoolFileWrite(file, 10, "XY", 2), 2);  // in place
  std::vector<BYTE> back(3004);
  ASSERT_EQ(SpoolFileRead(file, 0, back.data(), 3004), 3004);
  auto expected = bytes;
  expected.insert(expected.end(), {'t', 'a', 'i', 'l'});
  expected[10] = 'X';
  expected[11] = 'Y';
  EXPECT_EQ(back, expected);
  BYTE piece[4] = {};
  EXPECT_EQ(SpoolFileRead(file, 3002, piece, 4), 2);  // the end of the file

  SpoolFileDelete(file);
  EXPECT_EQ(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SpoolFileTest, NoRecordWhenMemoryIsRefused) {
  const LONG blocks = LumoLiveGlobalBlocks();
  LumoFailAllocAfter(0, FALSE);
  EXPECT_EQ(SpoolFileCreate(), nullptr);
  LumoFailAllocAfter(-1, FALSE);
  EXPECT_EQ(LumoLiveGlobalBlocks(), blocks);
}

// Every folder a temp name can be made in is unusable: the Windows folder (and with it the temp
// and system folders) is a plain file, and the current folder has been removed.
class NoTempFolderTest : public BarePdevTest {
 protected:
  void SetUp() override {
    BarePdevTest::SetUp();
    windows_ = HostOf(u"C:\\WINDOWS");
    std::filesystem::rename(windows_, windows_.string() + ".moved");
    std::filesystem::create_directories(HostOf(u"C:\\gone"));
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\gone"));
    std::filesystem::remove(HostOf(u"C:\\gone"));
    WriteHostFile(windows_, "not a folder");
    blocks_ = LumoLiveGlobalBlocks();
  }
  void TearDown() override {
    std::filesystem::remove(windows_);
    std::filesystem::rename(windows_.string() + ".moved", windows_);
    BarePdevTest::TearDown();
  }
  static std::filesystem::path HostOf(const std::u16string& path) {
    char host[4096] = {};
    const DWORD length = LumoHostPath(path.c_str(), host, sizeof host);
    return std::filesystem::path(std::string(host, length));
  }
  static void WriteHostFile(const std::filesystem::path& path, const std::string& text) {
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(text.data(), 1, text.size(), out);
    fclose(out);
  }

  std::filesystem::path windows_;
  LONG blocks_ = 0;
};

TEST_F(NoTempFolderTest, NoNameAndNoFileInsteadOfASharedName) {
  WCHAR name[MAX_PATH] = {u'x'};
  EXPECT_FALSE(SpoolTempName(name));
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(SpoolFileCreate(), nullptr);
  EXPECT_EQ(LumoLiveGlobalBlocks(), blocks_);
  EXPECT_EQ(GetFileAttributesW(u"C:\\tkvrnw.tmp"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(NoTempFolderTest, JobSpoolCannotBeginAndTheJobFails) {
  Set(265, 15);  // reversed output: the driver must spool
  EXPECT_EQ(SpoolBeginJob(pdev), 0);
  EXPECT_EQ(pdev->jobSpool.spoolFile, nullptr);
  EXPECT_EQ(pdev->jobSpool.marks, nullptr);
  EXPECT_EQ(pdev->jobSpool.reverse, 0u);
  EXPECT_TRUE(PdevWriteFailed(pdev));
  EXPECT_EQ(SpoolWrite(pdev, "x", 1), -1);
  EXPECT_EQ(GetFileAttributesW(u"C:\\tkvrnw.tmp"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(NoTempFolderTest, PageCaptureCannotOpen) {
  EXPECT_EQ(SegmentOpen(pdev), 0);
  EXPECT_EQ(XlSegmentOpen(pdev), -1);
  EXPECT_EQ(pdev->segments.segmentFile, nullptr);
  EXPECT_EQ(pdev->segments.index, nullptr);
}

// ---- The retry question of a failing temp file ----

struct RetryCase {
  const char* name;
  BOOL stickyFault;        // every write fails, or only the next one
  std::vector<int> answers;
  LONG result;
  int boxes;
};

class RetryWriteTest : public BarePdevTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryWriteTest, AsksUntilTheWriteWorksOrTheUserCancels) {
  const RetryCase& c = GetParam();
  SpoolFile* file = SpoolFileCreate();
  ASSERT_NE(file, nullptr);
  LumoSetMessageBoxAnswers(c.answers.data(), static_cast<int>(c.answers.size()));
  LumoFailWriteFileAfter(0, c.stickyFault);
  EXPECT_EQ(SpoolFileWrite(file, 0, "spooled", 7), c.result);
  LumoFailWriteFileAfter(-1, FALSE);
  ASSERT_EQ(LumoMessageBoxCount(), c.boxes);
  for (int i = 0; i < c.boxes; ++i) {
    const Box box = RecordedBox(i);
    EXPECT_EQ(box.caption, u"Warning");
    EXPECT_EQ(box.style, kBoxStyle);
    EXPECT_EQ(box.answer, c.answers[i]);
    EXPECT_EQ(box.text,
              u"Failed to write printing operation file.\nC:Disk drive may not have enough space. \n Press [OK] to "
              u"retry.\n Press [Cancel] to abort.");
  }
  if (c.result > 0) {
    char back[7] = {};
    EXPECT_EQ(SpoolFileRead(file, 0, back, 7), 7);
    EXPECT_EQ(std::string(back, 7), "spooled");
  }
  SpoolFileDelete(file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetryWriteTest,
    ::testing::Values(RetryCase{"OkThenCancel", TRUE, {IDOK, IDCANCEL}, -1, 2},
                      RetryCase{"OkAndTheRetryWorks", FALSE, {IDOK}, 7, 1},
                      RetryCase{"CancelAtOnce", FALSE, {IDCANCEL}, -1, 1}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

TEST_F(RetryWriteTest, AnUnansweredBoxDoesNotHoldTheJobForever) {
  SpoolFile* file = SpoolFileCreate();
  ASSERT_NE(file, nullptr);
  LumoFailWriteFileAfter(0, TRUE);  // no answers: each box takes its default button, OK
  EXPECT_EQ(SpoolFileWrite(file, 0, "x", 1), -1);
  LumoFailWriteFileAfter(-1, FALSE);
  EXPECT_GT(LumoMessageBoxCount(), 1);
  SpoolFileDelete(file);
}

// ---- The profile question ----

constexpr char16_t kProfileHead[] = u"Do not use specified ICC Profile.\n";
constexpr char16_t kProfileTail[] = u"Continue printing without color correction ?";

class ProfileQuestionTest : public BarePdevTest {};

TEST_F(ProfileQuestionTest, TheWholeQuestionReachesTheUser) {
  const int answers[] = {IDCANCEL};
  LumoSetMessageBoxAnswers(answers, 1);
  EXPECT_EQ(AskContinueWithoutProfile(u"C:\\colour\\office.icc"), IDCANCEL);
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  const Box box = RecordedBox(0);
  EXPECT_EQ(box.text, std::u16string(kProfileHead) + u"C:\\colour\\office.icc" + kProfileTail);
  EXPECT_EQ(box.caption, u"Warning");
  EXPECT_EQ(box.style, kBoxStyle);
}

TEST_F(ProfileQuestionTest, OkIsAnswered) {
  const int answers[] = {IDOK};
  LumoSetMessageBoxAnswers(answers, 1);
  EXPECT_EQ(AskContinueWithoutProfile(u"a.icc"), IDOK);
}

TEST_F(ProfileQuestionTest, ALongNameIsShortenedInTheMiddle) {
  std::u16string name = u"C:\\";
  while (name.size() < 400) name += u"very long folder name\\";
  name += u"final-profile.icc";
  EXPECT_EQ(AskContinueWithoutProfile(name.c_str()), IDOK);  // the default button
  const Box box = RecordedBox(0);
  EXPECT_EQ(box.text.size(), 255u);  // the room is used
  EXPECT_EQ(box.text.rfind(kProfileHead, 0), 0u);
  ASSERT_GE(box.text.size(), std::size(kProfileTail) - 1);
  EXPECT_EQ(box.text.substr(box.text.size() - (std::size(kProfileTail) - 1)), kProfileTail);
  const std::u16string shown = box.text.substr(std::size(kProfileHead) - 1, box.text.size() - (std::size(kProfileHead) - 1) -
                                                                                 (std::size(kProfileTail) - 1));
  const std::size_t dots = shown.find(u"...");
  ASSERT_NE(dots, std::u16string::npos);
  EXPECT_EQ(name.rfind(shown.substr(0, dots), 0), 0u);  // the start of the name
  const std::u16string end = shown.substr(dots + 3);
  EXPECT_EQ(name.substr(name.size() - end.size()), end);  // and its end, with the file name
  EXPECT_NE(end.find(u"final-profile.icc"), std::u16string::npos);
}

TEST_F(ProfileQuestionTest, NoNameStillAsks) {
  EXPECT_EQ(AskContinueWithoutProfile(nullptr), IDOK);
  EXPECT_EQ(RecordedBox(0).text, std::u16string(kProfileHead) + kProfileTail);
}

TEST_F(ProfileQuestionTest, RenderModuleDefaultsToTheProgram) {
  EXPECT_EQ(RenderModule(), GetModuleHandleW(nullptr));
  const HMODULE other = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x1000));
  SetRenderModule(other);
  EXPECT_EQ(RenderModule(), other);
  SetRenderModule(nullptr);
  EXPECT_EQ(RenderModule(), GetModuleHandleW(nullptr));
}

TEST_F(ProfileQuestionTest, TextsComeFromTheDriversOwnTable) {
  WCHAR directory[MAX_PATH] = {};
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                         &needed));
  const std::u16string driver = std::u16string(directory) + u"\\LUMORND.DLL";
  HMODULE module = LoadLibraryW(driver.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  SetRenderModule(module);
  EXPECT_EQ(AskRetryWrite(u"D:"), IDOK);
  SetRenderModule(nullptr);
  FreeLibrary(module);
  EXPECT_EQ(RecordedBox(0).caption, u"Warning");
  EXPECT_EQ(RecordedBox(0).text.rfind(u"Failed to write printing operation file.\nD:Disk drive", 0), 0u);
}

}  // namespace
}  // namespace lumo::render
