// Brush objects: the colour of a solid brush in the target's format, and the realisation of hatch
// and pattern brushes through the driver's DrvRealizeBrush, once per brush.
#include <array>
#include <cstring>

#include "engine/eng_objects.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

constexpr ULONG kBrushMagic = 0x48535242;  // "BRSH"
constexpr ULONG kBrushTag = 0x68737262;    // engine block tag of realised brushes

constexpr int kHatchSize = 8;
constexpr LONG kHatchStride = 4;  // one pattern byte and three pad bytes a row

BYTE Red(raster::Rgb c) { return static_cast<BYTE>(c & 0xFF); }
BYTE Green(raster::Rgb c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
BYTE Blue(raster::Rgb c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// A SURFOBJ over bits the caller keeps alive; no handle, as the driver only reads it.
SURFOBJ SurfaceView(int width, int height, ULONG format, BYTE* scan0, LONG stride) {
  SURFOBJ surface{};
  surface.sizlBitmap = {width, height};
  surface.iBitmapFormat = format;
  surface.iType = STYPE_BITMAP;
  surface.pvScan0 = scan0;
  surface.lDelta = stride;
  const LONG rowBytes = stride < 0 ? -stride : stride;
  surface.cjBits = static_cast<ULONG>(rowBytes) * static_cast<ULONG>(height);
  surface.pvBits = stride < 0 && height > 0 ? scan0 + static_cast<std::ptrdiff_t>(stride) * (height - 1) : scan0;
  surface.fjBitmap = stride > 0 ? BMF_TOPDOWN : 0;
  return surface;
}

ULONG FormatOfBits(int bpp) {
  switch (bpp) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
  }
}

}  // namespace

BrushObject::BrushObject(const raster::Brush& brush, const raster::Paint& paint, SURFOBJ* target,
                         PFN_DrvRealizeBrush realize)
    : BRUSHOBJ{}, brush_(brush), paint_(paint), target_(target), realize_(realize), magic_(kBrushMagic) {
  // A pattern that owns its bits was copied with them; its scan0 still points into the caller's
  // copy, which may be gone before the brush is realised.
  const raster::Bitmap& source = brush.pattern;
  const std::uint8_t* first = source.storage.data();
  if (source.scan0 != nullptr && !source.storage.empty() && source.scan0 >= first &&
      source.scan0 < first + source.storage.size()) {
    brush_.pattern.scan0 = brush_.pattern.storage.data() + (source.scan0 - first);
  }
  const bool patterned = brush_.kind == raster::BrushKind::kHatch || brush_.kind == raster::BrushKind::kPattern;
  iSolidColor = patterned ? 0xFFFFFFFF : TargetColor(brush_.color);
  RegisterEngineObject(static_cast<BRUSHOBJ*>(this), magic_);
}

BrushObject::~BrushObject() {
  UnregisterEngineObject(static_cast<BRUSHOBJ*>(this));
  EngFreeMem(realized_);
}

BrushObject* BrushObject::From(BRUSHOBJ* pbo) {
  return IsEngineObject(pbo, kBrushMagic) ? static_cast<BrushObject*>(pbo) : nullptr;
}

ULONG BrushObject::TargetColor(raster::Rgb color) const {
  const int bpp = target_ == nullptr ? 24 : FormatBits(target_->iBitmapFormat);
  switch (bpp) {
    case 24:
    case 32: return (ULONG{Red(color)} << 16) | (ULONG{Green(color)} << 8) | Blue(color);
    case 16: return (ULONG{Red(color)} >> 3 << 10) | (ULONG{Green(color)} >> 3 << 5) | (Blue(color) >> 3);
    default: return FormatOfSurface(target_).FromRgb(color);
  }
}

void* BrushRealization::Allocate(BrushObject& brush, ULONG bytes) {
  void* block = EngAllocMem(FL_ZERO_MEMORY, bytes, kBrushTag);
  if (block == nullptr) return nullptr;
  // A driver that allocates twice keeps the later block; the earlier one must not leak.
  EngFreeMem(brush.realized_);
  brush.realized_ = block;
  return block;
}

void* BrushRealization::Get(BrushObject& brush) {
  if (brush.pvRbrush != nullptr) return brush.pvRbrush;
  // Solid brushes need no realisation, and a brush the driver refused once stays refused.
  if (brush.iSolidColor != 0xFFFFFFFF || brush.tried_ || brush.realize_ == nullptr) return nullptr;
  brush.tried_ = true;
  const raster::Bitmap target = FormatOfSurface(brush.target_);
  BOOL realized = FALSE;
  if (brush.brush_.kind == raster::BrushKind::kHatch) {
    if (brush.brush_.hatch < 0 || brush.brush_.hatch >= HS_DDI_MAX) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // The engine's own hatch cell: 1 bits are the hatch lines, in the brush's colour (entry 1);
    // 0 bits the gaps, in the background colour (entry 0). The mask marks the lines as the
    // brush's foreground.
    const std::array<std::uint8_t, 8> rows = raster::HatchPattern(brush.brush_.hatch);
    std::array<BYTE, kHatchSize * kHatchStride> bits{};
    for (int y = 0; y < kHatchSize; ++y) bits[static_cast<std::size_t>(y * kHatchStride)] = rows[static_cast<std::size_t>(y)];
    SURFOBJ pattern = SurfaceView(kHatchSize, kHatchSize, BMF_1BPP, bits.data(), kHatchStride);
    SURFOBJ mask = SurfaceView(kHatchSize, kHatchSize, BMF_1BPP, bits.data(), kHatchStride);
    XlateObject xlate({brush.TargetColor(brush.paint_.backColor), brush.TargetColor(brush.brush_.color)}, target);
    realized = brush.realize_(&brush, brush.target_, &pattern, &mask, &xlate, static_cast<ULONG>(brush.brush_.hatch));
  } else {
    raster::Bitmap& bitmap = brush.brush_.pattern;
    const ULONG format = FormatOfBits(bitmap.bpp);
    if (format != 0 && !bitmap.Empty()) {
      SURFOBJ pattern = SurfaceView(bitmap.width, bitmap.height, format, bitmap.scan0, static_cast<LONG>(bitmap.stride));
      XlateObject xlate(bitmap, target, brush.paint_.textColor, brush.paint_.backColor);
      realized = brush.realize_(&brush, brush.target_, &pattern, nullptr, &xlate, kPatternBrushHatch);
    } else {
      SetLastError(ERROR_INVALID_PARAMETER);
    }
  }
  if (!realized || brush.realized_ == nullptr) {
    // Nothing of a failed realisation stays behind.
    EngFreeMem(brush.realized_);
    brush.realized_ = nullptr;
    return nullptr;
  }
  brush.pvRbrush = brush.realized_;
  return brush.pvRbrush;
}

}  // namespace lumo::platform::detail
