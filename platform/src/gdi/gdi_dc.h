// Device contexts: the attributes an application sets, its selected objects, the mapping from
// logical to device coordinates, the clip, the path under construction and the saved states;
// a printer device context also carries its engine device and document state.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_host.h"
#include "gdi/gdi_clip.h"
#include "gdi/gdi_objects.h"
#include "raster/raster.h"
#include "win32/ddi.h"
#include "win32/gdi.h"

namespace lumo::platform::detail {

enum class DocState { kNone, kStarted, kPageOpen };

// The printer's side of a printer device context.
struct PrinterDevice {
  HANDLE printer = nullptr;
  std::u16string printerName;
  std::unique_ptr<EngineDevice> device;
  HMODULE uiModule = nullptr;
  PFN_DrvDocumentEvent documentEvent = nullptr;
  DocState state = DocState::kNone;
  DWORD jobId = 0;

  ~PrinterDevice();
};

// What GetDeviceCaps answers for a memory device context: the device it is compatible with.
struct DeviceCaps {
  int technology = DT_RASDISPLAY;
  int horzRes = 1024, vertRes = 768;
  int horzSize = 271, vertSize = 203;  // millimetres
  int bitsPixel = 32;
  int logPixelsX = 96, logPixelsY = 96;
};

// Everything SaveDC keeps.
struct DcState {
  Selection pen, brush, bitmap, palette, font;
  UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  int mapMode = MM_TEXT;
  POINT windowOrg{0, 0}, viewportOrg{0, 0};
  SIZE windowExt{1, 1}, viewportExt{1, 1};
  int rop2 = R2_COPYPEN;
  int fillMode = ALTERNATE;
  int bkMode = OPAQUE;
  int arcDirection = AD_COUNTERCLOCKWISE;
  int stretchMode = BLACKONWHITE;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF dcBrushColor = RGB(255, 255, 255);
  COLORREF dcPenColor = RGB(0, 0, 0);
  int charExtra = 0;  // logical units after each character
  float miterLimit = 10.0f;
  POINT brushOrg{0, 0};
  POINT current{0, 0};                  // logical
  ClipRegion clip;                      // device pixels; none: the whole surface
};

struct Dc : GdiObject {
  HDC handle = nullptr;
  bool memory = false;
  // A window's display device context: it draws as a memory one does, on the window's picture,
  // which it shares with the window's other device contexts rather than holds.
  bool window = false;
  DcState state;
  std::vector<DcState> saved;
  DeviceCaps caps;  // memory device contexts
  std::unique_ptr<PrinterDevice> printer;  // printer device contexts

  // The path bracket: open between BeginPath and EndPath, closed (ready) after EndPath.
  enum class PathState { kNone, kOpen, kClosed } pathState = PathState::kNone;
  raster::Path path;  // device space, 28.4
  bool figureOpen = false;  // LineTo and PolyBezierTo extend the path's last figure

  int LogPixelsX() const;
  int LogPixelsY() const;
  // The drawing surface's size in pixels.
  SIZE SurfaceSize() const;
};

// The stock pen, brush and palette of a fresh device context.
void SetDcDefaults(DcState& state);

// The device context behind a handle (either kind), or null with ERROR_INVALID_HANDLE.
std::shared_ptr<Dc> FindDc(HDC hdc);
// The printer device context behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<Dc> FindPrinterDc(HDC hdc);

// ---- Clipping (gdi_regions.cpp) ----
// The whole drawing surface, and the part of it the clip leaves visible.
raster::Region SurfaceRegion(const Dc& dc);
raster::Region VisibleRegion(const Dc& dc);
// Combines the clip with a device-space region by RGN_* mode; the clip's region type.
int SelectClipRegion(Dc& dc, const raster::Region& region, int mode);

// ---- Mapping (gdi_mapping.cpp) ----
// Device pixels as 28.4, held at the ends of its range: a point far off the device stays far
// off instead of wrapping around onto it.
std::int32_t ToFixSaturated(double pixels);
// A logical point in device space, 28.4 fixed point, rounded to the nearest sixteenth.
raster::PointFix ToDeviceFix(const DcState& state, double x, double y);
// A logical point in whole device pixels, rounded to the nearest.
POINT ToDevice(const DcState& state, POINT point);
POINT ToLogical(const DcState& state, POINT point);
// A logical length along x in device pixels (the pen width).
double ScaleX(const DcState& state, double length);
// The logical-to-device transform as the engine hands it to geometric lines.
XFORML DeviceTransform(const DcState& state);

}  // namespace lumo::platform::detail
