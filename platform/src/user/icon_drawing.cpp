// DrawIconEx and DrawIcon: the AND mask then the XOR image, or an alpha blend, composed over
// what the device context holds and written back through its clip.
#include <cstring>

#include "user/icon_table.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

constexpr std::uint32_t kRgb = 0x00FFFFFF;

std::uint32_t Blend(std::uint32_t source, std::uint32_t dest) {
  const std::uint32_t alpha = source >> 24;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t s = (source >> shift) & 0xFF, d = (dest >> shift) & 0xFF;
    out |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
  }
  return out;
}

// One pixel of the picture under the flags.
std::uint32_t Compose(const IconImage& image, std::size_t i, std::uint32_t dest, UINT flags) {
  const bool mask = (flags & DI_MASK) != 0, picture = (flags & DI_IMAGE) != 0;
  if (mask && picture && image.hasAlpha) return Blend(image.color[i], dest);
  std::uint32_t out = dest & kRgb;
  if (mask && !image.mask[i]) out = 0;
  if (picture) out = mask ? out ^ (image.color[i] & kRgb) : image.color[i] & kRgb;
  return out;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT,
                                HBRUSH hbrFlickerFree, UINT diFlags) {
  if ((diFlags & DI_NORMAL) == 0 || cxWidth < 0 || cyWidth < 0 || cxWidth > 4096 || cyWidth > 4096) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    const std::shared_ptr<IconObject> icon = FindIcon(hIcon);
    if (icon == nullptr) return FALSE;
    const bool defaultSize = (diFlags & DI_DEFAULTSIZE) != 0;
    const int cx = cxWidth != 0 ? cxWidth : defaultSize ? GetSystemMetrics(icon->isIcon ? SM_CXICON : SM_CXCURSOR) : icon->image.width;
    const int cy = cyWidth != 0 ? cyWidth : defaultSize ? GetSystemMetrics(icon->isIcon ? SM_CYICON : SM_CYCURSOR) : icon->image.height;
    const IconImage image = ScaleIconImage(icon->image, cx, cy);

    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;  // top row first, as the image keeps it
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP work = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC mem = CreateCompatibleDC(hdc);
    if (work == nullptr || mem == nullptr || bits == nullptr) {
      if (work != nullptr) DeleteObject(work);
      if (mem != nullptr) DeleteDC(mem);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    HGDIOBJ old = SelectObject(mem, work);
    BOOL ok = TRUE;
    if (hbrFlickerFree != nullptr) {
      const RECT all{0, 0, cx, cy};
      FillRect(mem, &all, hbrFlickerFree);
    } else {
      ok = BitBlt(mem, 0, 0, cx, cy, hdc, xLeft, yTop, SRCCOPY);
    }
    if (ok) {
      auto* pixels = static_cast<std::uint32_t*>(bits);
      for (std::size_t i = 0; i < image.color.size(); ++i) pixels[i] = Compose(image, i, pixels[i], diFlags);
      ok = BitBlt(hdc, xLeft, yTop, cx, cy, mem, 0, 0, SRCCOPY);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(work);
    return ok;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

LUMO_API BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
  return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
