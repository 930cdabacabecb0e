// Device-independent bitmaps drawn on device contexts (StretchDIBits, SetDIBitsToDevice), written
// into bitmaps (SetDIBits, CreateDIBitmap) and read back from them (GetDIBits). A DIB's rows
// are counted from its origin: the bottom row for a bottom-up DIB, the top row for a top-down one.
#include <algorithm>
#include <cstring>

#include "gdi/gdi_blit.h"
#include "gdi/gdi_kinds.h"
#include "gdi/gdi_paint.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

int Refuse(DWORD error) {
  SetLastError(error);
  return 0;
}

// The logical palette a DIB_PAL_COLORS colour table indexes: the device context's.
std::vector<PALETTEENTRY> LogicalPalette(const Dc* dc) {
  if (dc == nullptr) return {};
  auto palette = Find<GdiPalette>(dc->state.palette.handle(), {OBJ_PAL});
  return palette != nullptr ? palette->entries : std::vector<PALETTEENTRY>{};
}

// Reads the header for a call on dc; JPEG and PNG bits are refused as such.
bool ReadFormat(const Dc* dc, const BITMAPINFO* info, UINT usage, DibFormat* format) {
  if (info != nullptr && (info->bmiHeader.biCompression == BI_JPEG || info->bmiHeader.biCompression == BI_PNG)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  if (usage == DIB_PAL_COLORS) {
    const std::vector<PALETTEENTRY> palette = LogicalPalette(dc);
    if (palette.empty()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    return ReadDibFormat(info, usage, format, &palette);
  }
  return ReadDibFormat(info, usage, format);
}

// A view (no copy) of `lines` scan lines of a DIB from scan line `first`, as raster rows with
// row 0 on top; *topRow is the row of the whole DIB that the view's row 0 is.
raster::Bitmap BandView(const DibFormat& format, const void* bits, int first, int lines, int* topRow) {
  auto* base = static_cast<std::uint8_t*>(const_cast<void*>(bits));  // read only: a blit source
  raster::Bitmap view = raster::Bitmap::View(format.width, lines, format.bpp, base,
                                             static_cast<std::ptrdiff_t>(format.stride));
  if (!format.topDown) {
    view.scan0 = base + static_cast<std::ptrdiff_t>(format.stride) * (lines - 1);
    view.stride = -view.stride;
    *topRow = format.height - first - lines;
  } else {
    *topRow = first;
  }
  view.palette = format.palette;
  view.redMask = format.redMask;
  view.greenMask = format.greenMask;
  view.blueMask = format.blueMask;
  return view;
}

// The scan lines of a band that lie inside the DIB: [first, first + count).
int BandLines(const DibFormat& format, UINT start, UINT lines) {
  if (start >= static_cast<UINT>(format.height)) return 0;
  return static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(format.height) - start));
}

// The colours a DIB of `bpp` bits gets when GetDIBits has no palette of the bitmap's to give:
// black and white, the sixteen standard colours, or a 6 x 6 x 6 cube after them.
std::vector<raster::Rgb> StandardTable(int bpp) {
  if (bpp == 1) return {0x000000, 0xFFFFFF};
  static constexpr raster::Rgb kBasic[16] = {
      0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
      0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  std::vector<raster::Rgb> table(kBasic, kBasic + 16);
  if (bpp == 8) {
    for (int r = 0; r < 6; ++r) {
      for (int g = 0; g < 6; ++g) {
        for (int b = 0; b < 6; ++b) table.push_back(RGB(r * 51, g * 51, b * 51));
      }
    }
    table.resize(256, 0);
  }
  return table;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;
namespace raster = lumo::platform::raster;

LUMO_API int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                                  int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi,
                                  UINT iUsage, DWORD rop) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return 0;
  const BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
  BlitRequest request;
  request.rop4 = static_cast<DWORD>(rop3) | (static_cast<DWORD>(rop3) << 8);
  request.target = DeviceRect(dc->state, xDest, yDest, DestWidth, DestHeight);
  DibFormat format;
  if (!ReadFormat(dc.get(), lpbmi, iUsage, &format)) return 0;
  if (request.target.left == request.target.right || request.target.top == request.target.bottom) {
    return std::abs(SrcHeight);  // nothing to draw
  }
  raster::Bitmap view;
  if (RopUsesSource(rop3)) {
    if (lpBits == nullptr || SrcWidth == 0 || SrcHeight == 0) return Refuse(ERROR_INVALID_PARAMETER);
    int top = 0;
    view = BandView(format, lpBits, 0, format.height, &top);
    // A bottom-up DIB's y counts up from its bottom row.
    const LONG left = xSrc, right = static_cast<LONG>(static_cast<std::int64_t>(xSrc) + SrcWidth);
    if (format.topDown) {
      request.sourceRect = {left, ySrc, right, static_cast<LONG>(static_cast<std::int64_t>(ySrc) + SrcHeight)};
    } else {
      const std::int64_t bottom = static_cast<std::int64_t>(format.height) - ySrc;
      request.sourceRect = {left, static_cast<LONG>(bottom - SrcHeight), right, static_cast<LONG>(bottom)};
    }
    request.source = &view;
    request.colorTable = true;
  }
  if (!PaintBlit(*dc, request)) return 0;
  return std::abs(SrcHeight);
}

LUMO_API int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                                      UINT StartScan, UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi,
                                      UINT ColorUse) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return 0;
  DibFormat format;
  if (!ReadFormat(dc.get(), lpbmi, ColorUse, &format)) return 0;
  if (lpvBits == nullptr || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return Refuse(ERROR_INVALID_PARAMETER);
  const int lines = BandLines(format, StartScan, cLines);
  if (lines == 0) return 0;
  int bandTop = 0;
  raster::Bitmap band = BandView(format, lpvBits, static_cast<int>(StartScan), lines, &bandTop);
  // The source rectangle as rows of the whole DIB, and the part of it this band holds.
  const std::int64_t sourceTop =
      format.topDown ? static_cast<std::int64_t>(ySrc) : static_cast<std::int64_t>(format.height) - ySrc - h;
  const std::int64_t first = std::max<std::int64_t>(sourceTop, bandTop);
  const std::int64_t last = std::min<std::int64_t>(sourceTop + h, static_cast<std::int64_t>(bandTop) + lines);
  if (first >= last || w == 0) return lines;
  // The image is never stretched: only its origin follows the mapping mode.
  const POINT origin = ToDevice(dc->state, {xDest, yDest});
  BlitRequest request;
  request.rop4 = 0xCCCC;
  request.source = &band;
  request.colorTable = true;
  request.sourceRect = {xSrc, static_cast<LONG>(first - bandTop), static_cast<LONG>(static_cast<std::int64_t>(xSrc) + w),
                        static_cast<LONG>(last - bandTop)};
  const std::int64_t top = static_cast<std::int64_t>(origin.y) + (first - sourceTop);
  request.target = {origin.x, static_cast<LONG>(top), static_cast<LONG>(static_cast<std::int64_t>(origin.x) + w),
                    static_cast<LONG>(top + (last - first))};
  if (!PaintBlit(*dc, request)) return 0;
  return lines;
}

LUMO_API int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits,
                              const BITMAPINFO* lpbmi, UINT ColorUse) {
  std::shared_ptr<Dc> dc;
  if (hdc != nullptr && (dc = FindDc(hdc)) == nullptr) return 0;
  auto bitmap = Find<GdiBitmap>(hbm, {OBJ_BITMAP});
  if (bitmap == nullptr) return 0;
  DibFormat format;
  if (!ReadFormat(dc.get(), lpbmi, ColorUse, &format)) return 0;
  if (lpBits == nullptr) return Refuse(ERROR_INVALID_PARAMETER);
  const int lines = BandLines(format, start, cLines);
  if (lines == 0) return 0;
  int bandTop = 0;
  const raster::Bitmap band = BandView(format, lpBits, static_cast<int>(start), lines, &bandTop);
  raster::Bitmap& target = bitmap->bits;
  const raster::Xlate xlate = raster::MakeXlate(band, target, 0x000000, 0xFFFFFF, true);
  const int width = std::min(band.width, target.width);
  for (int y = 0; y < lines; ++y) {
    const int row = bandTop + y;
    if (row < 0 || row >= target.height) continue;
    for (int x = 0; x < width; ++x) target.SetPixel(x, row, xlate(band.Pixel(x, y)));
  }
  return lines;
}

LUMO_API HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                                       const BITMAPINFO* pbmi, UINT iUsage) {
  if (pbmih == nullptr || pbmih->biWidth < 0 || pbmih->biHeight == static_cast<LONG>(0x80000000)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int width = pbmih->biWidth, height = std::abs(pbmih->biHeight);
  HBITMAP bitmap = nullptr;
  if (hdc != nullptr) {
    bitmap = CreateCompatibleBitmap(hdc, width, height);
  } else {
    // Without a device context the bitmap suits the display: 32 bits a pixel.
    bitmap = CreateBitmap(width, height, 1, 32, nullptr);
  }
  if (bitmap == nullptr || (flInit & CBM_INIT) == 0) return bitmap;
  if (SetDIBits(hdc, bitmap, 0, static_cast<UINT>(height), pjBits, pbmi, iUsage) == 0) {
    const DWORD error = GetLastError();
    DeleteObject(bitmap);
    SetLastError(error);
    return nullptr;
  }
  return bitmap;
}

LUMO_API int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi,
                              UINT usage) {
  if (FindDc(hdc) == nullptr) return 0;
  auto bitmap = Find<GdiBitmap>(hbm, {OBJ_BITMAP});
  if (bitmap == nullptr) return 0;
  if (lpbmi == nullptr || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) {
    return Refuse(ERROR_INVALID_PARAMETER);
  }
  const raster::Bitmap& bits = bitmap->bits;
  BITMAPINFOHEADER& header = lpbmi->bmiHeader;
  const bool topDown = header.biHeight < 0;
  if (header.biBitCount == 0) {
    // The bitmap's own description, without a colour table.
    if (lpvBits != nullptr) return Refuse(ERROR_INVALID_PARAMETER);
    header.biWidth = bits.width;
    header.biHeight = bits.height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits.bpp);
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(raster::Bitmap::DibStride(bits.width, bits.bpp) * bits.height);
    header.biClrUsed = 0;
    header.biClrImportant = 0;
    return TRUE;
  }
  // The caller's format at the bitmap's size.
  header.biWidth = bits.width;
  header.biHeight = topDown ? -bits.height : bits.height;
  header.biPlanes = 1;
  DibFormat format;
  if (!ReadDibFormat(lpbmi, DIB_RGB_COLORS, &format)) return 0;
  header.biSizeImage = static_cast<DWORD>(format.imageBytes);
  header.biClrUsed = 0;
  header.biClrImportant = 0;
  if (format.bpp <= 8) {
    // The bitmap's own palette when the depths agree, else the standard colours.
    format.palette = bits.bpp == format.bpp && !bits.palette.empty() ? bits.palette : StandardTable(format.bpp);
    format.palette.resize(std::size_t{1} << format.bpp, 0);
    auto* table = reinterpret_cast<BYTE*>(lpbmi) + header.biSize;
    for (std::size_t i = 0; i < format.palette.size(); ++i) {
      const raster::Rgb color = format.palette[i];
      const RGBQUAD quad{static_cast<BYTE>((color >> 16) & 0xFF), static_cast<BYTE>((color >> 8) & 0xFF),
                         static_cast<BYTE>(color & 0xFF), 0};
      std::memcpy(table + i * sizeof(RGBQUAD), &quad, sizeof quad);
    }
  }
  if (lpvBits == nullptr) return TRUE;
  const int lines = BandLines(format, start, cLines);
  if (lines == 0) return 0;
  int bandTop = 0;
  raster::Bitmap band = BandView(format, lpvBits, static_cast<int>(start), lines, &bandTop);
  const bool sameIndexes = format.bpp <= 8 && bits.bpp == format.bpp && format.palette == bits.palette;
  for (int y = 0; y < lines; ++y) {
    for (int x = 0; x < band.width; ++x) {
      const std::uint32_t pixel = bits.Pixel(x, bandTop + y);
      band.SetPixel(x, y, sameIndexes ? pixel : band.FromRgb(bits.ToRgb(pixel)));
    }
  }
  return lines;
}
