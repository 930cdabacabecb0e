// State and operations of the renderer's later stages (layouts and banner pages, raster blits and
// images, text and fonts, colour, escapes), as far as the device context and the page control
// call them. Each stands in until its stage is built: the state
// records hold nothing yet and the operations do what a job without that stage needs.
#pragma once

#include "colour/job_color_tables.h"
#include "escape/escape_state.h"
#include "layout/layout_types.h"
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
struct SoftFontState {
  void* entries;
  DWORD count;
};
struct RasterState {
  DWORD words[4];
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

}  // namespace lumo::render
