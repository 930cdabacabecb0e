// Bitmaps: device-dependent bitmaps, bitmaps compatible with a device context, and DIB sections
// whose bits the application reaches directly.
#include <algorithm>
#include <cstring>

#include "gdi/gdi_dc.h"
#include "gdi/gdi_kinds.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// The sixteen colours of the default palette, for indexed bitmaps made without a colour table.
std::vector<raster::Rgb> DefaultColors(int bpp) {
  static constexpr raster::Rgb kBasic[16] = {
      0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
      0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  if (bpp == 1) return {0x000000, 0xFFFFFF};
  std::vector<raster::Rgb> colors(std::size_t{1} << bpp, 0);
  for (std::size_t i = 0; i < 16 && i < colors.size(); ++i) colors[i] = kBasic[i];
  if (bpp == 8) colors[255] = 0xFFFFFF;
  return colors;
}

bool ValidDepth(UINT bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

HBITMAP InsertBitmap(raster::Bitmap bits, bool dibSection) {
  auto bitmap = std::make_shared<GdiBitmap>();
  bitmap->bits = std::move(bits);
  bitmap->dibSection = dibSection;
  return static_cast<HBITMAP>(InsertObject(OBJ_BITMAP, std::move(bitmap)));
}

}  // namespace

bool ReadDibFormat(const BITMAPINFO* info, UINT usage, DibFormat* format,
                   const std::vector<PALETTEENTRY>* logicalPalette) {
  const auto fail = [] {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  };
  const bool paletteIndexes = usage == DIB_PAL_COLORS && logicalPalette != nullptr;
  if (info == nullptr || (usage != DIB_RGB_COLORS && !paletteIndexes)) return fail();
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > 0x1000 || header.biPlanes != 1 ||
      !ValidDepth(header.biBitCount) || header.biWidth <= 0 || header.biHeight == 0 ||
      header.biHeight == static_cast<LONG>(0x80000000)) {
    return fail();
  }
  const bool bitfields = header.biCompression == BI_BITFIELDS;
  if (header.biCompression != BI_RGB && !(bitfields && (header.biBitCount == 16 || header.biBitCount == 32))) {
    return fail();
  }
  format->width = header.biWidth;
  format->topDown = header.biHeight < 0;
  format->height = format->topDown ? -header.biHeight : header.biHeight;
  format->bpp = header.biBitCount;
  format->headerBytes = header.biSize;
  format->stride = raster::Bitmap::DibStride(format->width, format->bpp);
  if (format->stride == 0) format->stride = ((static_cast<std::size_t>(format->width) * format->bpp + 31) / 32) * 4;
  if (static_cast<std::size_t>(format->height) > 0x7FFFFFFF / format->stride) return fail();
  format->imageBytes = format->stride * static_cast<std::size_t>(format->height);
  const BYTE* table = reinterpret_cast<const BYTE*>(info) + header.biSize;
  if (format->bpp <= 8) {
    const std::size_t maximum = std::size_t{1} << format->bpp;
    const std::size_t count = header.biClrUsed == 0 ? maximum : header.biClrUsed;
    if (count > maximum) return fail();  // more entries than the depth can index
    format->palette.assign(maximum, 0);
    for (std::size_t i = 0; i < count; ++i) {
      if (paletteIndexes) {
        // Indexes into the device context's logical palette; one past its end reads as its
        // first entry rather than past the table.
        WORD index;
        std::memcpy(&index, table + i * sizeof(WORD), sizeof index);
        const PALETTEENTRY entry = index < logicalPalette->size() ? (*logicalPalette)[index]
                                   : logicalPalette->empty()      ? PALETTEENTRY{}
                                                                  : logicalPalette->front();
        format->palette[i] = RGB(entry.peRed, entry.peGreen, entry.peBlue);
        continue;
      }
      RGBQUAD quad;
      std::memcpy(&quad, table + i * sizeof(RGBQUAD), sizeof quad);
      format->palette[i] = RGB(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
    }
    format->colorBytes = count * (paletteIndexes ? sizeof(WORD) : sizeof(RGBQUAD));
  } else if (bitfields) {
    // Headers longer than the basic one carry the masks themselves, right after its 40 bytes;
    // reading them after such a header would read past what the caller laid out.
    constexpr std::size_t kMasksInHeader = sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD);
    const bool inHeader = header.biSize >= kMasksInHeader;
    const BYTE* where = inHeader ? reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER) : table;
    DWORD masks[3];
    std::memcpy(masks, where, sizeof masks);
    if (masks[0] == 0 || masks[1] == 0 || masks[2] == 0) return fail();
    format->redMask = masks[0];
    format->greenMask = masks[1];
    format->blueMask = masks[2];
    format->colorBytes = inHeader ? 0 : sizeof masks;
  }
  return true;
}

raster::Bitmap DibBitmap(const DibFormat& format) {
  raster::Bitmap bitmap = OwnedBitmap(format.width, format.height, format.bpp);
  if (bitmap.Empty()) return bitmap;
  bitmap.palette = format.palette;
  bitmap.redMask = format.redMask;
  bitmap.greenMask = format.greenMask;
  bitmap.blueMask = format.blueMask;
  // Bottom-up: the first row in memory is the bottom one.
  if (!format.topDown) {
    bitmap.scan0 = bitmap.storage.data() + bitmap.stride * (bitmap.height - 1);
    bitmap.stride = -bitmap.stride;
  }
  return bitmap;
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;
namespace raster = lumo::platform::raster;

LUMO_API HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
  if (nWidth < 0 || nHeight < 0 || nPlanes != 1 || !ValidDepth(nBitCount)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (nWidth == 0 || nHeight == 0) return static_cast<HBITMAP>(DefaultBitmap());
  raster::Bitmap bits = OwnedBitmap(nWidth, nHeight, static_cast<int>(nBitCount));
  if (bits.Empty()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (nBitCount <= 8) bits.palette = DefaultColors(static_cast<int>(nBitCount));
  if (lpBits != nullptr) {
    // Device-dependent rows are padded to 16 bits.
    const std::size_t rowBytes = ((static_cast<std::size_t>(nWidth) * nBitCount + 15) / 16) * 2;
    const auto* source = static_cast<const BYTE*>(lpBits);
    const std::size_t copied = std::min<std::size_t>(rowBytes, static_cast<std::size_t>(bits.stride));
    for (int y = 0; y < nHeight; ++y) std::memcpy(bits.scan0 + bits.stride * y, source + rowBytes * y, copied);
  }
  return InsertBitmap(std::move(bits), false);
}

LUMO_API HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return nullptr;
  if (cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (cx == 0 || cy == 0) return static_cast<HBITMAP>(DefaultBitmap());
  int bpp = 24;
  std::vector<raster::Rgb> palette;
  if (dc->window) {
    bpp = dc->caps.bitsPixel;  // the display's depth, whatever the window's picture is
  } else if (dc->memory) {
    auto selected = Find<GdiBitmap>(dc->state.bitmap.handle(), {OBJ_BITMAP});
    if (selected == nullptr) return nullptr;
    bpp = selected->bits.bpp;
    palette = selected->bits.palette;
  } else if (dc->printer != nullptr && dc->printer->device != nullptr) {
    const int deviceBpp = static_cast<int>(dc->printer->device->gdiInfo.cBitsPixel);
    bpp = ValidDepth(static_cast<UINT>(deviceBpp)) ? deviceBpp : 24;
    if (bpp <= 8) palette = DefaultColors(bpp);
  }
  raster::Bitmap bits = OwnedBitmap(cx, cy, bpp);
  if (bits.Empty()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (!palette.empty()) bits.palette = palette;
  return InsertBitmap(std::move(bits), false);
}

LUMO_API HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                                         HANDLE hSection, DWORD offset) {
  if (ppvBits != nullptr) *ppvBits = nullptr;
  std::shared_ptr<Dc> dc;
  if (hdc != nullptr && (dc = FindDc(hdc)) == nullptr) return nullptr;
  DibFormat format;
  if (hSection != nullptr || offset != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // DIB_PAL_COLORS: the table indexes the logical palette of the device context.
  std::vector<PALETTEENTRY> logical;
  if (usage == DIB_PAL_COLORS && dc != nullptr) {
    if (auto palette = Find<GdiPalette>(dc->state.palette.handle(), {OBJ_PAL})) logical = palette->entries;
  }
  if (!ReadDibFormat(pbmi, usage, &format, logical.empty() ? nullptr : &logical)) return nullptr;
  raster::Bitmap bits = DibBitmap(format);
  if (bits.Empty()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* memory = bits.storage.data();
  HBITMAP handle = InsertBitmap(std::move(bits), true);
  if (handle != nullptr && ppvBits != nullptr) *ppvBits = memory;
  return handle;
}
