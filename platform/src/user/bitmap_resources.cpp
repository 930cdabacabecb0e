// Bitmaps from RT_BITMAP resources and .bmp files: LoadBitmapW and LoadImageW's bitmap half.
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "internal/text.h"
#include "user/icon_table.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;  // "BM", size, reserved, offset of the bits
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr LONG kMaxSide = 16384;

DWORD Dword(std::span<const BYTE> d, std::size_t at) {
  return static_cast<DWORD>(d[at]) | (static_cast<DWORD>(d[at + 1]) << 8) | (static_cast<DWORD>(d[at + 2]) << 16) |
         (static_cast<DWORD>(d[at + 3]) << 24);
}

// A packed DIB checked whole: header, colour table and every row inside the data.
struct PackedDib {
  const BITMAPINFO* info = nullptr;
  const BYTE* bits = nullptr;
  LONG width = 0;
  LONG height = 0;  // rows, whatever their order
};

std::optional<PackedDib> CheckPackedDib(std::span<const BYTE> data, std::size_t bitsOffset = 0) {
  if (data.size() < kInfoHeaderBytes) return std::nullopt;
  BITMAPINFOHEADER header;
  std::memcpy(&header, data.data(), sizeof header);
  if (header.biSize < kInfoHeaderBytes || header.biSize > data.size() || header.biPlanes != 1) return std::nullopt;
  const long long rows = header.biHeight < 0 ? -static_cast<long long>(header.biHeight) : header.biHeight;
  if (header.biWidth <= 0 || header.biWidth > kMaxSide || rows <= 0 || rows > kMaxSide) return std::nullopt;
  const WORD bits = header.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  std::size_t table = 0;
  if (header.biCompression == BI_RGB) {
    if (bits <= 8) {
      table = header.biClrUsed != 0 ? header.biClrUsed : (1u << bits);
      if (table > (1u << bits)) return std::nullopt;
    }
  } else if (header.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32)) {
    table = 3;
  } else {
    return std::nullopt;  // compressed bitmaps are not read
  }
  const std::size_t stride = ((static_cast<std::size_t>(header.biWidth) * bits + 31) / 32) * 4;
  const std::size_t start = bitsOffset != 0 ? bitsOffset : header.biSize + table * 4;
  if (start < header.biSize + table * 4 || start > data.size() || (data.size() - start) / stride < static_cast<std::size_t>(rows)) {
    return std::nullopt;
  }
  return PackedDib{reinterpret_cast<const BITMAPINFO*>(data.data()), data.data() + start, header.biWidth,
                   static_cast<LONG>(rows)};
}

HBITMAP MakeBitmap(const PackedDib& dib, int cx, int cy, UINT flags) {
  const int width = cx != 0 ? cx : dib.width;
  const int height = cy != 0 ? cy : dib.height;
  HBITMAP bitmap = nullptr;
  if ((flags & LR_CREATEDIBSECTION) != 0) {
    std::vector<BYTE> info(dib.info->bmiHeader.biSize + 256 * 4);
    std::memcpy(info.data(), dib.info, std::min<std::size_t>(info.size(), reinterpret_cast<const BYTE*>(dib.bits) - reinterpret_cast<const BYTE*>(dib.info)));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    header->biWidth = width;
    header->biHeight = dib.info->bmiHeader.biHeight < 0 ? -height : height;
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  } else {
    BITMAPINFOHEADER header = dib.info->bmiHeader;
    header.biWidth = width;
    header.biHeight = height;
    bitmap = CreateDIBitmap(nullptr, &header, 0, nullptr, nullptr, DIB_RGB_COLORS);
  }
  if (bitmap == nullptr) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, 0, 0, width, height, 0, 0, dib.width, dib.height, dib.bits, dib.info, DIB_RGB_COLORS, SRCCOPY);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

}  // namespace

HANDLE LoadBitmapImage(HINSTANCE module, LPCWSTR name, int cx, int cy, UINT flags) {
  std::vector<BYTE> file;
  std::span<const BYTE> data;
  std::size_t bitsOffset = 0;
  if ((flags & LR_LOADFROMFILE) != 0) {
    file = ReadRootFile(name);
    if (file.empty()) return nullptr;
    if (file.size() < kFileHeaderBytes + kInfoHeaderBytes || file[0] != 'B' || file[1] != 'M') {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    const DWORD offset = Dword(file, 10);
    if (offset < kFileHeaderBytes || offset > file.size()) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    // The info header follows a 14-byte file header: moved to the front of the (aligned) buffer.
    file.erase(file.begin(), file.begin() + kFileHeaderBytes);
    data = file;
    bitsOffset = offset - kFileHeaderBytes;
    if (bitsOffset == 0) bitsOffset = 1;  // bits inside the header can never be right
  } else {
    HRSRC found = FindResourceW(module, name, RT_BITMAP);
    if (found == nullptr) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) return nullptr;
    data = {static_cast<const BYTE*>(LockResource(loaded)), SizeofResource(module, found)};
  }
  const std::optional<PackedDib> dib = CheckPackedDib(data, bitsOffset);
  if (!dib) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return MakeBitmap(*dib, cx, cy, flags);
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  if (lpBitmapName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    return static_cast<HBITMAP>(LoadBitmapImage(hInstance, lpBitmapName, 0, 0, 0));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}
