// Operations of the renderer's later stages as the device context and the page control call
// them. Each body stands in until its stage is built and does what a job without that stage
// needs: no soft fonts, no held-back images, the logical page placed as is.
#include "later_parts.h"

#include "page/page_control.h"
#include "device/pdev_access.h"
#include "device/render_pdev.h"
#include "win32/kernel.h"

namespace lumo::render {

// Stands in until the image stage is built: a record that holds no images.
struct DeferredImageGroup {
  DWORD count;
};

// Stands in until the device font stage is built: no device font tables are loaded.
int LoadDeviceFontTables(RenderPdev* pdev) {
  (void)pdev;
  return 1;
}

// The font substitution table is the device's own and is freed with it, not here.
void FreeDeviceFontTables(RenderPdev* pdev) { pdev->deviceFonts.tables = nullptr; }

// Stands in until the glyph set stage is built: nothing to build, nothing cached.
BOOL BuildDefaultGlyphSet() { return TRUE; }
void FreeGlyphSetCache() {}

// Stands in until the soft font stage is built: no soft font was ever downloaded.
void ResetSoftFonts(RenderPdev* pdev) {
  pdev->softFonts.entries = nullptr;
  pdev->softFonts.count = 0;
}

int RemoveAllSoftFonts(RenderPdev* pdev) {
  ResetSoftFonts(pdev);
  return 0;
}

// Stands in until the image stage is built: an empty group in the device's heap.
DeferredImageGroup* CreateImageGroup(RenderPdev* pdev) {
  if (pdev->heap == nullptr) return nullptr;
  auto* group = static_cast<DeferredImageGroup*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof(DeferredImageGroup)));
  if (group == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return group;
}

void FreeImageGroup(RenderPdev* pdev) {
  if (pdev->imageGroup != nullptr && pdev->heap != nullptr) HeapFree(pdev->heap, 0, pdev->imageGroup);
  pdev->imageGroup = nullptr;
}

int EndImageGroup(RenderPdev* pdev) {
  (void)pdev;
  return 1;
}

}  // namespace lumo::render
