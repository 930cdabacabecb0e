// Stands in for the colour conversion until it is built: colours pass unchanged in colour
// mode, and become the luma gray in grayscale mode.
#include "colour/color_convert.h"

#include "device/pdev_access.h"

namespace lumo::render {
namespace {

BYTE Luma(const BYTE* p) { return static_cast<BYTE>((77 * p[2] + 151 * p[1] + 28 * p[0]) / 256); }

bool Grayscale(RenderPdev* pdev) { return GetPdevSettingWord(pdev, 275) == 1; }

}  // namespace

int ConvertSolidColor(RenderPdev* pdev, BYTE* pixel, int) {
  if (pdev == nullptr || pixel == nullptr) return 0;
  if (!Grayscale(pdev)) return kConvertedColor;
  pixel[0] = Luma(pixel);
  return kConvertedGray;
}

int ConvertPixelsForClass(RenderPdev* pdev, BYTE* pixels, DWORD width, DWORD height, DWORD* byteCount, int) {
  if (pdev == nullptr || pixels == nullptr || byteCount == nullptr) return 0;
  const DWORD count = (width & 0xFFFF) * (height & 0xFFFF);
  if (!Grayscale(pdev)) {
    *byteCount = count * 3;
    return kConvertedColor;
  }
  for (DWORD i = 0; i < count; ++i) pixels[i] = Luma(pixels + 3 * i);
  *byteCount = count;
  return kConvertedGray;
}

int ConvertPixelsToOutput(RenderPdev* pdev, BYTE* pixels, DWORD width, DWORD height, DWORD* byteCount,
                          int objectClass) {
  const int result = ConvertPixelsForClass(pdev, pixels, width, height, byteCount, objectClass);
  if (result == kConvertedColor) {
    for (DWORD i = 0; i + 2 < *byteCount; i += 3) {
      const BYTE b = pixels[i];
      pixels[i] = pixels[i + 2];
      pixels[i + 2] = b;
    }
  }
  return result;
}

}  // namespace lumo::render
