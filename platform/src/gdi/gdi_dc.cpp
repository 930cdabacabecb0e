// Device contexts of both kinds: memory device contexts, object selection, saved states,
// drawing attributes and the device capabilities.
#include "gdi/gdi_dc.h"
#include "gdi/gdi_fonts.h"

#include <cstring>

#include "gdi/gdi_kinds.h"
#include "gdi/window_dc.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {

// printer_dc.cpp
void EndPrinterDc(Dc& dc);
int PrinterDeviceCaps(const PrinterDevice& printer, int index);

void SetDcDefaults(DcState& state) {
  state.pen = Selection(GetStockObject(BLACK_PEN));
  state.brush = Selection(GetStockObject(WHITE_BRUSH));
  state.palette = Selection(GetStockObject(DEFAULT_PALETTE));
  state.font = Selection(GetStockObject(SYSTEM_FONT));
}

namespace {

// Saved states are bounded as a process's GDI objects are on Windows (10,000 by default): a
// metafile that saves without end fails there instead of taking memory without end.
constexpr std::size_t kMostSavedStates = 10000;

// Moves the ownership of the memory device context's bitmap from `before` to `after`.
void HandOverBitmap(const Dc& dc, HGDIOBJ before, HGDIOBJ after) {
  if (before == after) return;
  if (auto old = Find<GdiBitmap>(before, {OBJ_BITMAP}); old != nullptr && old->owner == dc.handle) {
    old->owner = nullptr;
  }
  if (auto fresh = Find<GdiBitmap>(after, {OBJ_BITMAP}); fresh != nullptr && !IsStockObject(after)) {
    fresh->owner = dc.handle;
  }
}

int MemoryDeviceCaps(const Dc& dc, int index) {
  const DeviceCaps& caps = dc.caps;
  switch (index) {
    case TECHNOLOGY: return caps.technology;
    case HORZSIZE: return caps.horzSize;
    case VERTSIZE: return caps.vertSize;
    case HORZRES: return caps.horzRes;
    case VERTRES: return caps.vertRes;
    case BITSPIXEL: return caps.bitsPixel;
    case PLANES: return 1;
    case LOGPIXELSX: return caps.logPixelsX;
    case LOGPIXELSY: return caps.logPixelsY;
    case ASPECTX: return caps.logPixelsX;
    case ASPECTY: return caps.logPixelsY;
    case NUMCOLORS: return caps.bitsPixel <= 8 ? 1 << caps.bitsPixel : -1;
    default: return 0;
  }
}

}  // namespace

int Dc::LogPixelsX() const {
  if (printer != nullptr) return printer->device != nullptr ? static_cast<int>(printer->device->gdiInfo.ulLogPixelsX) : 0;
  return caps.logPixelsX;
}

int Dc::LogPixelsY() const {
  if (printer != nullptr) return printer->device != nullptr ? static_cast<int>(printer->device->gdiInfo.ulLogPixelsY) : 0;
  return caps.logPixelsY;
}

SIZE Dc::SurfaceSize() const {
  if (printer != nullptr) {
    const SURFOBJ* surface = printer->device != nullptr ? printer->device->SurfaceObject() : nullptr;
    return surface != nullptr ? surface->sizlBitmap : SIZE{0, 0};
  }
  auto bitmap = Find<GdiBitmap>(state.bitmap.handle(), {OBJ_BITMAP});
  return bitmap != nullptr ? SIZE{bitmap->bits.width, bitmap->bits.height} : SIZE{0, 0};
}

std::shared_ptr<Dc> FindDc(HDC hdc) { return Find<Dc>(hdc, {OBJ_DC, OBJ_MEMDC}); }

std::shared_ptr<Dc> FindPrinterDc(HDC hdc) {
  auto dc = Find<Dc>(hdc, {OBJ_DC});
  if (dc != nullptr && (dc->printer == nullptr || dc->printer->device == nullptr)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return dc;
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;
namespace raster = lumo::platform::raster;

LUMO_API HDC WINAPI CreateCompatibleDC(HDC hdc) {
  auto dc = std::make_shared<Dc>();
  dc->memory = true;
  if (hdc != nullptr) {
    auto base = FindDc(hdc);
    if (base == nullptr) return nullptr;
    // A memory device context answers for the device it is compatible with.
    for (auto [index, field] : {std::pair{TECHNOLOGY, &DeviceCaps::technology}, {HORZRES, &DeviceCaps::horzRes},
                                {VERTRES, &DeviceCaps::vertRes}, {HORZSIZE, &DeviceCaps::horzSize},
                                {VERTSIZE, &DeviceCaps::vertSize}, {BITSPIXEL, &DeviceCaps::bitsPixel},
                                {LOGPIXELSX, &DeviceCaps::logPixelsX}, {LOGPIXELSY, &DeviceCaps::logPixelsY}}) {
      dc->caps.*field = GetDeviceCaps(hdc, index);
    }
  }
  SetDcDefaults(dc->state);
  dc->state.bitmap = Selection(DefaultBitmap());
  dc->handle = static_cast<HDC>(InsertObject(OBJ_MEMDC, dc));
  return dc->handle;
}

HDC lumo::platform::detail::CreateWindowDc(HBITMAP picture) {
  auto dc = std::make_shared<Dc>();
  dc->memory = true;
  dc->window = true;
  SetDcDefaults(dc->state);
  dc->state.bitmap = Selection(picture != nullptr ? picture : DefaultBitmap());
  dc->handle = static_cast<HDC>(InsertObject(OBJ_MEMDC, dc));
  return dc->handle;
}

LUMO_API BOOL WINAPI DeleteDC(HDC hdc) {
  auto object = RemoveObject(hdc, {OBJ_DC, OBJ_MEMDC});
  if (object == nullptr) return FALSE;
  auto dc = std::static_pointer_cast<Dc>(object);
  if (dc->printer != nullptr && dc->printer->device != nullptr) EndPrinterDc(*dc);
  HandOverBitmap(*dc, dc->state.bitmap.handle(), nullptr);
  for (const DcState& saved : dc->saved) HandOverBitmap(*dc, saved.bitmap.handle(), nullptr);
  return TRUE;  // the record's end releases its selections, disables the device, unloads the driver
}

LUMO_API int WINAPI GetDeviceCaps(HDC hdc, int index) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return 0;
  if (dc->printer != nullptr) return PrinterDeviceCaps(*dc->printer, index);
  return MemoryDeviceCaps(*dc, index);
}

LUMO_API int WINAPI SaveDC(HDC hdc) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return 0;
  if (dc->saved.size() >= kMostSavedStates) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

LUMO_API BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return FALSE;
  const long depth = static_cast<long>(dc->saved.size());
  const long level = nSavedDC < 0 ? depth + nSavedDC + 1 : nSavedDC;
  if (nSavedDC == 0 || level < 1 || level > depth) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const HGDIOBJ before = dc->state.bitmap.handle();
  dc->state = dc->saved[static_cast<std::size_t>(level - 1)];
  dc->saved.resize(static_cast<std::size_t>(level - 1));
  if (dc->memory) HandOverBitmap(*dc, before, dc->state.bitmap.handle());
  return TRUE;
}

LUMO_API HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return nullptr;
  const DWORD type = ObjectTypeOf(h);
  DcState& state = dc->state;
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: {
      HGDIOBJ previous = state.pen.handle();
      state.pen = Selection(h);
      return previous;
    }
    case OBJ_BRUSH: {
      HGDIOBJ previous = state.brush.handle();
      state.brush = Selection(h);
      return previous;
    }
    case OBJ_BITMAP: {
      auto bitmap = Find<GdiBitmap>(h, {OBJ_BITMAP});
      // Only a memory device context draws on a bitmap, and only one at a time; a window's
      // device context keeps its window's picture.
      if (!dc->memory || dc->window || bitmap == nullptr || (bitmap->owner != nullptr && bitmap->owner != hdc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      HGDIOBJ previous = state.bitmap.handle();
      state.bitmap = Selection(h);
      HandOverBitmap(*dc, previous, h);
      return previous;
    }
    case OBJ_FONT: {
      HGDIOBJ previous = state.font.handle();
      state.font = Selection(h);
      return previous;
    }
    case OBJ_REGION: {
      const int result = SelectClipRgn(hdc, static_cast<HRGN>(h));
      return result == ERROR ? nullptr : reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(result));
    }
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
  }
}

LUMO_API HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->state.pen.handle();
    case OBJ_BRUSH: return dc->state.brush.handle();
    case OBJ_PAL: return dc->state.palette.handle();
    case OBJ_BITMAP: return dc->state.bitmap.handle();
    case OBJ_FONT: return dc->state.font.handle();
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

LUMO_API int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) {
  const DWORD type = ObjectTypeOf(h);
  const auto answer = [c, pv](const void* record, int size) {
    if (pv == nullptr) return size;
    if (c < size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(pv, record, static_cast<std::size_t>(size));
    return size;
  };
  if (type == OBJ_PEN || type == OBJ_EXTPEN) {
    auto pen = Find<GdiPen>(h, {OBJ_PEN, OBJ_EXTPEN});
    LOGPEN record{pen->style, {pen->width, 0}, pen->color};
    return answer(&record, sizeof record);
  }
  if (type == OBJ_BRUSH) {
    auto brush = Find<GdiBrush>(h, {OBJ_BRUSH});
    LOGBRUSH record{brush->style, brush->color, static_cast<ULONG_PTR>(brush->hatch)};
    return answer(&record, sizeof record);
  }
  if (type == OBJ_BITMAP) {
    auto bitmap = Find<GdiBitmap>(h, {OBJ_BITMAP});
    const raster::Bitmap& bits = bitmap->bits;
    BITMAP record{0,
                  bits.width,
                  bits.height,
                  static_cast<LONG>(bits.stride < 0 ? -bits.stride : bits.stride),
                  1,
                  static_cast<WORD>(bits.bpp),
                  bitmap->dibSection ? bitmap->bits.storage.data() : nullptr};
    return answer(&record, sizeof record);
  }
  if (type == OBJ_FONT) {
    auto font = Find<GdiFont>(h, {OBJ_FONT});
    return answer(&font->logFont, sizeof(LOGFONTW));
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

// ---- Attributes ----

namespace {

template <typename T, typename Check>
T SetAttribute(HDC hdc, T DcState::*field, T value, T failure, Check valid) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return failure;
  if (!valid(value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return failure;
  }
  T previous = dc->state.*field;
  dc->state.*field = value;
  return previous;
}

template <typename T>
T GetAttribute(HDC hdc, T DcState::*field, T failure) {
  auto dc = FindDc(hdc);
  return dc == nullptr ? failure : dc->state.*field;
}

constexpr auto kAnyColor = [](COLORREF color) { return (color >> 24) == 0; };

}  // namespace

LUMO_API int WINAPI SetROP2(HDC hdc, int rop2) {
  return SetAttribute(hdc, &DcState::rop2, rop2, 0, [](int v) { return v >= R2_BLACK && v <= R2_WHITE; });
}
LUMO_API int WINAPI GetROP2(HDC hdc) { return GetAttribute(hdc, &DcState::rop2, 0); }
LUMO_API int WINAPI SetPolyFillMode(HDC hdc, int mode) {
  return SetAttribute(hdc, &DcState::fillMode, mode, 0, [](int v) { return v == ALTERNATE || v == WINDING; });
}
LUMO_API int WINAPI GetPolyFillMode(HDC hdc) { return GetAttribute(hdc, &DcState::fillMode, 0); }
LUMO_API int WINAPI SetBkMode(HDC hdc, int mode) {
  return SetAttribute(hdc, &DcState::bkMode, mode, 0, [](int v) { return v == TRANSPARENT || v == OPAQUE; });
}
LUMO_API int WINAPI GetBkMode(HDC hdc) { return GetAttribute(hdc, &DcState::bkMode, 0); }
LUMO_API COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  return SetAttribute(hdc, &DcState::bkColor, DrawnColor(color), static_cast<COLORREF>(CLR_INVALID), kAnyColor);
}
LUMO_API COLORREF WINAPI GetBkColor(HDC hdc) {
  return GetAttribute(hdc, &DcState::bkColor, static_cast<COLORREF>(CLR_INVALID));
}
LUMO_API COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  return SetAttribute(hdc, &DcState::textColor, DrawnColor(color), static_cast<COLORREF>(CLR_INVALID), kAnyColor);
}
LUMO_API COLORREF WINAPI GetTextColor(HDC hdc) {
  return GetAttribute(hdc, &DcState::textColor, static_cast<COLORREF>(CLR_INVALID));
}
LUMO_API int WINAPI SetArcDirection(HDC hdc, int dir) {
  return SetAttribute(hdc, &DcState::arcDirection, dir, 0,
                      [](int v) { return v == AD_COUNTERCLOCKWISE || v == AD_CLOCKWISE; });
}
LUMO_API BOOL WINAPI SetMiterLimit(HDC hdc, FLOAT limit, FLOAT* old) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return FALSE;
  if (!(limit >= 1.0f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (old != nullptr) *old = dc->state.miterLimit;
  dc->state.miterLimit = limit;
  return TRUE;
}

LUMO_API BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return FALSE;
  if (lppt != nullptr) *lppt = dc->state.brushOrg;
  dc->state.brushOrg = {x, y};
  return TRUE;
}
