// Operations of the renderer's later stages as the device context and the page control call
// them. Each body stands in until its stage is built and does what a job without that stage
// needs: no held-back images, the logical page placed as is.
#include "later_parts.h"

#include "page/page_control.h"
#include "device/pdev_access.h"
#include "device/render_pdev.h"
#include "win32/kernel.h"

namespace lumo::render {

// Stands in until the layout stage is built: repeat (2), poster (3) and booklet (4) are refused.
bool IsLayoutSupported(RenderPdev* pdev) {
  const WORD layout = GetPdevSettingWord(pdev, page_ids::kLayoutMode);
  return layout == kLayoutNup || layout == kLayoutGrid;
}

// Stands in until the layout stage is built: the logical page sits on the sheet as is.
int PlaceLogicalPage(RenderPdev* pdev) {
  pdev->logicalPlacement = Placement{0, 0, 0, 1.0f, 1.0f};
  return 1;
}

int PlaceRepeatOrPosterPage(RenderPdev* pdev) { return PlaceLogicalPage(pdev); }

int PlaceBookletPage(RenderPdev* pdev, DWORD page) {
  (void)page;
  return PlaceLogicalPage(pdev);
}

int EndRepeatOrPosterSheet(RenderPdev* pdev) {
  (void)pdev;
  return 1;
}

int PrintBookletSubset(RenderPdev* pdev) {
  (void)pdev;
  return 1;
}

int BookletFinish(RenderPdev* pdev) {
  (void)pdev;
  return 1;
}

// Stands in until the banner page stage is built: no banner page is printed.
int LeadingBannerPage(RenderPdev* pdev) {
  (void)pdev;
  return 1;
}

int TrailingBannerPage(RenderPdev* pdev) {
  (void)pdev;
  return 1;
}

}  // namespace lumo::render
