// Document and page control: the job session, physical pages (sheet sides) and the per-sheet
// colour decision.
#pragma once

#include "device/render_pdev.h"

namespace lumo::render {

int BeginJobSession(RenderPdev* pdev);  // 1 or 0
int EndJobSession(RenderPdev* pdev);
int BeginPhysicalPage(RenderPdev* pdev);  // a side whose first page is the next one to start
// A side whose first logical page is `firstPage` (counted from 1).
int BeginPhysicalPageFrom(RenderPdev* pdev, LONG firstPage);
// The first logical page of the side that holds the pages started so far.
LONG SideFirstPage(RenderPdev* pdev);
// Ends the open logical page, and its sheet when the page fills it (what DrvSendPage does).
int EndLogicalPage(RenderPdev* pdev);
int EndPhysicalPage(RenderPdev* pdev);
int EndLogicalSheet(RenderPdev* pdev);
bool IsNewPhysicalPage(RenderPdev* pdev, LONG n);
DWORD PagesPerSheet(RenderPdev* pdev);

void DecidePageColorMode(RenderPdev* pdev, int reset);
int PageColorClass(RenderPdev* pdev);
int CommitDeferredPage(RenderPdev* pdev);  // 1 or 0

// The device code of a record of the model's input source (0x8002) or output bin (0x8003) list;
// false with the last error set when the model has no such record.
bool RecordDeviceCode(RenderPdev* pdev, WORD list, WORD recordId, WORD* code);
struct XlPageSetup;
// MediaSize from a paper node with a size code of its own, else CustomMediaSize of the output
// paper.
void SetMediaSize(RenderPdev* pdev, const core::ModelDbNode* node, XlPageSetup* page);

// True when the job prints both sides of the sheet (dmDuplex 2 or 3).
bool IsDuplexJob(RenderPdev* pdev);

namespace page_ids {
// The settings the page control reads and writes.
inline constexpr WORD kOrientation = 7;
inline constexpr WORD kCopies = 12;
inline constexpr WORD kDefaultSource = 13;
inline constexpr WORD kDuplex = 16;
inline constexpr WORD kResolution = 20;
inline constexpr WORD kYResolution = 21;
inline constexpr WORD kNupCode = 263;
inline constexpr WORD kPaperSource = 264;
inline constexpr WORD kOutputTray = 265;
inline constexpr WORD kColorMode = 275;
inline constexpr WORD kCollate = 334;
inline constexpr WORD kSheetOrientation = 335;
inline constexpr WORD kLayoutMode = 341;
inline constexpr WORD kGridColumns = 342;
inline constexpr WORD kGridRows = 343;
inline constexpr WORD kFrontCover = 408;
inline constexpr WORD kFrontCoverTray = 409;
inline constexpr WORD kBannerSheet = 414;
inline constexpr WORD kBookletSubsetOn = 419;
inline constexpr WORD kBookletSubsetSheets = 420;
inline constexpr WORD kSrFlag1 = 433;
inline constexpr WORD kSrFlag4 = 434;
inline constexpr WORD kKeepSoftFonts = 459;
inline constexpr WORD kColorJudgment = 478;
inline constexpr WORD kErrorReport = 1031;
}  // namespace page_ids

// Layout modes (setting 341).
inline constexpr WORD kLayoutNup = 0;
inline constexpr WORD kLayoutGrid = 1;
inline constexpr WORD kLayoutRepeat = 2;
inline constexpr WORD kLayoutPoster = 3;
inline constexpr WORD kLayoutBooklet = 4;

}  // namespace lumo::render
