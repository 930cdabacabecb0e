// Conversion of text and graphics colours per object class: black or gray rules of grayscale
// printing and neutral colours, the job's colour matching, then the class's adjustments.
#include "colour/color_convert.h"

#include <cstring>
#include <optional>
#include <utility>

#include "colour/color_kernels.h"
#include "colour/color_lut.h"
#include "colour/job_color_tables.h"
#include "device/pdev_access.h"
#include "win32/kernel.h"

namespace lumo::render {
namespace {

namespace ids {
constexpr core::SettingId kColorMode = 275;
constexpr core::SettingId kAdjustMask = 279;
constexpr core::SettingId kMatchingSource = 308;
constexpr core::SettingId kTextGrayWhenNeutral = 316;
constexpr core::SettingId kTextBlackInGrayscale = 318;
constexpr core::SettingId kGraphicsGrayWhenNeutral = 319;
constexpr core::SettingId kGraphicsBlackInGrayscale = 321;
constexpr core::SettingId kNeutralTolerance = 516;
}  // namespace ids

constexpr WORD kGrayscale = 1;
constexpr WORD kColor = 2;
constexpr DWORD kTextBit = 0x1;
constexpr DWORD kGraphicsBit = 0x2;
constexpr DWORD kImageBit = 0x4;

bool Flag(RenderPdev* pdev, core::SettingId id) { return GetPdevSetting(pdev, id) != 0; }

// A temporary buffer in the device's private heap.
class HeapBuffer {
 public:
  HeapBuffer(RenderPdev* pdev, std::size_t bytes)
      : heap_(pdev->heap), data_(static_cast<BYTE*>(HeapAlloc(heap_, 0, bytes != 0 ? bytes : 1))) {}
  ~HeapBuffer() {
    if (data_ != nullptr) HeapFree(heap_, 0, data_);
  }
  HeapBuffer(const HeapBuffer&) = delete;
  HeapBuffer& operator=(const HeapBuffer&) = delete;
  BYTE* get() const { return data_; }

 private:
  HANDLE heap_;
  BYTE* data_;
};

bool AllThreeEqual(const BYTE* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE* p = pixels + 3 * i;
    if (p[0] != p[1] || p[1] != p[2]) return false;
  }
  return true;
}

// Runs a kernel from `data` into a temporary buffer and copies the result back; false when the
// buffer cannot be had.
template <typename Kernel>
bool ThroughTemporary(RenderPdev* pdev, BYTE* data, std::size_t bytes, Kernel kernel) {
  HeapBuffer temporary(pdev, bytes);
  if (temporary.get() == nullptr) return false;
  kernel(data, temporary.get());
  std::memcpy(data, temporary.get(), bytes);
  return true;
}

// The class's brightness, saturation and contrast over a gray or colour result.
bool AdjustByClass(RenderPdev* pdev, int objectClass, bool gray, BYTE* data, DWORD count) {
  const JobColorTables& tables = pdev->colorTables;
  const DWORD mask = GetPdevSetting(pdev, ids::kAdjustMask);
  const ColorAdjustMatrix* matrix = nullptr;
  const ColorGainOffset* gain = nullptr;
  if (objectClass == kTextClass && (mask & kTextBit) != 0 && tables.textMatrix != nullptr && tables.textGain != nullptr) {
    matrix = tables.textMatrix;
    gain = tables.textGain;
  } else if (objectClass == kGraphicsClass && (mask & kGraphicsBit) != 0 && tables.graphicsMatrix != nullptr &&
             tables.graphicsGain != nullptr) {
    matrix = tables.graphicsMatrix;
    gain = tables.graphicsGain;
  } else if (objectClass == kImageClass && (mask & kImageBit) != 0 && tables.imageMatrix != nullptr && !gray) {
    matrix = tables.imageMatrix;
  } else {
    return true;
  }
  if (gray) {
    return ThroughTemporary(pdev, data, count, [&](const BYTE* in, BYTE* out) { ApplyGainOffset(gain, in, out, count); });
  }
  return ThroughTemporary(pdev, data, static_cast<std::size_t>(count) * 3,
                          [&](const BYTE* in, BYTE* out) { ApplyColorAdjustment(matrix, in, out, count); });
}

}  // namespace

int ConvertPixelsForClass(RenderPdev* pdev, BYTE* pixels, DWORD width, DWORD height, DWORD* byteCount,
                          int objectClass) {
  if (pdev == nullptr || pixels == nullptr || byteCount == nullptr) return 0;
  const DWORD w = width & 0xFFFF;
  const DWORD h = height & 0xFFFF;
  const DWORD count = w * h;  // at most 65535 x 65535, within 32 bits
  const WORD mode = GetPdevSettingWord(pdev, ids::kColorMode);
  const bool text = objectClass == kTextClass;
  const bool graphics = objectClass == kGraphicsClass;

  std::optional<HeapBuffer> gray;
  const auto toGray = [&](auto kernel) {
    gray.emplace(pdev, count);
    if (gray->get() == nullptr) return false;
    kernel(pixels, gray->get(), w, h);
    return true;
  };
  bool isGray = false;
  bool adjust = true;
  if (mode == kGrayscale && ((text && Flag(pdev, ids::kTextBlackInGrayscale)) ||
                             (graphics && Flag(pdev, ids::kGraphicsBlackInGrayscale)))) {
    KeepWhiteElseBlack(pixels, pixels, w, h);
    if (!toGray(RgbToGrayAverage)) return 0;
    isGray = true;
    adjust = false;
  } else if (((text && Flag(pdev, ids::kTextGrayWhenNeutral)) || (graphics && Flag(pdev, ids::kGraphicsGrayWhenNeutral))) &&
             !(mode == kColor && Flag(pdev, ids::kNeutralTolerance)) && AllThreeEqual(pixels, count)) {
    if (!toGray(RgbToGrayAverage)) return 0;
    isGray = true;
  } else if (mode == kGrayscale && objectClass != kImageClass) {
    if (!toGray(GrayConvertRows)) return 0;
    isGray = true;
  } else if (GetPdevSettingWord(pdev, ids::kMatchingSource) != 0 && pdev->colorTables.graphicsTransform != nullptr) {
    const ColorLutTransform* transform = pdev->colorTables.graphicsTransform;
    if (!ThroughTemporary(pdev, pixels, static_cast<std::size_t>(count) * 3,
                          [&](const BYTE* in, BYTE* out) { ApplyLut17(transform, in, out, count); })) {
      return 0;
    }
  }
  BYTE* result = isGray ? gray->get() : pixels;
  if (adjust && !AdjustByClass(pdev, objectClass, isGray, result, count)) return 0;
  if (isGray) {
    std::memcpy(pixels, gray->get(), count);
    *byteCount = count;
    return kConvertedGray;
  }
  *byteCount = count * 3;
  return kConvertedColor;
}

int ConvertSolidColor(RenderPdev* pdev, BYTE* pixel, int objectClass) {
  DWORD byteCount = 0;
  return ConvertPixelsForClass(pdev, pixel, 1, 1, &byteCount, objectClass);
}

int ConvertPixelsToOutput(RenderPdev* pdev, BYTE* pixels, DWORD width, DWORD height, DWORD* byteCount,
                          int objectClass) {
  const int result = ConvertPixelsForClass(pdev, pixels, width, height, byteCount, objectClass);
  if (result == kConvertedColor) {
    for (DWORD i = 0; i + 2 < *byteCount; i += 3) std::swap(pixels[i], pixels[i + 2]);
  }
  return result;
}

}  // namespace lumo::render
