// State and operations of the renderer's later stages (layouts and banner pages, raster blits and
// images, text and fonts, colour, escapes), as far as the device context and the page control
// call them. Each stands in until its stage is built: the state
// records hold nothing yet and the operations do what a job without that stage needs.
#pragma once

#include "colour/job_color_tables.h"
#include "win32/ddi.h"

struct QceContext;

namespace lumo::render {

struct RenderPdev;

// ---- State records kept in the RenderPdev ----
struct DeviceFontState {  // device font tables, name records, font substitution table
  WCHAR* fontSubstitution;  // global memory from the core's loaders; freed with the device
  void* tables;
};
struct DeferredImageGroup;  // the images held back per page (blit/blit.h)
struct PendingImage;        // one held-back image (images/image_defer.cpp)
struct PrivateEscapeState {
  DWORD privateMode;
  DWORD imageTransfer;
  DWORD colorOverrideActive;  // COLORMODEOVERRIDE escape in force
  DWORD colorOverrideMode;
};
struct SoftFontState {
  void* entries;
  DWORD count;
};
struct PageLayoutRecord {
  LONG cell;
  LONG side;
  DWORD colorClass;
  DWORD reserved;
};
struct RasterState {
  DWORD words[4];
};
struct Placement {
  LONG originX;
  LONG originY;
  LONG angle;
  float scaleX;
  float scaleY;
};
struct ImageState {
  PendingImage* pendingHead;
  PendingImage* pendingTail;
  QceContext* colorEngine;    // loaded on the first group that asks for correction; freed with the device
  DWORD engineUnavailable;    // the engine could not be loaded: not tried again on this device
  DWORD colorEngineApplies;   // the engine's analysis says the current group is corrected
  DWORD grayPermitted;        // the current blit may go as a gray image
  DWORD captureRequested;     // the current blit joins the held-back group
};

// ---- Fonts: device font tables and the driver's glyph sets ----
int LoadDeviceFontTables(RenderPdev* pdev);
void FreeDeviceFontTables(RenderPdev* pdev);
BOOL BuildDefaultGlyphSet();
void FreeGlyphSetCache();

// ---- Soft fonts ----
void ResetSoftFonts(RenderPdev* pdev);
int RemoveAllSoftFonts(RenderPdev* pdev);  // 0 or -1

// ---- Held-back images ----
DeferredImageGroup* CreateImageGroup(RenderPdev* pdev);
void FreeImageGroup(RenderPdev* pdev);
int EndImageGroup(RenderPdev* pdev);  // 1 or 0

// ---- Page layouts and banner pages (results 1 or 0) ----
// A step that fails for another reason than lost output sets the last error, which the page
// calls hand on. A banner page marks itself with SpoolMarkBannerPage, so that the replay of a
// spooled job sends it once instead of with every copy.
// Whether the job's layout mode can be printed: until the layout stage is built, only N-up and
// grid layouts; repeat, poster and booklet pages would be captured and never played back.
bool IsLayoutSupported(RenderPdev* pdev);
int PlaceLogicalPage(RenderPdev* pdev);        // layouts 0 and 1: the logical page on its cell
int PlaceRepeatOrPosterPage(RenderPdev* pdev);  // layouts 2 and 3
int PlaceBookletPage(RenderPdev* pdev, DWORD page);  // layout 4: placement of the current side
int EndRepeatOrPosterSheet(RenderPdev* pdev);
int PrintBookletSubset(RenderPdev* pdev);
int BookletFinish(RenderPdev* pdev);
int LeadingBannerPage(RenderPdev* pdev);
int TrailingBannerPage(RenderPdev* pdev);

}  // namespace lumo::render
