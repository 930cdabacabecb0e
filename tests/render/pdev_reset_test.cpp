// DrvResetPDEV: the job state passing from the old device to the new one, the ownership of the
// paper nodes, and a reset that cannot make its copies.
#include <string>

#include <gtest/gtest.h>

#include "enabled_pdev_fixture.h"
#include "lumo/core/model_db.h"
#include "sink/output_sink.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace lumo::render::testing {
namespace {

DHPDEV D(RenderPdev* pdev) { return reinterpret_cast<DHPDEV>(pdev); }

template <typename T>
T* HeapArray(RenderPdev* pdev, DWORD count, BYTE fill) {
  auto* block = static_cast<T*>(HeapAlloc(pdev->heap, 0, count * sizeof(T)));
  EXPECT_NE(block, nullptr);
  std::memset(block, fill, count * sizeof(T));
  return block;
}

class PdevResetTest : public EnabledPdevTest {
 protected:
  // An old device in the middle of a job: a document started, pages printed, a job spool and a
  // capture file with their arrays, layout records, a banner paper with its own node.
  RenderPdev* JobDevice(const DEVMODEW* devmode = nullptr) {
    RenderPdev* pdev = Enable(devmode);
    EXPECT_NE(pdev, nullptr);
    if (pdev == nullptr) return nullptr;
    pdev->flags |= kStartDocSeen | kSessionOpen | kPageOpen;
    pdev->pagesStarted = 3;
    pdev->physicalPage = 2;
    pdev->jobOrientation = 2;
    const std::u16string name = u"Quarterly report";
    pdev->documentName = static_cast<WCHAR*>(HeapAlloc(pdev->heap, 0, (name.size() + 1) * sizeof(WCHAR)));
    std::memcpy(pdev->documentName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    pdev->jobId = 41;
    pdev->jobStartTime = 1234;
    pdev->pageColorMet = 1;
    pdev->pageColorState = 2;
    pdev->escapeState.privateMode = 7;
    pdev->xlState.colorSpace = 9;
    pdev->clipCache.state = kXlClipRectangle;
    pdev->clipCache.rectangle[0] = 0xC11F;
    pdev->layoutRecords = HeapArray<PageLayoutRecord>(pdev, 4, 0x11);
    pdev->layoutCapacity = 4;
    pdev->layoutPageCount = 3;
    pdev->jobSpool.spoolFile = SpoolFileCreate();
    pdev->jobSpool.spoolOffset = 500;
    pdev->jobSpool.marks = HeapArray<SpoolMark>(pdev, 8, 0x22);
    pdev->jobSpool.markCapacity = 8;
    pdev->jobSpool.markCount = 3;
    pdev->jobSpool.reverse = 1;
    pdev->segments.segmentFile = SpoolFileCreate();
    pdev->segments.index = HeapArray<SpoolMark>(pdev, 6, 0x33);
    pdev->segments.indexCapacity = 6;
    pdev->segments.currentSegment = 2;
    pdev->monitorJob = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x4D4F4E));
    GiveBannerPaper(pdev, u"Legal");
    return pdev;
  }

  void GiveBannerPaper(RenderPdev* pdev, const char16_t* paper) {
    core::ModelDbNode* node = nullptr;
    ASSERT_EQ(PaperFindByName(pdev, paper, &node), 0);
    ASSERT_EQ(PaperFillRecord(node, &pdev->bannerPaper), 0);
  }
};

TEST_F(PdevResetTest, CarriesTheJobToTheNewDevice) {
  RenderPdev* old = JobDevice();
  DEVMODEW a4 = PublicDevmode(DM_PAPERSIZE);
  a4.dmPaperSize = DMPAPER_A4;
  RenderPdev* fresh = Enable(&a4);
  ASSERT_NE(old, nullptr);
  ASSERT_NE(fresh, nullptr);
  GiveBannerPaper(fresh, u"A5");
  ASSERT_EQ(SetPdevSettingWord(old, 263, 2), 0) << "N-up: not the custom-sheet case";
  SpoolFile* spoolFile = old->jobSpool.spoolFile;
  SpoolFile* segmentFile = old->segments.segmentFile;
  core::ModelDbNode* oldOutputNode = old->outputPaper.paperNode;
  core::ModelDbNode* oldBannerNode = old->bannerPaper.paperNode;
  const std::u16string spoolName = spoolFile->name;

  ASSERT_TRUE(DrvResetPDEV(D(old), D(fresh)));

  EXPECT_EQ(fresh->pagesStarted, 3);
  EXPECT_EQ(fresh->jobOrientation, 2);
  EXPECT_EQ(fresh->flags, static_cast<DWORD>(kResetCarried | kStartDocSeen | kSessionOpen));
  ASSERT_NE(fresh->documentName, nullptr);
  EXPECT_NE(fresh->documentName, old->documentName);
  EXPECT_EQ(std::u16string(fresh->documentName), u"Quarterly report");
  EXPECT_EQ(fresh->jobId, 41u);
  EXPECT_EQ(LastResetJobId(), 41u);
  EXPECT_EQ(fresh->jobStartTime, 1234u);
  EXPECT_EQ(fresh->pageColorMet, 1u);
  EXPECT_EQ(fresh->pageColorState, 2);
  EXPECT_EQ(fresh->escapeState.privateMode, 7u);
  EXPECT_EQ(fresh->xlState.colorSpace, 9);
  EXPECT_EQ(fresh->clipCache.rectangle[0], 0) << "the clip cache stays the new device's";
  ASSERT_NE(fresh->layoutRecords, nullptr);
  EXPECT_NE(fresh->layoutRecords, old->layoutRecords);
  EXPECT_EQ(fresh->layoutCapacity, 4u);
  EXPECT_EQ(fresh->layoutPageCount, 3u);
  EXPECT_EQ(fresh->layoutRecords[3].colorClass, 0x11111111u);
  // The spool state and its arrays live on in the new device; the old one holds nothing.
  EXPECT_EQ(fresh->jobSpool.spoolFile, spoolFile);
  EXPECT_EQ(fresh->jobSpool.spoolOffset, 500u);
  EXPECT_EQ(fresh->jobSpool.markCount, 3u);
  EXPECT_EQ(fresh->jobSpool.reverse, 1u);
  ASSERT_NE(fresh->jobSpool.marks, nullptr);
  EXPECT_EQ(fresh->jobSpool.marks[7].offset, 0x22222222u);
  EXPECT_EQ(fresh->segments.segmentFile, segmentFile);
  EXPECT_EQ(fresh->segments.index[5].second, 0x33333333u);
  EXPECT_EQ(fresh->segments.currentSegment, 2u);
  EXPECT_EQ(old->jobSpool.spoolFile, nullptr);
  EXPECT_EQ(old->jobSpool.marks, nullptr);
  EXPECT_EQ(old->segments.segmentFile, nullptr);
  EXPECT_EQ(old->segments.index, nullptr);
  EXPECT_EQ(fresh->monitorJob, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x4D4F4E)));
  EXPECT_EQ(old->monitorJob, nullptr);
  // Letter output before, A4 now: another paper, so the old output paper and its counter go on.
  EXPECT_EQ(fresh->outputPaper.paperNode, oldOutputNode);
  EXPECT_EQ(old->outputPaper.paperNode, nullptr);
  EXPECT_EQ(std::u16string(fresh->outputPaper.name), u"Letter");
  EXPECT_EQ(fresh->physicalPage, 2);
  // The banner paper passes over; the new device's own banner node was freed.
  EXPECT_EQ(fresh->bannerPaper.paperNode, oldBannerNode);
  EXPECT_EQ(std::u16string(fresh->bannerPaper.name), u"Legal");
  EXPECT_EQ(old->bannerPaper.paperNode, nullptr);
  // The paper the application asked for stays; the rest of the job's DEVMODE is the old one.
  EXPECT_EQ(fresh->Devmode()->dmPaperSize, DMPAPER_A4);

  // Ending the old device leaves the job's files alone; ending the new one removes them.
  Disable(old);
  EXPECT_NE(GetFileAttributesW(spoolName.c_str()), INVALID_FILE_ATTRIBUTES);
  Disable(fresh);
  EXPECT_EQ(GetFileAttributesW(spoolName.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The new device's own output and banner paper nodes give way to the old device's: the reset
// frees them, so that once both devices are gone no block of either is left.
TEST_F(PdevResetTest, FreesTheNewDevicesOwnPaperNodes) {
  Disable(Enable());  // whatever a first device leaves for the process is not counted
  const LONG before = LumoLiveGlobalBlocks();
  RenderPdev* old = JobDevice();
  DEVMODEW a4 = PublicDevmode(DM_PAPERSIZE);
  a4.dmPaperSize = DMPAPER_A4;
  RenderPdev* fresh = Enable(&a4);
  ASSERT_NE(old, nullptr);
  ASSERT_NE(fresh, nullptr);
  GiveBannerPaper(fresh, u"A5");
  ASSERT_EQ(SetPdevSettingWord(old, 263, 2), 0) << "N-up: the output paper passes over";
  ASSERT_NE(fresh->outputPaper.paperNode, nullptr);
  ASSERT_NE(fresh->bannerPaper.paperNode, nullptr);
  ASSERT_TRUE(DrvResetPDEV(D(old), D(fresh)));
  Disable(old);
  Disable(fresh);
  EXPECT_EQ(LumoLiveGlobalBlocks(), before);
}

TEST_F(PdevResetTest, SamePaperAndSourceKeepsTheNewOutputPaper) {
  RenderPdev* old = JobDevice();
  RenderPdev* fresh = Enable();
  ASSERT_NE(old, nullptr);
  ASSERT_NE(fresh, nullptr);
  core::ModelDbNode* freshOutput = fresh->outputPaper.paperNode;
  core::ModelDbNode* oldOutput = old->outputPaper.paperNode;
  ASSERT_TRUE(DrvResetPDEV(D(old), D(fresh)));
  EXPECT_EQ(fresh->outputPaper.paperNode, freshOutput);
  EXPECT_EQ(old->outputPaper.paperNode, oldOutput);
  EXPECT_EQ(fresh->physicalPage, 2);
}

struct CustomSheetCase {
  const char* label;
  WORD freshSource;     // setting 264 of the new device
  WORD carriedSource;   // setting 264 of the carried DEVMODE
};

class PdevResetCustomSheetTest : public PdevResetTest, public ::testing::WithParamInterface<CustomSheetCase> {};

// A job on the custom output size without N-up in layout 0: the new device keeps its own output
// paper and counter; when the sources differ it keeps its own paper source too.
TEST_P(PdevResetCustomSheetTest, NewDeviceKeepsItsOutputPaper) {
  const CustomSheetCase& c = GetParam();
  RenderPdev* old = JobDevice();
  DEVMODEW a4 = PublicDevmode(DM_PAPERSIZE);
  a4.dmPaperSize = DMPAPER_A4;
  RenderPdev* fresh = Enable(&a4);
  ASSERT_NE(old, nullptr);
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(SetPdevSettingWord(old, 261, 267), 0);
  ASSERT_EQ(SetPdevSettingWord(old, 263, 0), 0);
  ASSERT_EQ(SetPdevSettingWord(old, 341, 0), 0);
  ASSERT_EQ(SetPdevSettingWord(old, 264, 7), 0);
  old->Devmode()->dmDefaultSource = 7;
  ASSERT_EQ(SetPdevSettingWord(fresh, 264, c.freshSource), 0);
  fresh->Devmode()->dmDefaultSource = 2;
  core::ModelDbNode* freshOutput = fresh->outputPaper.paperNode;
  core::ModelDbNode* oldOutput = old->outputPaper.paperNode;
  ASSERT_TRUE(DrvResetPDEV(D(old), D(fresh)));
  EXPECT_EQ(fresh->outputPaper.paperNode, freshOutput) << c.label;
  EXPECT_EQ(old->outputPaper.paperNode, oldOutput) << c.label;
  EXPECT_EQ(fresh->physicalPage, 1) << c.label;
  EXPECT_EQ(Setting(fresh, 264), c.carriedSource) << c.label;
  EXPECT_EQ(fresh->Devmode()->dmDefaultSource, 2) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PdevResetCustomSheetTest,
    ::testing::Values(
        // Source 1 is neither 258 nor the new dmDefaultSource (2): counted the same, so the
        // carried DEVMODE keeps the job's source.
        CustomSheetCase{"same source", 1, 7},
        // Source 258 and different dmDefaultSources: the new device's source wins.
        CustomSheetCase{"other source", 258, 258}));

TEST_F(PdevResetTest, AWriteFailureOfTheOldDeviceFailsTheContinuedJob) {
  RenderPdev* old = JobDevice();
  RenderPdev* fresh = Enable();
  ASSERT_NE(old, nullptr);
  ASSERT_NE(fresh, nullptr);
  MarkPdevWriteFailed(old);
  ASSERT_TRUE(DrvResetPDEV(D(old), D(fresh)));
  // Bytes of the job were lost: the device that ends the job must not report it printed.
  EXPECT_TRUE(PdevWriteFailed(fresh));
}

TEST_F(PdevResetTest, WithoutADocumentNothingIsCarried) {
  RenderPdev* old = Enable();
  RenderPdev* fresh = Enable();
  ASSERT_NE(old, nullptr);
  ASSERT_NE(fresh, nullptr);
  old->pagesStarted = 5;
  ASSERT_TRUE(DrvResetPDEV(D(old), D(fresh)));
  EXPECT_EQ(fresh->pagesStarted, 0);
  EXPECT_EQ(fresh->flags, 0u);
}

TEST_F(PdevResetTest, NoPagesYetKeepsTheNewDevmode) {
  RenderPdev* old = JobDevice();
  DEVMODEW landscape = PublicDevmode(DM_ORIENTATION | DM_DUPLEX);
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  landscape.dmDuplex = 1;
  RenderPdev* fresh = Enable(&landscape);
  ASSERT_NE(old, nullptr);
  ASSERT_NE(fresh, nullptr);
  old->pagesStarted = 0;
  old->Devmode()->dmDuplex = 2;
  core::ModelDbNode* freshOutput = fresh->outputPaper.paperNode;
  ASSERT_TRUE(DrvResetPDEV(D(old), D(fresh)));
  EXPECT_EQ(fresh->Devmode()->dmDuplex, 1);
  EXPECT_EQ(fresh->Devmode()->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(fresh->outputPaper.paperNode, freshOutput);
  EXPECT_EQ(fresh->physicalPage, 1);
  EXPECT_TRUE(fresh->flags & kResetCarried);
}

// Every copy the reset makes in the new heap, failing in turn: the reset fails with
// ERROR_NOT_ENOUGH_MEMORY, both devices stay as they were, and nothing leaks.
class PdevResetNoMemoryTest : public PdevResetTest, public ::testing::WithParamInterface<int> {};

TEST_P(PdevResetNoMemoryTest, FailsAndLeavesBothDevicesWhole) {
  RenderPdev* old = JobDevice();
  DEVMODEW a4 = PublicDevmode(DM_PAPERSIZE);
  a4.dmPaperSize = DMPAPER_A4;
  RenderPdev* fresh = Enable(&a4);
  ASSERT_NE(old, nullptr);
  ASSERT_NE(fresh, nullptr);
  GiveBannerPaper(fresh, u"A5");
  const RenderPdev oldBefore = *old;
  const RenderPdev freshBefore = *fresh;
  const LONG heapBlocks = LumoLiveHeapBlocks();
  const LONG globalBlocks = LumoLiveGlobalBlocks();

  LumoFailAllocAfter(GetParam(), FALSE);
  SetLastError(0);
  const BOOL result = DrvResetPDEV(D(old), D(fresh));
  LumoFailAllocAfter(-1, FALSE);
  EXPECT_FALSE(result);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(LumoLiveHeapBlocks(), heapBlocks);
  EXPECT_EQ(LumoLiveGlobalBlocks(), globalBlocks);
  EXPECT_EQ(std::memcmp(old, &oldBefore, sizeof oldBefore), 0) << "the old device changed";
  EXPECT_EQ(std::memcmp(fresh, &freshBefore, sizeof freshBefore), 0) << "the new device changed";

  // The same reset with memory to spare goes through.
  EXPECT_TRUE(DrvResetPDEV(D(old), D(fresh)));
  EXPECT_EQ(fresh->jobSpool.markCount, 3u);
}

// 0 document name, 1 layout records, 2 page marks, 3 segment index.
INSTANTIATE_TEST_SUITE_P(Copies, PdevResetNoMemoryTest, ::testing::Values(0, 1, 2, 3));

}  // namespace
}  // namespace lumo::render::testing
