// Small services every part of the renderer uses: settings of the device, length conversions,
// halftone pattern codes and paper lookups over the device's model database.
#pragma once

#include <cstddef>
#include <mutex>

#include "lumo/core/model_db.h"
#include "lumo/core/settings.h"
#include "device/render_pdev.h"

namespace lumo::render {

// The setting's 32-bit value through GetSetting; the status is not examined.
DWORD GetPdevSetting(RenderPdev* pdev, core::SettingId id);
WORD GetPdevSettingWord(RenderPdev* pdev, core::SettingId id);
// The value, or 0 when the status is not 0 (for texts, whose value is a pointer).
ULONG_PTR GetPdevSettingChecked(RenderPdev* pdev, core::SettingId id);
// The value when GetSetting succeeds with a 2-byte (4-byte) value, else 0.
WORD GetPdevSetting16(RenderPdev* pdev, core::SettingId id);
DWORD GetPdevSetting32(RenderPdev* pdev, core::SettingId id);
// SetSetting with type 5 (signed 16-bit) or 6 (unsigned 16-bit), size 2; the SettingStatus.
WORD SetPdevSettingShort(RenderPdev* pdev, core::SettingId id, SHORT value);
WORD SetPdevSettingWord(RenderPdev* pdev, core::SettingId id, WORD value);

// Length conversions (truncating toward zero).
DWORD UnitsToDots(DWORD units, DWORD dpi);
DWORD MicronsToUnits(DWORD microns);
DWORD UnitsToMicrons(DWORD units);

// The engine's HT_PATSIZE code for a resolution.
ULONG HalftonePatternSize(DWORD xResolution, DWORD yResolution, BOOL reduce);

// Paper lookups: 0 success, 2 not found, other values failure.
WORD PaperFindByName(RenderPdev* pdev, const WCHAR* name, core::ModelDbNode** node);
WORD PaperFindBySize(RenderPdev* pdev, DWORD width, DWORD length, core::ModelDbNode** node);
WORD PaperDefault(RenderPdev* pdev, core::ModelDbNode** node);
bool PaperIsCustomRange(const core::ModelDbNode* node);
bool PaperFitsCustomRange(const core::ModelDbNode* node, DWORD width, DWORD length);
WORD PaperFillRecord(core::ModelDbNode* node, PaperRecord* record);

// Papers wider than this (tenths of a millimetre, 12 inches) get 5 mm side margins.
inline constexpr DWORD kWidePaperTenths = 3048;
inline constexpr std::size_t kPaperNameChars = 32;
// Size and margins of a record from a size in tenths of a millimetre and the margins of a
// model paper (none: no margins).
void SetPaperMargins(PaperRecord* record, const core::ModelDbNode* node, DWORD width, DWORD length);
// The same with the side margins chosen by the caller: the node's, or the 5 mm of wide papers.
enum SideMargins { kNodeMargins, kWideSideMargins };
void SetPaperMarginsOf(PaperRecord* record, const core::ModelDbNode* node, DWORD width, DWORD length,
                       SideMargins sides);
// The name, cut to kPaperNameChars characters.
void SetPaperName(PaperRecord* record, const WCHAR* name);

// Frees the paper node of a record and clears the pointer.
void FreePaperNode(PaperRecord* record);

// ---- Driver-wide state ----
// The module entry: on process attach keeps the module instance and the user's country code.
BOOL RenderDllEntry(HINSTANCE instance, DWORD reason, LPVOID reserved);
DWORD RenderCountryCode();
// Held while a device opens its model database.
std::mutex& ModelDbLock();
inline constexpr ULONG kDriverFunctionCount = 25;
const DRVFN* RenderDriverFunctions();

// ---- The device life cycle ----
// Fills a new device from its settings; the application's and the printer's DEVMODE may be null.
bool InitRenderPdev(RenderPdev* pdev, const DEVMODEW* appDevmode, const WCHAR* deviceName,
                    const DEVMODEW* printerDevmode);
// The size range (tenths of a millimetre) of the custom paper 262 that a custom output paper
// must lie in; without one in the model only 3302 x 1448 fits.
struct CustomPaperRange {
  WORD minWidth;
  WORD minLength;
  WORD maxWidth;
  WORD maxLength;
};
CustomPaperRange GetCustomPaperRange(core::ModelDatabase* database);
// Document and output paper from the device's DEVMODE; false on failure.
bool ComputePageGeometry(RenderPdev* pdev);
// The paper turned a quarter clockwise for landscape: the old bottom edge becomes the left edge.
void TurnLandscape(PaperRecord* paper);
// The printable rectangle in units (y upwards): the document paper's imageable area, or with
// the extended print area (setting 432) the whole paper.
struct PrintableArea {
  DWORD left;
  DWORD bottom;
  DWORD right;
  DWORD top;
};
PrintableArea GetPrintableArea(RenderPdev* pdev);
// Copy at most capsSize (devInfoSize) bytes, never more than the structure.
void FillGdiInfo(RenderPdev* pdev, ULONG capsSize, GDIINFO* gdiInfo);
bool FillDevInfo(RenderPdev* pdev, ULONG devInfoSize, DEVINFO* devInfo);
// Frees everything the device owns, the device itself last; ends spooling still open.
void FreeRenderPdev(RenderPdev* pdev);
// The job id the last reset carried to a new device (driver-wide).
DWORD LastResetJobId();

}  // namespace lumo::render
