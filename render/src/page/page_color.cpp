// The per-sheet colour decision: a sheet is printed in colour, in monochrome, or captured until
// its content shows which (its BeginPage then follows the capture's end or the first colour).
#include "sink/output_sink.h"
#include "page/page_control.h"
#include "device/pdev_access.h"

namespace lumo::render {

void DecidePageColorMode(RenderPdev* pdev, int reset) {
  if (reset != 0) {
    pdev->pageColorState = kPageColorUndecided;
    return;
  }
  if (pdev->pageColorState != kPageColorUndecided) return;
  if (GetPdevSetting(pdev, page_ids::kColorJudgment) == 0) {
    pdev->pageColorState = 0;
  } else if (pdev->escapeState.colorOverrideActive != 0) {
    const DWORD mode = pdev->escapeState.colorOverrideMode;
    pdev->pageColorState = mode == 0 ? 2 : mode == 1 ? 1 : kPageColorDetect;
  } else {
    const WORD colorMode = GetPdevSettingWord(pdev, page_ids::kColorMode);
    pdev->pageColorState = (colorMode == 0 || colorMode == 1) ? 0 : kPageColorDetect;
  }
}

int PageColorClass(RenderPdev* pdev) {
  DecidePageColorMode(pdev, 0);
  if (pdev->pageColorState >= 0) return static_cast<int>(pdev->pageColorState);
  return pdev->pageColorMet != 0 ? 3 : 1;
}

int CommitDeferredPage(RenderPdev* pdev) {
  const WORD layout = GetPdevSettingWord(pdev, page_ids::kLayoutMode);
  if (layout >= kLayoutRepeat && layout <= kLayoutBooklet) return 1;
  // The captured sheet goes out behind the BeginPage that now knows its colour class.
  if (XlSegmentEnd(pdev) != 0) return 0;
  if (BeginPhysicalPageFrom(pdev, SideFirstPage(pdev)) == 0) return 0;
  if (XlSegmentReplay(pdev, 0) != 0) return 0;
  return XlSegmentClose(pdev) == 0 ? 1 : 0;
}

}  // namespace lumo::render
